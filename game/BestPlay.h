#pragma once

#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

namespace kwintop {

class StrategyTable;

// What the best play scores on average, box by box, and how its final
// totals spread, at one number of rolls per turn.
struct BestPlayFigures {
    // Index of the bonus and of the extra box in boxMeans; 0..12 are the
    // boxes Ones to Chance in box-number order.
    static constexpr int BonusIndex = 13;
    static constexpr int ExtraIndex = 14;

    int rollsPerTurn = 3;
    std::array<double, 15> boxMeans{}; // exact, from the strategy table
    double expectedTotal = 0;          // the table's expected score; the box means add up to it
    // totalShare[t]: the share of best-play games that end on total t.
    std::vector<double> totalShare;
    bool totalsSimulated = false;      // totalShare comes from simulated games, not worked out exactly
    long simulatedGames = 0;           // how many, when simulated
};

// Works the figures out from a finished table. Takes a while: call it off
// the interface's thread.
BestPlayFigures bestPlayFigures(const StrategyTable& table);

} // namespace kwintop
