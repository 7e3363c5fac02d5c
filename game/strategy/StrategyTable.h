#pragma once

#include "DiceSets.h"
#include "StateValues.h"

#include <atomic>
#include <cstddef>
#include <memory>
#include <vector>

namespace kwintop {

// The expected points still to come with the best play, for every state of
// a game between two turns, at one number of rolls per turn.
//
// A state is which of boxes 0..12 are filled (one bit per box), the Part I
// total that still counts towards the bonus (63 stands for "bonus earned")
// and whether the extra box is open. Nothing else a game remembers can
// change what is still to be won: scores already in the boxes are banked.
//
// Values exist for every state a game can reach; a Part I total that no
// set of the filled upper boxes can add up to has none.
class StrategyTable : public StateValues {
public:
    static constexpr int AllFilled = FilledCount - 1;

    // Works the whole table out, or with `within` only the states whose
    // filled boxes include those: all that a position with those boxes
    // filled can lead to. Returns nothing when `cancel` turns true on the
    // way.
    static std::unique_ptr<StrategyTable> solve(int rollsPerTurn, const std::atomic<bool>* cancel = nullptr,
                                                int within = 0);

    int rollsPerTurn() const { return m_rolls; }
    const DiceSets& dice() const { return m_dice; }

    // A Part I total that the filled upper boxes can add up to.
    static bool reachable(int filled, int upperTotal);
    // The Part I total that plays alike with `upperTotal` and carries its
    // value: once the bonus is earned (63), once it is out of reach (0, which
    // is out of reach then too), or once no upper box is left (0), the total
    // no longer changes any choice.
    static int standIn(int filled, int upperTotal);

    // Distinct states worked out (states that play alike count once), and
    // the memory the values take.
    std::size_t solvedStates() const { return m_solved; }
    std::size_t bytes() const { return (m_closed.size() + m_open.size()) * sizeof(double); }

    // Every value of a table, as plain numbers, and the table back from
    // them: for handing a table between processes. Those with the extra box
    // not open come first.
    static constexpr std::size_t ValueCount = static_cast<std::size_t>(FilledCount + FilledCount / 2) * (UpperCap + 1);
    void copyValues(double* out) const;
    static std::unique_ptr<StrategyTable> fromValues(int rollsPerTurn, std::size_t solvedStates, const double* values);

private:
    explicit StrategyTable(int rollsPerTurn);

    int m_rolls;
    DiceSets m_dice;
    std::size_t m_solved = 0;
};

} // namespace kwintop
