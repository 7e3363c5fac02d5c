#pragma once

#include "TurnAdvisor.h"

#include <string>
#include <vector>

namespace kwintop {

class ChanceEngine;

// The hint's lines on the top twenty: the points still needed to enter it
// (more than its twentieth score) and to make a new highest score (more
// than its first), and for each the best chance with its move beside the
// chance of best play for the score. Nothing when the game can no longer
// enter the list.
class ChanceHint {
public:
    // `lowest` and `highest`: the list's twentieth and first scores as it
    // stands now (0 for a free place). The engine is for the game's rolls
    // per turn and keeps what it works out for the next hint of the game.
    static std::vector<std::string> lines(ChanceEngine& engine, const TurnPosition& position, int lowest,
                                          int highest);
};

} // namespace kwintop
