#pragma once

#include "Rules.h"

#include <array>
#include <atomic>
#include <cstdint>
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
    static constexpr int BonusIndex = BonusRow;
    static constexpr int ExtraIndex = ExtraRow;

    int rollsPerTurn = 3;
    std::array<double, BoxRowCount> boxMeans{}; // exact, from the strategy table
    double expectedTotal = 0;          // the table's expected score; the box means add up to it
    // totalShare[t]: the share of best-play games that end on total t.
    std::vector<double> totalShare;
    bool totalsSimulated = false;      // totalShare comes from simulated games, not worked out exactly
    long simulatedGames = 0;           // how many, when simulated
};

// How many games the spread of totals is drawn from, and their dice.
inline constexpr long BestPlaySimulatedGames = 200000;
inline constexpr std::uint64_t BestPlaySeed = 20261217;

// Works the figures out from a finished table. Takes a while: call it off
// the interface's thread.
//
// The box means are exact: the chance of every state between turns under
// the best play is carried forward from the start through each turn's best
// holds and box, and each box adds what it takes there times that chance.
// The totals are drawn from BestPlaySimulatedGames games played with the
// same choices and real dice (a fixed seed, so the figures are the same on
// every run).
BestPlayFigures bestPlayFigures(const StrategyTable& table);
// The same with `games` played (none: box means only), stopping with
// nothing when `cancel` turns true.
std::unique_ptr<BestPlayFigures> bestPlayFigures(const StrategyTable& table, long games, std::uint64_t seed,
                                                 const std::atomic<bool>* cancel = nullptr);

} // namespace kwintop
