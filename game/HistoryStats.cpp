/*
 * Condenses a history into the figures of one roll mode. A single pass picks the matching games
 * and gathers totals, per-row sums and zero counts; means, median and moving average are then
 * worked out from those. The input order is kept, because the last-ten mean and the moving average
 * depend on it.
 */
#include "HistoryStats.h"

#include <algorithm>
#include <numeric>
#include <string>

namespace kwintop {

namespace {

constexpr std::size_t AverageWindow = PointsLostAverageGames;
constexpr std::size_t RecentGames = 10;

double meanOf(std::vector<int>::const_iterator first, std::vector<int>::const_iterator last)
{
    const auto n = std::distance(first, last);
    return n == 0 ? 0.0 : std::accumulate(first, last, 0.0) / static_cast<double>(n);
}

} // namespace

ModeStats statsFor(const std::vector<HistoryRecord>& history, std::string_view rolls)
{
    ModeStats s;
    std::array<double, BoxRowCount> sums{};
    std::array<int, BoxRowCount> zeros{};
    for (const HistoryRecord& r : history) {
        if (r.rolls != rolls)
            continue;
        ++s.games;
        s.totals.push_back(r.total);
        std::array<int, BoxRowCount> figures{};
        std::copy(r.boxes.begin(), r.boxes.end(), figures.begin());
        figures[BonusRow] = r.bonus;
        figures[ExtraRow] = r.extra;
        for (std::size_t i = 0; i < figures.size(); ++i) {
            sums[i] += figures[i];
            zeros[i] += figures[i] == 0 ? 1 : 0;
        }
        // Games without the figure are skipped, so an index into pointsLost need not match the
        // same index in totals.
        if (r.pointsLost)
            s.pointsLost.push_back(*r.pointsLost);
    }
    // The code below needs at least one total: the maximum is dereferenced and the median indexes
    // the sorted list.
    if (s.games == 0)
        return s;

    const double n = s.games;
    s.mean = meanOf(s.totals.begin(), s.totals.end());
    s.best = *std::max_element(s.totals.begin(), s.totals.end());
    const std::size_t recent = std::min(RecentGames, s.totals.size());
    s.meanLast10 = meanOf(s.totals.end() - static_cast<std::ptrdiff_t>(recent), s.totals.end());

    std::vector<int> sorted = s.totals;
    std::sort(sorted.begin(), sorted.end());
    const std::size_t mid = sorted.size() / 2;
    // Totals 180, 200, 210 and 250 give mid 2 and a median of (200 + 210) / 2.0 = 205.
    s.median = sorted.size() % 2 == 1 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2.0;

    for (std::size_t i = 0; i < sums.size(); ++i) {
        s.boxMean[i] = sums[i] / n;
        s.zeroShare[i] = zeros[i] / n;
    }

    double windowSum = 0;
    for (std::size_t i = 0; i < s.pointsLost.size(); ++i) {
        windowSum += s.pointsLost[i];
        // At i = 10 game 10 has just been added and game 0 leaves, so the sum covers games 1 to
        // 10.
        if (i >= AverageWindow)
            windowSum -= s.pointsLost[i - AverageWindow];
        s.pointsLostAverage.push_back(windowSum / static_cast<double>(std::min(i + 1, AverageWindow)));
    }
    return s;
}

int unlimitedGames(const std::vector<HistoryRecord>& history)
{
    return static_cast<int>(
        std::count_if(history.begin(), history.end(), [](const HistoryRecord& r) { return r.rolls == form(RollMode::Unlimited).history; }));
}

} // namespace kwintop
