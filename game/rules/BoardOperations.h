#pragma once

#include "Color.h"

#include <cstdint>
#include <string>

namespace kwintop {

// Everything the rules ask of a board window. Each board maps these onto its
// own controls; the rules never touch a control any other way. Texts are
// UTF-8 and exact: a two-line caption holds LF then CR between its lines.
class BoardOperations {
public:
    virtual ~BoardOperations() = default;

    // Dice.
    virtual void showDieValue(int die, int16_t value) = 0; // numeral of lblValue(die)
    virtual void redrawDice() = 0;            // dice board: pictures from the numerals; numbers board: nothing
    virtual void clearDiceAtGameOver() = 0;
    virtual void setHoldMark(int die, bool held) = 0;

    // Boxes, scores and previews. Box 13's score label shows XtraTotal.
    virtual void setBoxEnabled(int box, bool enabled) = 0;
    virtual void showBoxScore(int box, const std::string& text) = 0;
    virtual void showPreview(int box, const std::string& text) = 0;
    virtual void hidePreview(int box) = 0;

    // Totals.
    virtual void showTotalScore(const std::string& text) = 0;
    virtual void showPartOneTotal(const std::string& text) = 0;
    virtual void setPartOneTotalVisible(bool visible) = 0;
    virtual void setPartOneCaption(const std::string& text) = 0;
    virtual void showBonus(const std::string& text) = 0;

    // The roll counter label.
    virtual void setRollLabel(const std::string& text) = 0;
    virtual void setRollLabelFontSize(int points) = 0;

    // Buttons and focus. Focus moves only to an enabled, visible control;
    // a board ignores a focus request for any other.
    virtual void setRollEnabled(bool enabled) = 0;
    virtual void focusRoll() = 0;
    virtual void setHoldButtonsEnabled(bool enabled) = 0;
    virtual void setResetHoldEnabled(bool enabled) = 0;
    virtual void focusResetHold() = 0;
    virtual void setPwEnabled(bool enabled) = 0;

    // The settings controls: the check boxes, and on the dice board the
    // colour options and their caption. Showing them again on the dice
    // board also selects the option of the stored colour.
    virtual void setSettingsControlsVisible(bool visible) = 0;
    virtual bool warningTicked() const = 0;

    // Clock and status line.
    virtual void setClockRunning(bool running) = 0;
    virtual void setClockText(const std::string& text) = 0;
    virtual std::string clockText() const = 0;
    virtual std::string statusText() const = 0;
    virtual void setStatus(const std::string& text) = 0;
    virtual void setStatusColor(VbColor color) = 0;

    // A modal question with OK and Cancel: 1 for OK, 2 for Cancel.
    virtual int askConfirmation(const std::string& text, const std::string& title) = 0;

    // The access-code entry box.
    virtual bool entryBoxVisible() const = 0;
    virtual void setEntryBoxVisible(bool visible) = 0;
    virtual void focusEntryBox() = 0;
    virtual std::string entryText() const = 0;
    virtual void clearEntryText() = 0;
    virtual void setNumeralColor(VbColor color) = 0; // numbers board only; the dice board ignores it
};

} // namespace kwintop
