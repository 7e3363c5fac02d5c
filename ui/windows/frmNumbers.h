#pragma once

#include "Board.h"

#include <array>

namespace kwintop {

// The board that shows the dice as large numerals; a click on a numeral
// holds its die, and a held numeral turns yellow.
class frmNumbers final : public Board {
    Q_OBJECT
public:
    frmNumbers(ModKwintop& mod, SettingsStore& settings, RandomSource& random, Sound& sound,
               StrategyLibrary& strategy, QWidget* parent = nullptr);

    void load() override;

    void showDieValue(int die, int16_t value) override;
    void redrawDice() override {}
    void clearDiceAtGameOver() override;
    void setNumeralColor(VbColor color) override;

protected:
    void showHoldMark(int die, bool held) override;
    void describeDie(int die) override;
};

} // namespace kwintop
