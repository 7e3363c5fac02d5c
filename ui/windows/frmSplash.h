#pragma once

#include "BoardStarter.h"
#include "Pictures.h"

#include <QWidget>

#include <cstdint>

class QTimer;

namespace kwintop {

class BoardLabel;
class RandomSource;
struct ModKwintop;

// The start-up window. It offers the two boards, the numbers board on the
// left and the dice board on the right, with a die and a numeral counting
// up beside them, and counts down from 10; a click or a key picks a board,
// and when the countdown runs out it picks one at random. Once a board is
// chosen the window closes for good and the game clock starts.
class frmSplash final : public QWidget {
    Q_OBJECT
public:
    using BoardChoice = BoardStarter::BoardChoice;

    // `random` draws the board when the countdown runs out.
    frmSplash(BoardStarter& program, ModKwintop& mod, RandomSource& random, QWidget* parent = nullptr);

    // The window's load, before it is shown: the access codes, the blank
    // die, and the sound player. The two timers start when it is done. The
    // dice board's load follows the window's first paint.
    void load();

    // One step of Timer1 (the countdown, and the draw at its eleventh tick)
    // and of Timer2 (the animation), run at once.
    void countdownTick();
    void animationTick();

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

private:
    void fitTitle();
    void titleOrWindowPressed(Qt::MouseButton button);
    // Stops both timers, shows the board and closes this window. Only the
    // first choice counts.
    void openBoard(BoardChoice choice);
    void showDie(const char* picture);
    void stopTimers();

    BoardStarter& m_program;
    ModKwintop& m_mod;
    RandomSource& m_random;

    int16_t TickCount = 0; // one-second ticks counted so far
    int16_t FaceStep = 0;  // animation step, 1 to 7
    bool m_waiting = false; // loaded and no board chosen yet
    bool m_unloaded = false;
    bool m_painted = false;

    Pictures m_pictures; // the dice board's white faces

    BoardLabel* m_title = nullptr;
    BoardLabel* m_numbersWord = nullptr;
    BoardLabel* m_numeral = nullptr;
    BoardLabel* m_diceWord = nullptr;
    BoardLabel* m_die = nullptr;
    BoardLabel* m_numbersArea = nullptr;
    BoardLabel* m_count = nullptr;
    QTimer* m_countdown = nullptr;
    QTimer* m_animation = nullptr;
};

} // namespace kwintop
