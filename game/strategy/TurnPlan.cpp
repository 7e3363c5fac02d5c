#include "TurnPlan.h"

#include "GameState.h"
#include "StrategyTable.h"

#include <algorithm>

namespace kwintop {

TurnPlan::TurnPlan(const StrategyTable& table)
    : m_table(table)
    , m_sets(table.dice())
    , m_rolls(std::clamp(table.rollsPerTurn(), 1, MaxRolls))
    , m_turn(table.dice(), table.rollsPerTurn())
{
    // Every different set of values a roll can hold on to: the roll itself
    // first, so that of equal choices keeping it all wins, as a box filled
    // at once wins in the hint.
    for (int d = 0; d < DiceSets::RollCount; ++d) {
        auto& subsets = m_subsets[d];
        subsets.push_back(static_cast<std::uint16_t>(d));
        for (std::size_t i = 0; i < subsets.size(); ++i)
            for (std::uint16_t p : m_sets.parents(subsets[i]))
                if (std::find(subsets.begin(), subsets.end(), p) == subsets.end())
                    subsets.push_back(p);
    }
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
        m_held = m_value;
        for (int m = DiceSets::Empty - 1; m >= 0; --m) {
            double v = m_value[m];
            for (std::uint16_t p : m_sets.parents(m))
                v = m_value[p] > v ? m_value[p] : v;
            m_value[m] = v;
        }
        // The hold is the first of the roll's subsets worth the most, and
        // that most is what the roll is now worth.
        for (int d = 0; d < DiceSets::RollCount; ++d) {
            const auto& subsets = m_subsets[d];
            std::size_t i = 0;
            while (i < subsets.size() && !(m_held[subsets[i]] == m_value[d]))
                ++i;
            if (i == subsets.size()) { // only where a value is not a number
                i = 0;
                for (std::size_t j = 1; j < subsets.size(); ++j)
                    if (m_held[subsets[j]] > m_held[subsets[i]])
                        i = j;
            }
            m_hold[r][d] = subsets[i];
        }
    }
}

} // namespace kwintop
