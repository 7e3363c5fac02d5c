#pragma once

#include "GameState.h"

#include <cstdint>

namespace kwintop {

// One choice the player made in a game, with the state it was made in: a
// roll (the dice held are in the state's HoldFlag) or a box committed. The
// automatic first roll of a turn is no choice and is not kept.
struct Decision {
    enum class Kind { Roll, Commit };
    Kind kind = Kind::Roll;
    int turn = 1;             // each commit ends a turn; the first turn is 1
    GameState before;         // as it stood just before the choice
    std::int16_t totalBefore = 0; // TotalScore then
    int box = -1;             // the box committed
};

} // namespace kwintop
