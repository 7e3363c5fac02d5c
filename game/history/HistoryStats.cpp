/*
 * Gathers a player's figures from a history without keeping the games. Each game goes through
 * add(), which checks it, files it under its roll mode and updates running sums, counts by total
 * and the points-lost groups; stats() then derives means, median and shares from those. Games must
 * come oldest first, since the first and last ten and the group numbering follow the order of the
 * calls. Hinted games reach the counts, the range and the groups, but not the sums behind the
 * means.
 */
#include "HistoryStats.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <string>

namespace kwintop {

namespace {

constexpr std::size_t RecentGames = 10;

// Until best play's mean says better, no game can lose more than a game's
// total can be.
constexpr double LooseLostLimit = MaxGameTotal;

// Starting from 0.0 makes the sum a double for int values too.
template<typename T>
double meanOf(const std::vector<T>& values)
{
    return values.empty() ? 0.0 : std::accumulate(values.begin(), values.end(), 0.0) / double(values.size());
}

// Keeps the first ten values and, in a ring, the last ten.
template<typename T>
void remember(std::vector<T>& first, std::vector<T>& last, std::size_t& at, T value)
{
    // The first ten values go into both lists, so with ten games or fewer the two means agree.
    if (first.size() < RecentGames)
        first.push_back(value);
    if (last.size() < RecentGames) {
        last.push_back(value);
    } else {
        // A full ring has its oldest value at `at`: after twelve values it holds 11, 12, 3 to 10
        // and `at` is 2. The order is lost, which a mean does not mind.
        last[at] = value;
        at = (at + 1) % RecentGames;
    }
}

// The value of rank k (from 0) among the totals counted in `counts`.
int ranked(const std::vector<long long>& counts, long long k)
{
    // With two games on total 1 and one on total 2, ranks 0 and 1 give 1, and rank 2 gives 2.
    long long seen = 0;
    for (std::size_t t = 0; t < counts.size(); ++t) {
        seen += counts[t];
        if (seen > k)
            return static_cast<int>(t);
    }
    return 0;
}

} // namespace

std::vector<std::optional<double>> runningAverage(const std::vector<LostGroup>& groups)
{
    std::vector<std::optional<double>> average(groups.size());
    double sum = 0;
    long long n = 0;
    for (std::size_t i = 0; i < groups.size(); ++i) {
        sum += groups[i].sum;
        n += groups[i].withFigure;
        // At i = 10 group 0 drops out, leaving groups 1 to 10. Sums and counts slide together, so
        // a group with more figures weighs more.
        if (i >= PointsLostAverageGames) {
            sum -= groups[i - PointsLostAverageGames].sum;
            n -= groups[i - PointsLostAverageGames].withFigure;
        }
        if (n > 0)
            average[i] = sum / double(n);
    }
    return average;
}

HistoryTally::HistoryTally(int maxGroups)
    : m_maxGroups(static_cast<std::size_t>(std::max(1, maxGroups)))
{
    for (Mode& m : m_modes)
        m.lostLimit = LooseLostLimit;
}

void HistoryTally::setLostLimit(int rollsPerTurn, double limit)
{
    // A limit that is not finite or is negative is ignored, and the one before it stays.
    if (std::isfinite(limit) && limit >= 0)
        mode(rollsPerTurn).lostLimit = limit;
}

double HistoryTally::lostHighest(int rollsPerTurn) const
{
    return mode(rollsPerTurn).lostHighest;
}

bool HistoryTally::add(const HistoryRecord& r)
{
    const std::optional<RollMode> kind = rollModeOfHistory(r.rolls);
    // Only counted: its figures are not checked, and no tally by mode takes it.
    if (kind == RollMode::Unlimited) {
        ++m_unlimited;
        return true;
    }
    if (!kind) {
        ++m_refused;
        return false;
    }
    // The checks come before anything is changed, so a refused game leaves no trace but the
    // refused count. They also keep r.total within the count arrays it indexes below.
    Mode& m = mode(rollsPerTurn(*kind));
    // Whatever the line says, nothing beyond what a game can hold is
    // counted: a figure out of range marks the line as damaged.
    bool fits = r.total >= 0 && r.total <= MaxGameTotal && (r.bonus == 0 || r.bonus == PartOneBonus)
        && r.extra >= 0 && r.extra <= MaxGameTotal;
    for (int box = 0; box < ScoredBoxCount; ++box)
        fits = fits && r.boxes[box] >= 0 && r.boxes[box] <= boxMost(box);
    if (r.pointsLost)
        fits = fits && std::isfinite(*r.pointsLost) && *r.pointsLost >= 0 && *r.pointsLost <= m.lostLimit;
    if (!fits) {
        ++m_refused;
        return false;
    }

    // The arrays are made at the mode's first accepted game, whose total also starts the range; a
    // lowest left at 0 would never rise.
    if (m.counts.empty()) {
        m.counts.assign(MaxGameTotal + 1, 0);
        m.hintedCounts.assign(MaxGameTotal + 1, 0);
        m.lowest = m.highest = r.total;
    }
    ++m.games;
    m.lowest = std::min(m.lowest, r.total);
    m.highest = std::max(m.highest, r.total);
    // Needs m.games already raised: a new group takes it as the number of its first game.
    addLost(m, r);
    if (r.pointsLost)
        m.lostHighest = std::max(m.lostHighest, *r.pointsLost);
    if (r.hinted) {
        ++m.hinted;
        ++m.hintedCounts[r.total];
        return true;
    }

    ++m.counts[r.total];
    m.sumTotals += r.total;
    m.best = std::max(m.best, r.total);
    remember(m.first10, m.last10, m.last10At, r.total);
    // The boxes fill the first rows, and the bonus and the extra box go to rows of their own.
    std::array<int, BoxRowCount> figures{};
    std::copy(r.boxes.begin(), r.boxes.end(), figures.begin());
    figures[BonusRow] = r.bonus;
    figures[ExtraRow] = r.extra;
    for (std::size_t i = 0; i < figures.size(); ++i) {
        m.sums[i] += figures[i];
        m.zeros[i] += figures[i] == 0 ? 1 : 0;
    }
    if (r.pointsLost) {
        ++m.lostGames;
        m.lostSum += *r.pointsLost;
        remember(m.lostFirst10, m.lostLast10, m.lostLast10At, *r.pointsLost);
    }
    return true;
}

void HistoryTally::addLost(Mode& m, const HistoryRecord& r)
{
    if (m.groups.empty() || m.groups.back().games == m.perGroup) {
        // With m_maxGroups 2, the fifth game finds four groups of one; they become two groups of
        // two, and the game opens a third that will also take two.
        if (m.groups.size() == 2 * m_maxGroups) {
            // Every group is full: pairs become one, and each group from now
            // on takes twice as many games.
            for (std::size_t i = 0; i < m_maxGroups; ++i) {
                // The earlier group of the pair is the one kept, so firstGame stays right. Writing
                // to i never overtakes reading at 2 * i.
                LostGroup& a = m.groups[2 * i];
                const LostGroup& b = m.groups[2 * i + 1];
                a.games += b.games;
                a.sum += b.sum;
                a.withFigure += b.withFigure;
                a.hintedSum += b.hintedSum;
                a.hintedWithFigure += b.hintedWithFigure;
                m.groups[i] = a;
            }
            m.groups.resize(m_maxGroups);
            m.perGroup *= 2;
        }
        LostGroup g;
        g.firstGame = m.games;
        m.groups.push_back(g);
    }
    LostGroup& g = m.groups.back();
    ++g.games;
    // The game still fills a place in its group, so groups follow the number of games, not of
    // figures.
    if (!r.pointsLost)
        return;
    if (r.hinted) {
        g.hintedSum += *r.pointsLost;
        ++g.hintedWithFigure;
    } else {
        g.sum += *r.pointsLost;
        ++g.withFigure;
    }
}

ModeStats HistoryTally::stats(int rollsPerTurn) const
{
    const Mode& m = mode(rollsPerTurn);
    ModeStats s;
    s.games = m.games;
    s.hinted = m.hinted;
    s.counted = m.games - m.hinted;
    s.lost = m.groups;
    s.gamesPerGroup = m.perGroup;
    s.lostHighest = m.lostHighest;
    if (m.games == 0)
        return s;
    s.lowest = m.lowest;
    s.highest = m.highest;
    // Index 0 stands for the lowest total; the range spans hinted games too, so both lists have
    // the same length and line up.
    s.totalCount.assign(m.counts.begin() + m.lowest, m.counts.begin() + m.highest + 1);
    s.hintedTotalCount.assign(m.hintedCounts.begin() + m.lowest, m.hintedCounts.begin() + m.highest + 1);
    // With hinted games only, the means stay 0 and nothing is divided by zero.
    if (s.counted == 0)
        return s;

    const double n = double(s.counted);
    s.mean = double(m.sumTotals) / n;
    s.best = m.best;
    // Five games take rank 2 twice; four take ranks 1 and 2 and average them.
    s.median = (ranked(m.counts, (s.counted - 1) / 2) + ranked(m.counts, s.counted / 2)) / 2.0;
    s.meanFirst10 = meanOf(m.first10);
    s.meanLast10 = meanOf(m.last10);
    for (std::size_t i = 0; i < m.sums.size(); ++i) {
        s.boxMean[i] = m.sums[i] / n;
        s.zeroShare[i] = double(m.zeros[i]) / n;
    }
    s.lostGames = m.lostGames;
    if (m.lostGames > 0) {
        s.lostMean = m.lostSum / double(m.lostGames);
        s.lostFirst10 = meanOf(m.lostFirst10);
        s.lostLast10 = meanOf(m.lostLast10);
    }
    return s;
}

// Any text other than that of five rolls gives the three-roll figures.
ModeStats statsFor(const std::vector<HistoryRecord>& history, std::string_view rolls)
{
    HistoryTally tally;
    for (const HistoryRecord& r : history)
        tally.add(r);
    return tally.stats(rollModeOfHistory(rolls) == RollMode::Five ? rollsPerTurn(RollMode::Five)
                                                                  : rollsPerTurn(RollMode::Three));
}

int unlimitedGames(const std::vector<HistoryRecord>& history)
{
    return static_cast<int>(
        std::count_if(history.begin(), history.end(), [](const HistoryRecord& r) { return rollModeOfHistory(r.rolls) == RollMode::Unlimited; }));
}

} // namespace kwintop
