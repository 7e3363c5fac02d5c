#pragma once

#include "BoardStarter.h"
#include "HighScoreFile.h"
#include "HistoryKeeper.h"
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
class frmSplash;

// The program as a whole: the values every window shares, the settings
// store, the top-twenty file, the sound player and the windows, and the
// order in which an exit closes them. Not a window itself.
class Program final : public BoardStarter {
public:
    // Plays through the hidden sound window unless a test hands in its own
    // sound, and draws the board that the countdown picks from the clock
    // unless a test hands in its own draw.
    explicit Program(std::unique_ptr<Sound> sound = nullptr, std::unique_ptr<RandomSource> boardDraw = nullptr);
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    ModKwintop& mod() { return m_mod; }

    // Loads and shows the start-up window, where every run begins; the board
    // chosen there takes over.
    void start();

    // The dice board, loaded (hidden) the first time it is asked for: right
    // after the start-up window's first paint, or by the choice of a board
    // if that comes first.
    frmDice& diceBoard();
    void loadDiceBoard() override { diceBoard(); }
    // The dice board if it has been loaded, without loading it.
    frmDice* loadedDiceBoard() const { return m_dice.get(); }
    // Shows a board, loading the numbers board first if need be.
    void showBoard(BoardChoice choice) override;
    // The one-time set-up of the sound player on the hidden sound window.
    void setUpSound() override;

    // The close of "&Exit" on the board in use (the dice board before a
    // board is chosen), for a way out that does not come from a board.
    void exitFromBoardInUse();
    // Writes the settings as an exit would, the board in use last, and
    // closes nothing.
    void saveSettings();

    frmSplash* splash() const { return m_splash.get(); }
    frmNumbers* numbersBoard() const { return m_numbers.get(); }
    frmSound& soundWindow() { return *m_soundWindow; }

private:
    void attach(Board& board);
    void exitFrom(Board& board);
    void gameOver(Board& board, const GameResult& result);
    void showHighScores(Board& board);

    Sound& sound();

    ModKwintop m_mod;
    SettingsStore m_settings;
    HighScoreFile m_highScores;
    std::unique_ptr<frmSound> m_soundWindow;
    std::unique_ptr<Sound> m_soundOverride;
    ClockRandom m_diceRandom;
    ClockRandom m_numbersRandom;
    std::unique_ptr<RandomSource> m_boardDraw;
    StrategyLibrary m_strategy; // before the boards, which hold on to it
    std::unique_ptr<frmDice> m_dice;
    std::unique_ptr<frmNumbers> m_numbers;
    std::unique_ptr<frmSplash> m_splash;
    Board* m_inUse = nullptr; // the board shown, once there is one
    const GameHistory m_historyFile; // written at each game's end, read by Statistics
    HistoryKeeper m_history; // last: a line still waiting at the end needs the boards and the tables
};

} // namespace kwintop
