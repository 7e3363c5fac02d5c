#pragma once

#include "HistoryRecord.h"

#include <array>
#include <string_view>
#include <vector>

namespace kwintop {

// A player's figures over the games of one roll mode (its history text) of a
// history, oldest game first.
struct ModeStats {
    int games = 0;
    double mean = 0;
    double median = 0;
    int best = 0;
    double meanLast10 = 0;               // of the last ten games, or all when fewer
    std::array<double, BoxRowCount> boxMean{};   // by row: the boxes, the bonus, the extra box
    std::array<double, BoxRowCount> zeroShare{}; // share of games with 0 there (0..1)
    std::vector<int> totals;             // every total, oldest first
    std::vector<double> pointsLost;      // of the games that have the figure, oldest first
    std::vector<double> pointsLostAverage; // moving average of pointsLost
};

// pointsLostAverage averages each game with those before it, this many in
// all; the first games average what there is so far.
inline constexpr int PointsLostAverageGames = 10;

ModeStats statsFor(const std::vector<HistoryRecord>& history, std::string_view rolls);
// Games played with unlimited rolls, which are only counted.
int unlimitedGames(const std::vector<HistoryRecord>& history);

} // namespace kwintop
