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
    for (int d = 0; d < DiceSets::RollCount; ++d) {
        int best = -1;
        double value = 0;
        for (int box = 0; box < BoxCount; ++box) {
            if (!m_turn.boxOpen(box))
                continue;
            const double v = m_turn.commitValue(box, d, m_self);
            if (best < 0 || v > value) {
                best = box;
                value = v;
            }
        }
        m_box[d] = static_cast<std::int8_t>(best);
    }
    m_turn.rollValues(0, m_self);
    for (int r = 1; r < m_rolls; ++r) {
        m_turn.averageRolls();
        for (int s = 0; s < DiceSets::Count; ++s)
            m_held[s] = m_turn.rowValue(s);
        m_turn.takeBestHolds();
        for (int d = 0; d < DiceSets::RollCount; ++d) {
            std::uint16_t best = 0;
            double value = 0;
            bool first = true;
            for (std::uint16_t s : m_subsets[d]) {
                if (first || m_held[s] > value) {
                    best = s;
                    value = m_held[s];
                    first = false;
                }
            }
            m_hold[r][d] = best;
        }
    }
}

} // namespace kwintop
