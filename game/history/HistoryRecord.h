#pragma once

#include "Decision.h"
#include "GameResult.h"

#include <array>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace kwintop {

// The most box 0..12 can hold, by its rule: five of its face, five sixes,
// or the box's own points.
constexpr int boxMost(int box)
{
    constexpr int HighestFace = 6;
    const BoxRule& rule = BoxRules[static_cast<std::size_t>(box)];
    switch (rule.counting) {
    case Counting::Face: return DiceCount * rule.need;
    case Counting::SumIfAlike:
    case Counting::Sum: return DiceCount * HighestFace;
    default: return rule.points;
    }
}
// A game's totals stop at what a 16-bit count holds.
inline constexpr int MaxGameTotal = 32767;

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

    // The record of a game that has just ended on `board`; pointsLost is
    // left for the review.
    static HistoryRecord of(const GameResult& result, const std::string& board);

    // The rolls per turn the review prices this game at: 3 or 5 when every
    // choice in it was made at the rolls the record names, otherwise 0 (no
    // figure: unlimited rolls, or the mode changed during the game).
    int reviewRolls(const std::vector<Decision>& decisions) const;
};

// Local time as ISO 8601 to the second with the offset from UTC:
// "2026-12-17T11:28:21+01:00".
std::string isoLocalTime(std::chrono::system_clock::time_point when);

} // namespace kwintop
