#pragma once

#include "DiceSets.h"
#include "TurnSolver.h"

#include <array>
#include <cstdint>

namespace kwintop {

class StrategyTable;

// The best play of one turn in one state between turns: the hold for each
// roll with r rolls still to come, and the box for each roll with none.
// Holding all five dice stands for stopping: the box then comes with the
// last roll left.
class TurnPlan {
public:
    static constexpr int MaxRolls = 5;

    explicit TurnPlan(const StrategyTable& table);

    void plan(int filled, bool extraOpen, int upper);

    int box(int roll) const { return m_box[roll]; }
    int hold(int rollsLeft, int roll) const { return m_hold[rollsLeft][roll]; }
    int rolls() const { return m_rolls; }

private:
    const StrategyTable& m_table;
    const DiceSets& m_sets;
    int m_rolls;
    TurnSolver m_turn;
    double m_self = 0;
    // Of equal holds the one kept is the first in this order: more dice
    // first, then fewer of the low faces.
    std::array<std::uint16_t, DiceSets::Count> m_rank{};
    std::array<double, DiceSets::Count> m_value{};
    std::array<std::uint16_t, DiceSets::Count> m_best{}; // each set's best subset
    std::array<std::int8_t, DiceSets::RollCount> m_box{};
    std::array<std::array<std::uint16_t, DiceSets::RollCount>, MaxRolls> m_hold{};
};

} // namespace kwintop
