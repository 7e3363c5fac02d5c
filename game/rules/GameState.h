#pragma once

#include "Rules.h"

#include <array>
#include <cstdint>

namespace kwintop {

// One game, owned by one board. Names follow the scorecard's own vocabulary.
struct GameState {
    std::array<int16_t, DiceCount> DieVal{};
    std::array<bool, DiceCount> HoldFlag{}; // true: the next roll leaves the die alone
    int16_t Points = 0;                     // scratch result of the last scoring call
    std::array<int16_t, ScoredBoxCount> BoxScore{};
    std::array<bool, BoxCount> BoxOpen{true, true, true, true, true, true, true,
                                       true, true, true, true, true, true, false};
    int16_t XtraTotal = 0;
    int16_t PartOneTotal = 0;
    bool BonusFlag = false;
    bool KwintopFlag = false;
    int16_t TurnsDone = 0;
    int16_t RollNum = 1;
    int16_t RollsAllowed = static_cast<int16_t>(rollsPerTurn(RollMode::Three));
    bool ChooseFlag = false;
    bool GameOverFlag = false;
    int16_t SavedRollNum = 0;
};

} // namespace kwintop
