/*
 * Lets the rules engine run with no display by giving the board interface empty drawing calls and
 * fixed answers. The only state is the entry text and whether its box is visible; the two are
 * independent, so hiding the box keeps the text.
 */
#pragma once

#include "BoardOperations.h"

#include <string>

namespace kwintop {

// A board without a window for games the program plays by itself: it
// shows nothing, never asks about a zero score, and holds the text of the
// access-code box.
class QuietBoard final : public BoardOperations {
public:
    void showDieValue(int, int16_t) override {}
    void redrawDice() override {}
    void clearDiceAtGameOver() override {}
    void setHoldMark(int, bool) override {}
    void setBoxEnabled(int, bool) override {}
    void showBoxScore(int, const std::string&) override {}
    void showPreview(int, const std::string&) override {}
    void hidePreview(int) override {}
    void showTotalScore(const std::string&) override {}
    void showPartOneTotal(const std::string&) override {}
    void setPartOneTotalVisible(bool) override {}
    void setPartOneCaption(const std::string&) override {}
    void showBonus(const std::string&) override {}
    void setRollLabel(const std::string&) override {}
    void setRollLabelFontSize(int) override {}
    void setRollEnabled(bool) override {}
    void focusRoll() override {}
    void setHoldButtonsEnabled(bool) override {}
    void setResetHoldEnabled(bool) override {}
    void focusResetHold() override {}
    void setPwEnabled(bool) override {}
    void setSettingsControlsVisible(bool) override {}
    // A fixed answer, so this setting cannot vary between games.
    bool warningTicked() const override { return false; }
    void setClockRunning(bool) override {}
    void setClockText(const std::string&) override {}
    // The clock text stays the same whatever setClockText is given, so nothing read back depends
    // on elapsed time.
    std::string clockText() const override { return "00:00"; }
    std::string statusText() const override { return {}; }
    void setStatus(const std::string&) override {}
    void setStatusColor(VbColor) override {}
    // Returns at once with the same answer to any question, so a game never waits for a person.
    int askConfirmation(const std::string&, const std::string&) override { return 1; }
    // Reports what setEntryBoxVisible last stored, so code that shows the box and then tests it
    // sees its own change.
    bool entryBoxVisible() const override { return m_entryVisible; }
    void setEntryBoxVisible(bool visible) override { m_entryVisible = visible; }
    void focusEntryBox() override {}
    std::string entryText() const override { return entry; }
    void clearEntryText() override { entry.clear(); }
    void setNumeralColor(VbColor) override {}

    // Public so that the driving code can type into it: StrategyPlayer::playOne assigns the code
    // here between pwPressed and evaluateEntry. The engine reads it through entryText and can
    // empty it through clearEntryText.
    std::string entry;

private:
    bool m_entryVisible = false;
};

} // namespace kwintop
