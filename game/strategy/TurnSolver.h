#pragma once

#include "DiceSets.h"

#include <array>
#include <span>
#include <vector>

namespace kwintop {

class StateValues;

// The best play within one turn, for a set of filled boxes and several
// Part I totals at once (the totals run side by side in every array, which
// keeps the inner loops long and simple).
//
// The turn is worked backwards from its end. With no roll left, each roll
// of five is worth its best box: the box's points plus what the state after
// it is worth. With r rolls left, holding a set of dice is worth the average
// over the dice still to come of the value with r - 1 rolls left, and a roll
// is worth its best hold. The average over the rest is built one die at a
// time: holding a set is worth the mean of holding it plus one more die of
// each face.
//
// With the extra box open, five alike can go there for 100 points and the
// turn comes back to the very state it started in. That state's value
// (`self`) is an input here; StrategyTable solves for it.
class TurnSolver {
public:
    TurnSolver(const DiceSets& dice, int rollsPerTurn);

    // The boxes a turn in this state can be committed to, and what the
    // states after each are worth, for each Part I total in `uppers`.
    void setUp(const StateValues& table, int filled, bool extraOpen, std::span<const int> uppers);

    // Expected points from the start of the turn for each total, given the
    // state's own values `self` (used only with the extra box open).
    void startValues(std::span<const double> self, std::span<double> out);

    // Within a turn, for a single total (set up with one): after
    // `rollValues(r)` row d (0..251) holds what roll d is worth with r rolls
    // left; after `holdValues(r)` (r >= 1) row k holds what holding set k
    // and rolling the rest is worth with r rolls left.
    void rollValues(int rollsLeft, double self);
    void holdValues(int rollsLeft, double self);
    double rowValue(int row) const { return m_value[static_cast<std::size_t>(row) * m_width]; }
    // What committing roll `row` to `box` is worth: its points and the state
    // after it. Box must be open.
    double commitValue(int box, int row, double self) const;
    // The same for every roll of five at once, `out` 252 long.
    void commitValues(int box, double self, double* out) const;

    bool boxOpen(int box) const { return m_boxOpen[box]; }

private:
    void lastRoll(std::span<const double> self);
    void average();
    void bestHold();

    const DiceSets& m_dice;
    int m_rolls;
    int m_width = 0; // totals side by side, padded to a multiple of 4
    std::array<std::array<std::int16_t, DiceSets::RollCount>, 14> m_points{};

    std::array<bool, 14> m_boxOpen{};
    bool m_extraOpen = false;
    std::vector<int> m_lowerBoxes;   // open boxes scored by their points alone
    std::vector<int> m_upperFaces;   // open upper boxes, by face
    // What the state after a box is worth, per total (m_width each):
    std::array<std::vector<double>, 14> m_after; // lower boxes
    std::array<std::vector<double>, 6> m_upper;  // per face: 6 counts x width, points and bonus included
    std::vector<double> m_kwintopFive, m_kwintopOther; // Kwintop box with five alike / anything else
    std::vector<double> m_extraOther;               // extra box closed with a zero

    std::vector<double> m_value; // DiceSets::Count rows x m_width
    std::vector<double> m_self;  // `self` padded to m_width
    std::vector<double> m_start;
};

} // namespace kwintop
