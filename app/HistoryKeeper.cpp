/*
 * Turns each finished game into a history record, tries to work out its figure and appends it to
 * the file. A record whose table is still to come goes into m_waiting, which the timer has retry()
 * go through until it is empty; the destructor writes what is left.
 */
#include "HistoryKeeper.h"

#include "BoardOperations.h"
#include "Game.h"
#include "ModKwintop.h"

#include <QTimer>

namespace kwintop {

HistoryKeeper::HistoryKeeper(const GameHistory& file, GameReview::Tables tables, Failed failed, QObject* parent)
    : QObject(parent)
    , m_file(file)
    , m_tables(std::move(tables))
    , m_failed(std::move(failed))
    , m_timer(new QTimer(this))
{
    m_timer->setInterval(WaitMs);
    connect(m_timer, &QTimer::timeout, this, &HistoryKeeper::retry);
}

HistoryKeeper::~HistoryKeeper()
{
    // Better a line without its figure than no line.
    for (Waiting& w : m_waiting) {
        // The answer is ignored, as the line is written either way.
        review(w.record, w.decisions);
        append(w.record);
    }
}

bool HistoryKeeper::review(HistoryRecord& record, const std::vector<Decision>& decisions) const
{
    // Zero rolls means there is no table to wait for.
    const int rolls = record.reviewRolls(decisions);
    if (rolls == 0)
        return true;
    const GameReview r = GameReview::of(decisions, m_tables);
    if (r.ready)
        record.pointsLost = r.totalCost;
    // True means the line can be written, not that it has its figure: a failed table also gives
    // true, with pointsLost left as it was.
    return r.ready || (m_failed && m_failed(rolls));
}

bool HistoryKeeper::append(const HistoryRecord& record)
{
    if (m_file.append(record))
        return true;
    ++m_unwritten;
    return false;
}

void HistoryKeeper::gameEnded(const GameResult& result, const Game& game, ModKwintop& mod, BoardOperations& board,
                              const std::string& boardName, bool scoreFailed)
{
    HistoryRecord record = HistoryRecord::of(result, boardName);
    if (!review(record, game.decisions())) {
        // The decisions are copied, but the game and board are kept as pointers that retry() may
        // follow, so both must outlive the wait.
        m_waiting.push_back({std::move(record), game.decisions(), &game, &board, scoreFailed});
        m_timer->start();
        return;
    }
    // The append comes first, so it runs even when scoreFailed silences the message.
    if (!append(record) && !scoreFailed)
        mod.StatusText = WriteFailedText;
}

void HistoryKeeper::retry()
{
    for (auto it = m_waiting.begin(); it != m_waiting.end();) {
        if (!review(it->record, it->decisions)) {
            ++it;
            continue;
        }
        // The board still shows the end of that game unless it was restarted.
        if (!append(it->record) && !it->scoreFailed && it->game->state().GameOverFlag)
            it->board->setStatus(WriteFailedText);
        // erase() returns the next element, so the iterator is advanced only for lines that stay.
        it = m_waiting.erase(it);
    }
    if (m_waiting.empty())
        m_timer->stop();
}

} // namespace kwintop
