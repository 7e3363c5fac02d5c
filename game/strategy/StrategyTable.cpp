#include "StrategyTable.h"

#include "GameState.h"
#include "TurnSolver.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>

namespace kwintop {

namespace {

constexpr int UpperSets = 64; // every set of filled upper boxes
constexpr int Totals = StrategyTable::UpperCap + 1; // Part I totals 0..UpperCap
constexpr int KwintopBit = 1 << KwintopBox;
// The open extra box's values are settled when a turn gives back the value
// it was fed to within this share of it: about what the turn's own sums
// round by.
constexpr double Settled = 1e-14;
constexpr int MaxSteps = 100;

// Which Part I totals the filled upper boxes can add up to, capped at 63.
std::uint64_t reachableTotals(int upperFilled)
{
    std::uint64_t reach = 1; // nothing filled: 0
    for (int face = 1; face <= 6; ++face) {
        if ((upperFilled & (1 << (face - 1))) == 0)
            continue;
        std::uint64_t next = 0;
        for (int u = 0; u < Totals; ++u)
            if (reach & (std::uint64_t{1} << u))
                for (int n = 0; n <= 5; ++n)
                    next |= std::uint64_t{1} << std::min(u + face * n, StrategyTable::UpperCap);
        reach = next;
    }
    return reach;
}

// For each set of filled upper boxes: the totals worth working out, and for
// every total 0..63 which of them stands in for it (-1: none can).
struct UpperTotals {
    std::array<std::vector<int>, UpperSets> worked;
    std::array<std::array<int, Totals>, UpperSets> slot{};

