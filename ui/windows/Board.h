#pragma once

#include "BoardOperations.h"
#include "DiceInView.h"
#include "Game.h"
#include "HighScoreRecord.h"
#include "ModKwintop.h"

#include <QList>
#include <QRect>
#include <QWidget>

#include <array>
#include <chrono>
#include <functional>
#include <span>

class QFrame;
class QLineEdit;
class QPushButton;
class QTimer;

namespace kwintop {

class BoardLabel;
class BoardMenu;
class PressButton;
class RandomSource;
class SettingsCheckBox;
class SettingsStore;
class Sound;
class StrategyLibrary;
class frmHint;

// Where a control stands, in twips, by its objectName.
struct Place {
    const char* name;
    int left, top, width, height;
};

// What sets one board's design apart from the other's, for the controls
// both boards have.
struct BoardLayout {
    std::span<const Place> places;  // the dice area and the clock, which the boards lay out apart
    int scorecardDrop = 0;          // twips the scorecard and its lines sit lower
    int rightPreviewLeft = 6105;    // left of the previews of the third column
    const char* sumTooltip = "";    // tooltip of 3 of Kind, 4 of Kind and Chance
    const char* resetHoldCaption = "";
    const char* warningCaption = "";
    const char* statusStripName = "";
    const char* statusDesignText = "";
};

// The part of a game window that both boards share: every common control,
// the wiring of their events to the rules, the window's life (load, restart,
// exit, unload), the clock and the settings check boxes. A board says where
// its controls stand and how it shows a die and a hold.
class Board : public QWidget, public BoardOperations, public DiceInView {
    Q_OBJECT
public:
    using Clock = std::function<std::chrono::system_clock::time_point()>;

    Board(const BoardLayout& layout, ModKwintop& mod, SettingsStore& settings, RandomSource& random,
          Sound& sound, StrategyLibrary& strategy, QWidget* parent = nullptr);
    ~Board() override;

    // The window's load sequence; each board runs the steps in its own order.
    virtual void load() = 0;

    Game& game() { return m_game; }

    // Exit hands over to whoever closes the program's windows in order;
    // without one the board just closes itself.
    void setExitHandler(std::function<void()> handler) { m_exitHandler = std::move(handler); }
    // A click on the total; nothing happens without one.
    void setHighScoresHandler(std::function<void()> handler) { m_highScoresHandler = std::move(handler); }
    // Reads the top-twenty list for the hint's chances of entering it.
    void setTopTwentyReader(std::function<HighScoreList()> reader) { m_topTwentyReader = std::move(reader); }
    void setClock(Clock clock);

    // Writes the settings to the store from this board's check boxes, as
    // its unload does.
    void writeSettings();

    // Runs the clock's one-second step at once.
    void tick();

    // The best play now beside the board, or once the game is over a
    // review of the player's choices. While the game can still enter the
    // top twenty the player is asked first, unless told not to ask. The
    // window is made on first use.
    void showHint();
    frmHint* hintWindow() const { return m_hint; }

    // What a window beside the board must leave in view: the dice, their
    // hold buttons and the roll button, in the board's coordinates.
    QList<QRect> diceArea() const override;

    // The menu on the board's background, with the windows it opens.
    BoardMenu& menu() { return *m_menu; }

