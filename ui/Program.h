#pragma once

#include "HighScoreFile.h"
#include "ModKwintop.h"
#include "RandomSource.h"
#include "SettingsStore.h"
#include "Sound.h"
#include "StrategyLibrary.h"

#include <memory>

namespace kwintop {

class Board;
class frmDice;
class frmNumbers;
class frmSound;

// The program as a whole: the values every window shares, the settings
// store, the top-twenty file, the sound player and the windows, and the
// order in which an exit closes them. Not a window itself.
class Program {
public:
    enum class BoardChoice { Numbers, Dice };

    // Plays through the hidden sound window unless a test hands in its own sound.
    explicit Program(std::unique_ptr<Sound> sound = nullptr);
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    ModKwintop& mod() { return m_mod; }

    // Loads the dice board hidden, as every run does, then shows the chosen
    // board and starts the game clock.
    void start(BoardChoice choice);

    // The dice board, loaded (hidden) the first time it is asked for.
    frmDice& diceBoard();
    // Shows a board, loading the numbers board first if need be; the game
    // clock counts from here.
    void showBoard(BoardChoice choice);

    frmNumbers* numbersBoard() const { return m_numbers.get(); }

private:
    void attach(Board& board);
    void exitFrom(Board& board);
    void gameOver(Board& board);
    void showHighScores(Board& board);

    Sound& sound();

    ModKwintop m_mod;
    SettingsStore m_settings;
    HighScoreFile m_highScores;
    std::unique_ptr<frmSound> m_soundWindow;
    std::unique_ptr<Sound> m_soundOverride;
    ClockRandom m_diceRandom;
    ClockRandom m_numbersRandom;
    StrategyLibrary m_strategy; // before the boards, which hold on to it
    std::unique_ptr<frmDice> m_dice;
    std::unique_ptr<frmNumbers> m_numbers;
};

} // namespace kwintop
