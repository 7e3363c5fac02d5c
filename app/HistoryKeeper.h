#pragma once

#include "Decision.h"
#include "GameHistory.h"
#include "GameReview.h"
#include "HistoryRecord.h"

#include <QObject>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

class QTimer;

namespace kwintop {

class BoardOperations;
class Game;
struct ModKwintop;

// Adds every finished game to the history file. A game's line carries what
// its choices cost against the best play, which needs the strategy table of
// its rolls per turn; the tables are worked out in the background from the
// first board on, so they are almost always there when a game ends. When
// one is not, the line waits (the game and its result do not) and is
// written as soon as the table is ready; one still waiting when the program
// ends is written then, without the figure.
class HistoryKeeper : public QObject {
public:
    static constexpr const char* WriteFailedText = "Your game could not be added to kwintop-history.csv.";
    static constexpr int WaitMs = 250; // how often a waiting line looks for its table

    // `failed` tells a table that will never come (no memory, no thread):
    // a line waiting for it is written without the figure.
    using Failed = std::function<bool(int rollsPerTurn)>;

    // `file` is the program's own, and must outlive the keeper.
    HistoryKeeper(const GameHistory& file, GameReview::Tables tables, Failed failed = {}, QObject* parent = nullptr);
    HistoryKeeper(GameHistory&&, GameReview::Tables, Failed = {}, QObject* = nullptr) = delete;
    ~HistoryKeeper() override;
    HistoryKeeper(const HistoryKeeper&) = delete;
    HistoryKeeper& operator=(const HistoryKeeper&) = delete;

    // The game on `board` has just ended with `result`; call it once
    // GameOver is done with StatusText. A line that cannot be written
    // says so on the status line: in StatusText, which the board shows
    // next, or, for a line that had to wait, on the board itself while it
    // still shows that game's end. When the game's score could not be
    // saved in the top twenty (`scoreFailed`), the status line keeps saying
    // that, which matters more; the lost line is still counted in
    // unwritten().
    void gameEnded(const GameResult& result, const Game& game, ModKwintop& mod, BoardOperations& board,
                   const std::string& boardName, bool scoreFailed = false);

    // Lines waiting for a table.
    std::size_t waiting() const { return m_waiting.size(); }
    // Games of this run whose line could not be added to the file.
    int unwritten() const { return m_unwritten; }

private:
    struct Waiting {
        HistoryRecord record;
        std::vector<Decision> decisions;
        const Game* game;
        BoardOperations* board;
        bool scoreFailed;
    };
    // Fills in the figure when the tables allow; false while one is still
    // to come.
    bool review(HistoryRecord& record, const std::vector<Decision>& decisions) const;
    void retry();
    // Adds the line; false, counted, when it could not be.
    bool append(const HistoryRecord& record);

    const GameHistory& m_file;
    GameReview::Tables m_tables;
    Failed m_failed;
    std::vector<Waiting> m_waiting;
    int m_unwritten = 0;
    QTimer* m_timer;
};

} // namespace kwintop
