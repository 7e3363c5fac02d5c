#include "TurnPlan.h"

#include "GameState.h"
#include "StrategyTable.h"

#include <algorithm>
#include <numeric>

namespace kwintop {

TurnPlan::TurnPlan(const StrategyTable& table)
    : m_table(table)
    , m_sets(table.dice())
    , m_rolls(std::clamp(table.rollsPerTurn(), 1, MaxRolls))
    , m_turn(table.dice(), table.rollsPerTurn())
{
    // Of equal holds, keeping the roll whole comes first, as a box filled
    // at once wins in the hint; then the sets with more dice, and of those
    // the ones that hold fewer ones, then fewer twos, and so on.
    std::array<std::uint16_t, DiceSets::Count> order{};
    std::iota(order.begin(), order.end(), std::uint16_t{0});
    std::sort(order.begin(), order.end(), [this](std::uint16_t x, std::uint16_t y) {
        if (m_sets.size(x) != m_sets.size(y))
            return m_sets.size(x) > m_sets.size(y);
        return m_sets.counts(x) < m_sets.counts(y);
    });
    for (int i = 0; i < DiceSets::Count; ++i)
        m_rank[order[i]] = static_cast<std::uint16_t>(i);
}

void TurnPlan::plan(int filled, bool extraOpen, int upper)
{
    m_turn.setUp(m_table, filled, extraOpen, std::span<const int>(&upper, 1));
    m_self = extraOpen ? m_table.expected(filled, upper, true) : 0.0;
    // Each roll's box, the first of equal ones; what it brings is what the
    // roll is worth with no roll left.
    m_box.fill(-1);
    std::array<double, DiceSets::RollCount> commit;
    for (int box = 0; box < BoxCount; ++box) {
        if (!m_turn.boxOpen(box))
            continue;
        m_turn.commitValues(box, m_self, commit.data());
        for (int d = 0; d < DiceSets::RollCount; ++d) {
            if (m_box[d] < 0 || commit[d] > m_value[d]) {
                m_box[d] = static_cast<std::int8_t>(box);
                m_value[d] = commit[d];
            }
        }
    }

    // Then backwards over the rolls to come, as TurnSolver does: a held set
    // is worth the mean over one more die, a set the best of its subsets.
    constexpr double sixth = 1.0 / 6.0;
    for (int r = 1; r < m_rolls; ++r) {
        for (int m = DiceSets::RollCount; m < DiceSets::Count; ++m)
            m_value[m] = (m_value[m_sets.child(m, 1)] + m_value[m_sets.child(m, 2)] + m_value[m_sets.child(m, 3)]
                          + m_value[m_sets.child(m, 4)] + m_value[m_sets.child(m, 5)] + m_value[m_sets.child(m, 6)])
                * sixth;
        // Smallest sets first, so that a set's parents already hold the
        // best of their own subsets; the best hold of a roll is then its
        // best subset, the first in order of equal ones.
        for (int m = DiceSets::Empty; m >= 0; --m) {
            double v = m_value[m];
            std::uint16_t best = static_cast<std::uint16_t>(m);
            for (std::uint16_t p : m_sets.parents(m)) {
                const double pv = m_value[p];
                const std::uint16_t pb = m_best[p];
                const bool take = pv > v || (pv == v && m_rank[pb] < m_rank[best]);
                v = take ? pv : v;
                best = take ? pb : best;
            }
            m_value[m] = v;
            m_best[m] = best;
        }
        std::copy_n(m_best.begin(), DiceSets::RollCount, m_hold[r].begin());
    }
}

} // namespace kwintop
