#pragma once

namespace kwintop {

// What the start-up window asks of the program that owns it: the sound
// player set up once, the dice board loaded while the player looks at the
// window, and the board chosen shown.
class BoardStarter {
public:
    enum class BoardChoice { Numbers, Dice };

    virtual void setUpSound() = 0;
    // Loads the dice board, hidden, unless it is loaded already.
    virtual void loadDiceBoard() = 0;
    // Shows a board, loading it first if need be.
    virtual void showBoard(BoardChoice choice) = 0;

protected:
    ~BoardStarter() = default;
};

} // namespace kwintop
