#pragma once

#include "Decision.h"
#include "GameState.h"
#include "ModKwintop.h"

#include <array>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace kwintop {

// One finished game as the history file keeps it, a line of
// kwintop-history.csv. Every figure is what the board showed at the end.
struct HistoryRecord {
    std::string finished;             // local time, ISO 8601 to the second with the UTC offset
    std::string board;                // "numbers" or "dice"
    std::string rolls;                // "3", "5" or "unlimited"
    int total = 0;
    std::array<int, ScoredBoxCount> boxes{}; // boxes 0..12, Ones to Chance, in box-number order
    int bonus = 0;                    // 0 or PartOneBonus
    int extra = 0;                    // the extra box's points
    std::string gameTime;             // as the clock showed it
    bool hinted = false;
    std::optional<double> pointsLost; // none with unlimited rolls or after a change of mode

    // The record of a game that has just ended, as its board and the
    // program's values show it; pointsLost is left for the review.
    static HistoryRecord of(const GameState& state, const ModKwintop& mod, const std::string& board, bool hinted,
                            std::chrono::system_clock::time_point finished);

    // The rolls per turn the review prices this game at: 3 or 5 when every
    // choice in it was made at the rolls the record names, otherwise 0 (no
    // figure: unlimited rolls, or the mode changed during the game).
    int reviewRolls(const std::vector<Decision>& decisions) const;
};

// Local time as ISO 8601 to the second with the offset from UTC:
// "2026-12-17T11:28:21+01:00".
std::string isoLocalTime(std::chrono::system_clock::time_point when);

} // namespace kwintop
