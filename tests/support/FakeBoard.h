/*
 * Stands in for the game window in tests: each call from the rules is stored in a public field
 * that the test reads afterwards. Some fields also flow the other way, since the rules read back
 * the clock, status, entry text, warning tick and entry box visibility, and a test can set these
 * beforehand. Focus moves only to a control that is enabled or visible at that moment, so the
 * order of the rules' calls shows in the result. Die and box numbers index the arrays directly,
 * without a range check.
 */
#pragma once

#include "BoardOperations.h"

#include <array>
#include <deque>
#include <string>
#include <utility>
#include <vector>

namespace kwintop {

// A board without a window: remembers what the rules did to each control,
// and answers questions from a queue (OK when the queue is empty).
class FakeBoard final : public BoardOperations {
public:
    // Boxes 0 to 12 start enabled and box 13 disabled.
    FakeBoard()
    {
        boxEnabled.fill(true);
        boxEnabled[13] = false;
    }

    // Counts each write, even one that repeats the value, so a test can tell a rewritten die from
    // one left alone.
    void showDieValue(int die, int16_t value) override { dieText[die] = std::to_string(value); ++dieWrites; }
    void redrawDice() override { ++redraws; }
    // Sets the texts without raising dieWrites. The flag stays true afterwards, even when new
    // values are shown.
    void clearDiceAtGameOver() override { dieText.fill("0"); diceCleared = true; }
    void setHoldMark(int die, bool held) override { holdMark[die] = held; }

    void setBoxEnabled(int box, bool enabled) override { boxEnabled[box] = enabled; }
    void showBoxScore(int box, const std::string& text) override { boxScore[box] = text; }
    // Showing a preview also makes it visible. Hiding it keeps the old text, so check
    // previewVisible before relying on preview.
    void showPreview(int box, const std::string& text) override { previewVisible[box] = true; preview[box] = text; }
    void hidePreview(int box) override { previewVisible[box] = false; }

    void showTotalScore(const std::string& text) override { total = text; }
    void showPartOneTotal(const std::string& text) override { partOne = text; }
    void setPartOneTotalVisible(bool visible) override { partOneVisible = visible; }
    void setPartOneCaption(const std::string& text) override { partOneCaption = text; }
    void showBonus(const std::string& text) override { bonus = text; }

    void setRollLabel(const std::string& text) override { rollLabel = text; }
    void setRollLabelFontSize(int points) override { rollLabelPoints = points; }

    void setRollEnabled(bool enabled) override { rollEnabled = enabled; }
    // A disabled button leaves focus where it was, so the rules must enable it first. Disabling it
    // later does not move focus away.
    void focusRoll() override { if (rollEnabled) focus = "cmdRoll"; }
    void setHoldButtonsEnabled(bool enabled) override { holdsEnabled = enabled; }
    void setResetHoldEnabled(bool enabled) override { resetHoldEnabled = enabled; }
    void focusResetHold() override { if (resetHoldEnabled) focus = "cmdResetHold"; }
    void setPwEnabled(bool enabled) override { pwEnabled = enabled; }

    void setSettingsControlsVisible(bool visible) override { settingsVisible = visible; }
    bool warningTicked() const override { return warning; }

    void setClockRunning(bool running) override { clockRunning = running; }
    // Nothing advances the clock here, whether or not it is running; the text changes only when
    // someone sets it.
    void setClockText(const std::string& text) override { clock = text; }
    std::string clockText() const override { return clock; }
    std::string statusText() const override { return status; }
    void setStatus(const std::string& text) override { status = text; }
    void setStatusColor(VbColor color) override { statusColor = color; }

    int askConfirmation(const std::string& text, const std::string& title) override
    {
        // The question is recorded before the answer is chosen, so those answered by default are
        // listed too.
        questions.emplace_back(text, title);
        if (answers.empty())
            return 1;
        const int answer = answers.front();
        answers.pop_front();
        return answer;
    }

    bool entryBoxVisible() const override { return entryVisible; }
    void setEntryBoxVisible(bool visible) override { entryVisible = visible; }
    void focusEntryBox() override { if (entryVisible) focus = "txtPswd"; }
    std::string entryText() const override { return entry; }
    void clearEntryText() override { entry.clear(); }
    void setNumeralColor(VbColor color) override { numeralColor = color; }

    int visiblePreviews() const
    {
        // Each visible entry adds 1, as a bool converts to 0 or 1.
        int n = 0;
        for (bool v : previewVisible)
            n += v;
        return n;
    }

    std::array<std::string, 5> dieText{};
    int dieWrites = 0;
    int redraws = 0;
    bool diceCleared = false;
    std::array<bool, 5> holdMark{};
    std::array<bool, 14> boxEnabled{};
    std::array<std::string, 14> boxScore{};
    std::array<bool, 14> previewVisible{};
    std::array<std::string, 14> preview{};
    std::string total, partOne = "0", partOneCaption = " Part I Total =", bonus;
    bool partOneVisible = true;
    std::string rollLabel = "Roll Num";
    int rollLabelPoints = 0;
    // Controls start enabled, so a test can see the rules switch them off.
    bool rollEnabled = true, holdsEnabled = true, resetHoldEnabled = true, pwEnabled = true;
    std::string focus;
    bool settingsVisible = true;
    bool warning = true;
    bool clockRunning = true;
    std::string clock = "00:00";
    std::string status = " Normal Mode - 3 Rolls per turn - Score saved";
    VbColor statusColor = 0x00008000;
    std::vector<std::pair<std::string, std::string>> questions;
    // Fill this before the call that asks; answers are used from the front, one per question.
    std::deque<int> answers;
    bool entryVisible = false;
    // Holds what the player would have typed; a test sets it directly.
    std::string entry;
    VbColor numeralColor = 0x00C00000;
};

} // namespace kwintop
