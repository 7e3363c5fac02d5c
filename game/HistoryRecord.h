#pragma once

#include "GameState.h"

#include <array>
#include <optional>
#include <string>

namespace kwintop {

// One finished game as the history file keeps it, a line of
// kwintop-history.csv. Every figure is what the board showed at the end.
struct HistoryRecord {
    std::string finished;             // local time, ISO 8601 to the second with the UTC offset
    std::string board;                // "numbers" or "dice"
    std::string rolls;                // "3", "5" or "unlimited"
    int total = 0;
    std::array<int, ScoredBoxCount> boxes{}; // boxes 0..12, Ones to Chance, in box-number order
    int bonus = 0;                    // 0 or 35
    int extra = 0;                    // the extra box's points
    std::string gameTime;             // as the clock showed it
    bool hinted = false;
    std::optional<double> pointsLost; // none with unlimited rolls or after a change of mode
};

} // namespace kwintop
