#include "Program.h"

#include "BestPlayCache.h"
#include "BoardMenu.h"
#include "GameHistory.h"
#include "GameOver.h"
#include "InputBox.h"
#include "OwnLibrary.h"
#include "Sound.h"
#include "frmDice.h"
#include "frmHighScores.h"
#include "frmNumbers.h"
#include "frmSound.h"
#include "frmSplash.h"
#include "frmStats.h"

#include <QCoreApplication>
#include <QMessageBox>

namespace kwintop {

namespace {

// The statistics window comes with Qt Charts, in a library of its own beside
// the program (frmStats.cpp): it loads with the first request instead of
// with every start.
QWidget* loadStatistics(QWidget* board, const StatsSources& sources)
{
    const auto make = ownLibraryFunction<QDialog*(QWidget*, const StatsSources&)>("libkwintop-stats.so",
                                                                                   "kwintop_make_statistics");
    if (make)
        return make(board, sources);
    QMessageBox::warning(board, QStringLiteral("Statistics"),
                         QStringLiteral("The statistics cannot be shown: their part of the game, "
                                        "libkwintop-stats.so, is missing or damaged."));
    return nullptr;
}

} // namespace

Program::Program(std::unique_ptr<Sound> sound, std::unique_ptr<RandomSource> boardDraw)
    : m_soundWindow(std::make_unique<frmSound>())
    , m_soundOverride(std::move(sound))
    , m_boardDraw(boardDraw ? std::move(boardDraw) : std::make_unique<ClockRandom>())
    , m_strategy({}, BestPlayCache(BestPlayCache::defaultFolder()).maker())
    , m_history(m_historyFile, [this](int rolls) { return m_strategy.table(rolls); },
                [this](int rolls) { return m_strategy.failed(rolls); })
{
}

Sound& Program::sound()
{
    return m_soundOverride ? *m_soundOverride : m_soundWindow->sound();
}

Program::~Program() = default;

void Program::start()
{
    m_splash = std::make_unique<frmSplash>(*this, m_mod, *m_boardDraw);
    m_splash->load();
    m_splash->show();
    m_splash->raise();
    m_splash->activateWindow();
}

void Program::setUpSound()
{
    m_soundWindow->setUp();
}

void Program::exitFromBoardInUse()
{
    if (Board* board = m_inUse ? m_inUse : m_dice.get()) {
        sound().close(); // as the board's own Exit does first
        exitFrom(*board);
        return;
    }
    // Not even the dice board is loaded yet: no settings to keep.
    if (m_splash)
        m_splash->close();
    m_soundWindow->close();
    QCoreApplication::quit();
}

void Program::saveSettings()
{
    Board* inUse = m_inUse ? m_inUse : m_dice.get();
    Board* other = inUse == m_dice.get() ? static_cast<Board*>(m_numbers.get()) : m_dice.get();
    if (other)
        other->writeSettings();
    if (inUse)
        inUse->writeSettings();
}

frmDice& Program::diceBoard()
{
    if (!m_dice) {
        m_dice = std::make_unique<frmDice>(m_mod, m_settings, m_diceRandom, sound(), m_strategy);
        attach(*m_dice);
        m_dice->load();
    }
    return *m_dice;
}

void Program::showBoard(BoardChoice choice)
{
    // Whichever board is chosen, the dice board has been loaded first.
    Board* board = &diceBoard();
    if (choice == BoardChoice::Numbers) {
        if (!m_numbers) {
            m_numbers = std::make_unique<frmNumbers>(m_mod, m_settings, m_numbersRandom, sound(), m_strategy);
            attach(*m_numbers);
            m_numbers->load();
        }
        board = m_numbers.get();
    }
    m_inUse = board;
    board->show();
    board->raise();
    board->activateWindow();
    // Every game's review needs the best play: worked out now, in the
    // background at the lowest priority, so it is there when a game ends.
    m_strategy.prepare();
}

void Program::attach(Board& board)
{
    board.setExitHandler([this, &board] { exitFrom(board); });
    board.setHighScoresHandler([this, &board] { showHighScores(board); });
    board.setTopTwentyReader([this] { return m_highScores.read(); });
    board.game().setGameOverHandler([this, &board](const GameResult& result) { gameOver(board, result); });
    board.menu().setStatisticsMaker([this](QWidget* window) {
        StatsSources sources{[this](const StatsSources::Each& each, const std::atomic<bool>& stop) {
                                 return m_historyFile.forEachGame(each, &stop).damaged;
                             },
                             [this](int rollsPerTurn) { return m_strategy.figures(rollsPerTurn); },
                             [this](int rollsPerTurn) { return m_strategy.figuresFailed(rollsPerTurn); },
                             [this] { return m_history.unwritten(); }};
        return loadStatistics(window, sources);
    });
}

void Program::exitFrom(Board& board)
{
    // The start-up window first, though it closed for good when the board
    // was chosen; the top-twenty window is modal, so it cannot be open here.
    // Then the other board, this board, and last the sound window.
    if (m_splash)
        m_splash->close();
    Board* other = &board == m_dice.get() ? static_cast<Board*>(m_numbers.get()) : m_dice.get();
    if (other)
        other->close();
    board.close();
    m_soundWindow->close();
    QCoreApplication::quit();
}

void Program::gameOver(Board& board, const GameResult& result)
{
    InputBox prompt(&board);
    GameOver over(m_mod, m_highScores, sound(), prompt, [this, &board] { showHighScores(board); });
    over.setStatusShown([&board](const std::string& text) { board.setStatus(text); });
    over.run(result);
    m_history.gameEnded(result, board.game(), m_mod, board, &board == m_dice.get() ? "dice" : "numbers",
                        over.saveFailed());
}

void Program::showHighScores(Board& board)
{
    frmHighScores window(m_mod, m_highScores, &board);
    window.exec();
    if (!window.statusNote().isEmpty())
        board.setStatus(window.statusNote().toStdString());
}

} // namespace kwintop
