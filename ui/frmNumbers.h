#pragma once

#include "Board.h"

namespace kwintop {

// The board that shows the dice as large numerals; a click on a numeral
// holds its die, and a held numeral turns yellow.
class frmNumbers final : public Board {
    Q_OBJECT
public:
    frmNumbers(ModKwintop& mod, SettingsStore& settings, RandomSource& random, Sound& sound,
               StrategyLibrary& strategy, QWidget* parent = nullptr);

    void load() override;

    void redrawDice() override {}
    void clearDiceAtGameOver() override;
    void setHoldMark(int die, bool held) override;
    void setNumeralColor(VbColor color) override;
};

} // namespace kwintop
