#pragma once

#include "HistoryRecord.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace kwintop {

// The points lost of a run of consecutive games of one roll mode, as the
// chart shows them: one game each while the history is short, more as it
// grows, so that the chart never holds more than a few hundred points.
struct LostGroup {
    long long firstGame = 0; // numbered from 1, oldest first, every game of the mode counted
    int games = 0;           // in the group, with or without the figure
    double sum = 0;          // points lost of the games without a hint that have the figure
    int withFigure = 0;
    double hintedSum = 0;    // the same for games played with best play's hint
    int hintedWithFigure = 0;
};

// A player's figures over the games of one roll mode ("3" or "5") of a
// history (its history text). Games played with best play's hint are counted and drawn but
// left out of every mean, share and trend.
struct ModeStats {
    long long games = 0;                 // every game of the mode
    long long hinted = 0;                // of which played with a hint
    long long counted = 0;               // the others: those the figures are of
    double mean = 0;
    double median = 0;
    int best = 0;
    double meanFirst10 = 0;              // of the first ten counted games, or all when fewer
    double meanLast10 = 0;               // of the last ten, or all when fewer
    long long lostGames = 0;             // counted games that have the points-lost figure
    double lostMean = 0;
    double lostFirst10 = 0;              // of the first ten of those, or all when fewer
    double lostLast10 = 0;               // of the last ten
    std::array<double, BoxRowCount> boxMean{};   // by row: the boxes, the bonus, the extra box
    std::array<double, BoxRowCount> zeroShare{}; // share of games with 0 there (0..1)
    // How many games ended on each total, for the spread: counted games and
    // hinted ones apart. Only totals from lowest to highest are kept.
    int lowest = 0, highest = 0;         // of every game of the mode
    std::vector<long long> totalCount;   // [t - lowest]
    std::vector<long long> hintedTotalCount;
    // Points lost game by game, or group by group of gamesPerGroup games.
    std::vector<LostGroup> lost;
    long long gamesPerGroup = 1;
    double lostHighest = 0;              // the largest figure kept
};

// The chart's running average: each point averages the figures of the
// counted games in its group and the groups before it, this many in all.
inline constexpr int PointsLostAverageGames = 10;
// Each group's average over it and the PointsLostAverageGames - 1 groups
// before it; none where those groups hold no figure.
std::vector<std::optional<double>> runningAverage(const std::vector<LostGroup>& groups);

// Adds up a history one game at a time, oldest first, keeping only what
// the figures need: sums, the count of each total, the first and last ten
// games, and the points lost in at most 2 * maxGroups groups. Its size does
// not grow with the history.
class HistoryTally {
public:
    static constexpr int DefaultMaxGroups = 250;

    explicit HistoryTally(int maxGroups = DefaultMaxGroups);

    // The most points a game of 3 or 5 rolls a turn can have lost: what best
    // play scores on average. A game claiming more is damaged and left out.
    void setLostLimit(int rollsPerTurn, double limit);
    // Counts a game; false (and the game left out) when a figure is beyond
    // what a game can have.
    bool add(const HistoryRecord& record);

    ModeStats stats(int rollsPerTurn) const;
    long long unlimited() const { return m_unlimited; }
    long long refused() const { return m_refused; }
    // The largest points-lost figure accepted for 3 or 5 rolls.
    double lostHighest(int rollsPerTurn) const;

private:
    struct Mode {
        double lostLimit;
        long long games = 0, hinted = 0;
        long long sumTotals = 0;
        int best = 0;
        std::vector<long long> counts;       // by total, counted games
        std::vector<long long> hintedCounts; // by total, hinted games
        int lowest = 0, highest = 0;
        std::vector<int> first10, last10;    // counted totals; last10 a ring
        std::size_t last10At = 0;
        long long lostGames = 0;
        double lostSum = 0, lostHighest = 0;
        std::vector<double> lostFirst10, lostLast10;
        std::size_t lostLast10At = 0;
        std::array<double, BoxRowCount> sums{};
        std::array<long long, BoxRowCount> zeros{};
        std::vector<LostGroup> groups;
        long long perGroup = 1;
    };
    Mode& mode(int rollsPerTurn) { return m_modes[rollsPerTurn == kwintop::rollsPerTurn(RollMode::Five) ? 1 : 0]; }
    const Mode& mode(int rollsPerTurn) const { return m_modes[rollsPerTurn == kwintop::rollsPerTurn(RollMode::Five) ? 1 : 0]; }
    void addLost(Mode& m, const HistoryRecord& r);

    std::size_t m_maxGroups;
    std::array<Mode, 2> m_modes;
    long long m_unlimited = 0;
    long long m_refused = 0;
};

// The figures of a whole history held in memory.
ModeStats statsFor(const std::vector<HistoryRecord>& history, std::string_view rolls);
// Games played with unlimited rolls, which are only counted.
int unlimitedGames(const std::vector<HistoryRecord>& history);

} // namespace kwintop