    UpperTotals()
    {
        for (int um = 0; um < UpperSets; ++um) {
            const std::uint64_t reach = reachableTotals(um);
            auto& list = worked[um];
            for (int u = 0; u < Totals; ++u)
                if (reach & (std::uint64_t{1} << u))
                    list.push_back(StrategyTable::standIn(um, u));
            std::sort(list.begin(), list.end());
            list.erase(std::unique(list.begin(), list.end()), list.end());
            for (int u = 0; u < Totals; ++u) {
                const auto it = std::find(list.begin(), list.end(), StrategyTable::standIn(um, u));
                slot[um][u] = it == list.end() ? -1 : static_cast<int>(it - list.begin());
            }
        }
    }
};

// Copies the worked-out values to every total they stand in for.
void spread(double* values, const std::array<int, Totals>& slot, const std::vector<double>& worked)
{
    for (int u = 0; u < Totals; ++u)
        values[u] = slot[u] < 0 ? std::numeric_limits<double>::quiet_NaN() : worked[slot[u]];
}

} // namespace

StateValues::StateValues()
    : m_closed(static_cast<std::size_t>(FilledCount) * Totals, std::numeric_limits<double>::quiet_NaN())
    , m_open(static_cast<std::size_t>(FilledCount / 2) * Totals, std::numeric_limits<double>::quiet_NaN())
{
}

StrategyTable::StrategyTable(int rollsPerTurn)
    : m_rolls(rollsPerTurn)
{
}

void StrategyTable::copyValues(double* out) const
{
    out = std::copy(m_closed.begin(), m_closed.end(), out);
    std::copy(m_open.begin(), m_open.end(), out);
}

std::unique_ptr<StrategyTable> StrategyTable::fromValues(int rollsPerTurn, std::size_t solvedStates,
                                                         const double* values)
{
    std::unique_ptr<StrategyTable> table(new StrategyTable(rollsPerTurn));
    const auto closed = static_cast<std::ptrdiff_t>(table->m_closed.size());
    std::copy(values, values + closed, table->m_closed.begin());
    std::copy(values + closed, values + static_cast<std::ptrdiff_t>(ValueCount), table->m_open.begin());
    table->m_solved = solvedStates;
    return table;
}

int StrategyTable::standIn(int filled, int upperTotal)
{
    int gain = 0;
    for (int face = 1; face <= 6; ++face)
        if ((filled & (1 << (face - 1))) == 0)
            gain += 5 * face;
    if (gain == 0)
        return 0;
    if (upperTotal >= UpperCap)
        return UpperCap;
    return upperTotal + gain < UpperCap ? 0 : upperTotal;
}

bool StrategyTable::reachable(int filled, int upperTotal)
{
    if (upperTotal < 0 || upperTotal > UpperCap)
        return false;
    return (reachableTotals(filled & (UpperSets - 1)) >> upperTotal) & 1;
}

std::unique_ptr<StrategyTable> StrategyTable::solve(int rollsPerTurn, const std::atomic<bool>* cancel, int within)
{
    std::unique_ptr<StrategyTable> table(new StrategyTable(rollsPerTurn));
    const UpperTotals totals;
    TurnSolver turn(table->m_dice, rollsPerTurn);
    std::vector<double> worked, xs, xBefore, tBefore, partSelf, partOut;
    std::vector<int> active, part;

    // A commit only ever fills more boxes, so with the sets of filled boxes
    // taken from the full card down, every state after a turn is known
    // before the turn is worked out. The one exception is the open extra
    // box, whose five alike leads back to the same state; see below.
    for (int filled = AllFilled; filled >= 0; --filled) {
        if (cancel && cancel->load(std::memory_order_relaxed))
            return nullptr;
        if ((filled & within) != within)
            continue;
        const int um = filled & (UpperSets - 1);
        const std::vector<int>& uppers = totals.worked[um];
        const std::size_t count = uppers.size();
        worked.assign(count, 0.0);

        if (filled != AllFilled) {
            turn.setUp(*table, filled, false, uppers);
            turn.startValues({}, worked);
        }
        spread(&table->m_closed[static_cast<std::size_t>(filled) * Totals], totals.slot[um], worked);
        table->m_solved += count;

        if ((filled & KwintopBit) == 0)
            continue;

        // The extra box open: five alike there leads back to this very
        // state, so its value x appears on both sides: x = T(x), T being the
        // best turn when coming back is worth x. T rises with x, but slower
        // (its slope is the chance of coming back), and it is convex and
        // piecewise linear: the best play changes at a few points only.
        // Starting below the answer, from the value of closing the box at
        // once, each step solves the line through the last two points; that
        // line never overshoots, and once both points lie on the piece that
        // holds the answer it is exact. A total is done when T gives back
        // the value it was fed, but for rounding.
        xs.assign(worked.begin(), worked.end());
        xBefore.assign(count, 0.0);
        tBefore.assign(count, 0.0);
        active.resize(count);
        for (std::size_t k = 0; k < count; ++k)
            active[k] = static_cast<int>(k);
        for (int step = 0; step < MaxSteps && !active.empty(); ++step) {
            const std::size_t n = active.size();
            part.resize(n);
            partSelf.resize(n);
            partOut.resize(n);
            for (std::size_t j = 0; j < n; ++j) {
                part[j] = uppers[active[j]];
                partSelf[j] = xs[active[j]];
            }
            turn.setUp(*table, filled, true, part);
            turn.startValues(partSelf, partOut);
            std::size_t still = 0;
            for (std::size_t j = 0; j < n; ++j) {
                const int k = active[j];
                const double x = xs[k], t = partOut[j];
                if (std::fabs(t - x) <= Settled * std::max(1.0, std::fabs(x))) {
                    xs[k] = t;
                    continue;
                }
                double next = t; // the first step, or when the line says nothing
                if (step > 0 && x != xBefore[k]) {
                    const double slope = (t - tBefore[k]) / (x - xBefore[k]);
                    if (slope >= 0.0 && slope < 1.0)
                        next = (t - slope * x) / (1.0 - slope);
                }
                xBefore[k] = x;
                tBefore[k] = t;
                xs[k] = next;
                active[still++] = k;
            }
            active.resize(still);
        }
        spread(&table->m_open[openIndex(filled) * Totals], totals.slot[um], xs);
        table->m_solved += count;
    }
    return table;
}

} // namespace kwintop
