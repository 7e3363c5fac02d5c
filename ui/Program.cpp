#include "Program.h"

#include "Sound.h"
#include "frmDice.h"
#include "frmNumbers.h"

#include <QCoreApplication>

#include <chrono>

namespace kwintop {

Program::Program(std::unique_ptr<Sound> sound)
    : m_sound(std::move(sound))
{
}

Program::~Program() = default;

void Program::start(BoardChoice choice)
{
    diceBoard();
    showBoard(choice);
}

frmDice& Program::diceBoard()
{
    if (!m_dice) {
        m_dice = std::make_unique<frmDice>(m_mod, m_settings, m_diceRandom, *m_sound);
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
            m_numbers = std::make_unique<frmNumbers>(m_mod, m_settings, m_numbersRandom, *m_sound);
            attach(*m_numbers);
            m_numbers->load();
        }
        board = m_numbers.get();
    }
    board->show();
    board->raise();
    board->activateWindow();
    m_mod.StartTime = std::chrono::system_clock::now();
}

void Program::attach(Board& board)
{
    board.setExitHandler([this, &board] { exitFrom(board); });
    board.setHighScoresHandler([this, &board] { showHighScores(board); });
    board.game().setGameOverHandler([this, &board] { gameOver(board); });
}

void Program::exitFrom(Board& board)
{
    // The start-up window and the high-score window close first once they
    // exist; then the other board, this board, and last the sound window.
    Board* other = &board == m_dice.get() ? static_cast<Board*>(m_numbers.get()) : m_dice.get();
    if (other)
        other->close();
    board.close();
    QCoreApplication::quit();
}

void Program::gameOver(Board&)
{
    // The end-of-game evaluation (rating, top twenty, sounds) comes here.
}

void Program::showHighScores(Board&)
{
    // The top-twenty window opens here once it exists.
}

} // namespace kwintop