    // BoardOperations, the parts both boards show alike.
    void showDieValue(int die, int16_t value) override;
    void setBoxEnabled(int box, bool enabled) override;
    void showBoxScore(int box, const std::string& text) override;
    void showPreview(int box, const std::string& text) override;
    void hidePreview(int box) override;
    void showTotalScore(const std::string& text) override;
    void showPartOneTotal(const std::string& text) override;
    void setPartOneTotalVisible(bool visible) override;
    void setPartOneCaption(const std::string& text) override;
    void showBonus(const std::string& text) override;
    void setRollLabel(const std::string& text) override;
    void setRollLabelFontSize(int points) override;
    void setRollEnabled(bool enabled) override;
    void focusRoll() override;
    void setHoldButtonsEnabled(bool enabled) override;
    void setResetHoldEnabled(bool enabled) override;
    void focusResetHold() override;
    void setPwEnabled(bool enabled) override;
    void setSettingsControlsVisible(bool visible) override;
    bool warningTicked() const override;
    void setClockRunning(bool running) override;
    void setClockText(const std::string& text) override;
    std::string clockText() const override;
    std::string statusText() const override;
    void setStatus(const std::string& text) override;
    void setStatusColor(VbColor color) override;
    int askConfirmation(const std::string& text, const std::string& title) override;
    bool entryBoxVisible() const override;
    void setEntryBoxVisible(bool visible) override;
    void focusEntryBox() override;
    std::string entryText() const override;
    void clearEntryText() override;
    // Both boards: the board draws the mark its own way, and the die's words
    // for a screen reader follow.
    void setHoldMark(int die, bool held) final;

protected:
    virtual void showHoldMark(int die, bool held) = 0;
    // Gives the control that shows a die the words a screen reader says
    // for it, from what it shows now and whether it is held.
    virtual void describeDie(int die) = 0;
    // The name "Die 3: five, held"; the description "Die 3 shows five pips
    // and is held.", unless the board gives one of its own.
    void setDieWords(QWidget* control, int die, const QString& shows, const QString& what,
                     const QString& description = QString());

    // Load steps that both boards share.
    void setVersionCaption();
    void readSettings();
    void markLoaded() { m_loaded = true; }

    // The settings file is rewritten from the module values.
    void saveConfig();

    ModKwintop& mod() { return m_mod; }
    const ModKwintop& mod() const { return m_mod; }
    BoardLabel* valueLabel(int die) const { return m_value[die]; }
    SettingsCheckBox* warningBox() const { return m_warning; }
    void placeAll(std::span<const Place> places, int drop = 0);
    void giveFocus(QWidget* control);

    void closeEvent(QCloseEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

private:
    void buildDiceArea(const BoardLayout& layout);
    void buildScorecard(const BoardLayout& layout);
    void buildTotals();
    void buildBottomRow(const BoardLayout& layout);
    void wireEvents();
    void setTabOrder();

    void restartClicked();
    void exitClicked();
    void settingsBoxReleased(SettingsCheckBox* box, int16_t& setting);
    void highScoresClicked();
    void unload();
    void gameMoved();
    bool bestPlayAgreed();

    ModKwintop& m_mod;
    SettingsStore& m_settings;
    Sound& m_sound;
    StrategyLibrary& m_strategy;
    Game m_game;
    Clock m_clock;
    int m_scorecardDrop = 0;
    bool m_loaded = false;
    std::function<void()> m_exitHandler;
    std::function<void()> m_highScoresHandler;
    std::function<HighScoreList()> m_topTwentyReader;

    std::array<BoardLabel*, DiceCount> m_value{};
    std::array<bool, DiceCount> m_held{};
    std::array<QPushButton*, DiceCount> m_hold{};
    PressButton* m_roll = nullptr;
    BoardLabel* m_rollNum = nullptr;
    QPushButton* m_resetHold = nullptr;
    SettingsCheckBox* m_warning = nullptr;
    SettingsCheckBox* m_soundBox = nullptr;
    std::array<PressButton*, BoxCount> m_box{};
    std::array<BoardLabel*, BoxCount> m_score{};
    std::array<BoardLabel*, BoxCount> m_preview{};
    BoardLabel* m_bonus = nullptr;
    BoardLabel* m_partOneCaption = nullptr;
    BoardLabel* m_partOne = nullptr;
    BoardLabel* m_frame = nullptr;
    BoardLabel* m_totalCaption = nullptr;
    BoardLabel* m_total = nullptr;
    QLineEdit* m_entry = nullptr;
    PressButton* m_pw = nullptr;
    QPushButton* m_restart = nullptr;
    QPushButton* m_exit = nullptr;
    BoardLabel* m_time = nullptr;
    QFrame* m_strip = nullptr;
    BoardLabel* m_status = nullptr;
    QTimer* m_timer = nullptr;
    frmHint* m_hint = nullptr;
    BoardMenu* m_menu = nullptr;
};

} // namespace kwintop
