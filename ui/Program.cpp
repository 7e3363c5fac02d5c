/*
 * Makes each board on first use, routes its exit, high-score and game-over requests back here, and
 * shows the chosen one. Both boards work on the same mod, settings, strategy and sound objects,
 * but each draws from its own random source. A start loads the dice board first, whichever board
 * is then shown.
 */
#include "Program.h"

#include "GameOver.h"
#include "InputBox.h"
#include "Sound.h"
#include "frmDice.h"
#include "frmHighScores.h"
#include "frmNumbers.h"
#include "frmSound.h"

#include <QCoreApplication>

#include <chrono>

namespace kwintop {

Program::Program(std::unique_ptr<Sound> sound)
    : m_soundWindow(std::make_unique<frmSound>())
    , m_soundOverride(std::move(sound))
{
    m_soundWindow->setUp();
}

Sound& Program::sound()
{
    return m_soundOverride ? *m_soundOverride : m_soundWindow->sound();
}

// Defined here, where the window classes are complete types, as unique_ptr needs in order to
// delete them.
Program::~Program() = default;

void Program::start(BoardChoice choice)
{
    diceBoard();
    showBoard(choice);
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
    Board* board = nullptr;
    if (choice == BoardChoice::Dice) {
        board = &diceBoard();
    } else {
        if (!m_numbers) {
            m_numbers = std::make_unique<frmNumbers>(m_mod, m_settings, m_numbersRandom, sound(), m_strategy);
            attach(*m_numbers);
            m_numbers->load();
        }
        board = m_numbers.get();
    }
    board->show();
    board->raise();
    board->activateWindow();
    // Taken after any loading, so the time a first load takes does not count as playing time.
    m_mod.StartTime = std::chrono::system_clock::now();
}

void Program::attach(Board& board)
{
    // These handlers keep a reference to the board, which holds because a board, once made, lives
    // as long as the program object.
    board.setExitHandler([this, &board] { exitFrom(board); });
    board.setHighScoresHandler([this, &board] { showHighScores(board); });
    board.game().setGameOverHandler([this, &board] { gameOver(board); });
}

void Program::exitFrom(Board& board)
{
    // The start-up window would close first; the top-twenty window is modal,
    // so it cannot be open here. Then the other board, this board, and last
    // the sound window.
    Board* other = &board == m_dice.get() ? static_cast<Board*>(m_numbers.get()) : m_dice.get();
    // Null when the numbers board was never asked for.
    if (other)
        other->close();
    board.close();
    m_soundWindow->close();
    QCoreApplication::quit();
}

void Program::gameOver(Board& board)
{
    InputBox prompt(&board);
    GameOver over(m_mod, m_highScores, sound(), prompt, [this, &board] { showHighScores(board); });
    // Must come before run(), since a new GameOver starts with no hint noted.
    over.setHintShown(board.game().hintShown());
    over.run();
}

void Program::showHighScores(Board& board)
{
    frmHighScores window(m_mod, m_highScores, &board);
    window.exec();
}

} // namespace kwintop
