#pragma once

#include "Rules.h"

#include <cstddef>
#include <vector>

namespace kwintop {

// What every state between two turns is worth: the expected points still to
// come with the best play. StrategyTable works the values out, a turn after
// another; TurnSolver reads from here what the states after a turn are
// worth. What a state is: see StrategyTable.
class StateValues {
public:
    static constexpr int FilledCount = 1 << 13; // every set of boxes 0..12
    static constexpr int UpperCap = PartOneThreshold; // stands for "bonus earned"

    // Expected points from the start of a turn (before its first roll) to
    // the end of the game. `upperTotal` is capped at 63 here.
    double expected(int filled, int upperTotal, bool extraOpen) const
    {
        return values(filled, extraOpen)[upperTotal < UpperCap ? upperTotal : UpperCap];
    }
    // All Part I totals 0..UpperCap of one set of filled boxes.
    const double* values(int filled, bool extraOpen) const
    {
        return extraOpen ? &m_open[openIndex(filled) * (UpperCap + 1)]
                         : &m_closed[static_cast<std::size_t>(filled) * (UpperCap + 1)];
    }

protected:
    StateValues();

    // The extra box can only be open with the Kwintop box filled, so its
    // values leave bit 11 out of the index.
    static std::size_t openIndex(int filled) { return static_cast<std::size_t>((filled & 0x7FF) | ((filled >> 12) << 11)); }

    std::vector<double> m_closed; // extra box not open: never opened, or closed again
    std::vector<double> m_open;   // extra box open
};

} // namespace kwintop
