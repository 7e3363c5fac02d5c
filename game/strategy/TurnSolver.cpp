#include "TurnSolver.h"

#include "BoxPoints.h"
#include "GameState.h"
#include "StateValues.h"

#include <algorithm>
#include <limits>

namespace kwintop {

namespace {

// Loses to any finite commit value, so the first open box replaces it.
constexpr double Nothing = -std::numeric_limits<double>::infinity();

// The next multiple of four: 5 gives 8, while 4 stays 4.
int roundUp4(int n)
{
    return (n + 3) & ~3;
}

} // namespace

// Box points depend on the dice alone, so they are worked out once here and serve every later
// set-up.
TurnSolver::TurnSolver(const DiceSets& dice, int rollsPerTurn)
    : m_dice(dice)
    , m_rolls(rollsPerTurn)
{
    for (int box = 0; box < BoxCount; ++box)
        for (int row = 0; row < DiceSets::RollCount; ++row)
            m_points[box][row] = static_cast<std::int16_t>(boxPoints(box, dice.counts(row)));
}

void TurnSolver::setUp(const StateValues& table, int filled, bool extraOpen, std::span<const int> uppers)
{
    const int count = static_cast<int>(uppers.size());
    // Several totals run four abreast, the padding repeating the last one;
    // a single one, as within a game, runs alone.
    m_width = count == 1 ? 1 : roundUp4(count);
    // Six totals give a width of 8, with lanes 6 and 7 both reading uppers[5].
    auto upperAt = [&](int k) { return uppers[std::min(k, count - 1)]; };

    m_extraOpen = extraOpen;
    for (int box = 0; box < ScoredBoxCount; ++box)
        m_boxOpen[box] = (filled & (1 << box)) == 0;
    m_boxOpen[ExtraBox] = extraOpen;

    m_lowerBoxes.clear();
    m_upperFaces.clear();
    // The Kwintop box is kept apart because five alike and other rolls lead to different states
    // from it.
    for (int box = ThreeOfAKind; box <= ChanceBox; ++box) {
        if (!m_boxOpen[box] || box == KwintopBox)
            continue;
        m_lowerBoxes.push_back(box);
        const double* after = table.values(filled | (1 << box), extraOpen);
        auto& a = m_after[box];
        a.resize(m_width);
        for (int k = 0; k < m_width; ++k)
            a[k] = after[upperAt(k)];
    }
    for (int face = 1; face <= 6; ++face) {
        const int box = face - 1;
        if (!m_boxOpen[box])
            continue;
        m_upperFaces.push_back(face);
        const double* after = table.values(filled | (1 << box), extraOpen);
        auto& a = m_upper[box];
        a.resize(6 * m_width);
        // One row of lanes for each count n of the face, starting at n * m_width; lastRoll and
        // commitValue index it the same way.
        for (int n = 0; n <= 5; ++n) {
            for (int k = 0; k < m_width; ++k) {
                const int before = upperAt(k);
                const int points = face * n;
                const int total = std::min(before + points, StateValues::UpperCap);
                // The bonus is paid only on the step that reaches 63. From 60, three fours make
                // 72: 12 points plus the bonus, and the next state is read at 63. From 63 it is
                // not paid again.
                const int bonus = before < StateValues::UpperCap && before + points >= StateValues::UpperCap
                    ? PartOneBonus
                    : 0;
                a[n * m_width + k] = points + bonus + after[total];
            }
        }
    }
    if (m_boxOpen[KwintopBox]) {
        // Fifty opens the extra box; a zero leaves it shut for good.
        const double* opened = table.values(filled | (1 << KwintopBox), true);
        const double* shut = table.values(filled | (1 << KwintopBox), false);
        m_kwintopFive.resize(m_width);
        m_kwintopOther.resize(m_width);
        for (int k = 0; k < m_width; ++k) {
            m_kwintopFive[k] = KwintopPoints + opened[upperAt(k)];
            m_kwintopOther[k] = shut[upperAt(k)];
        }
    }
    // Five alike leads back to this same state, so its value is not read here but comes in later
    // as self.
    if (extraOpen) {
        // Anything but five alike scores nothing there and closes it.
        const double* shut = table.values(filled, false);
        m_extraOther.resize(m_width);
        for (int k = 0; k < m_width; ++k)
            m_extraOther[k] = shut[upperAt(k)];
    }

    m_value.resize(static_cast<std::size_t>(DiceSets::Count) * m_width);
    m_self.resize(m_width);
}

// The inner loops run over the totals side by side. Each loads what it
// needs first and then picks with a plain comparison, a form the compiler
// turns into vector instructions without branches.
namespace {

// Keeps the larger value in each lane; a NaN compares false and so never replaces what is there.
inline void takeBest(double* row, const double* a, int w)
{
    for (int k = 0; k < w; ++k) {
        const double r = row[k], v = a[k];
        row[k] = v > r ? v : r;
    }
}

inline void meanOfSix(double* out, const double* const* c, int w)
{
    constexpr double sixth = 1.0 / 6.0;
    const double* c0 = c[0];
    const double* c1 = c[1];
    const double* c2 = c[2];
    const double* c3 = c[3];
    const double* c4 = c[4];
    const double* c5 = c[5];
    for (int k = 0; k < w; ++k)
        out[k] = (c0[k] + c1[k] + c2[k] + c3[k] + c4[k] + c5[k]) * sixth;
}

} // namespace

void TurnSolver::lastRoll(std::span<const double> self)
{
    const int w = m_width;
    // A short self repeats its last value over the remaining lanes, and an empty one counts as 0.
    for (int k = 0; k < w; ++k)
        m_self[k] = self.empty() ? 0.0 : self[std::min<std::size_t>(k, self.size() - 1)];

    for (int d = 0; d < DiceSets::RollCount; ++d) {
        double* row = &m_value[static_cast<std::size_t>(d) * w];
        std::fill(row, row + w, Nothing);
        for (int box : m_lowerBoxes) {
            const double points = m_points[box][d];
            const double* a = m_after[box].data();
            for (int k = 0; k < w; ++k) {
                const double r = row[k], v = points + a[k];
                row[k] = v > r ? v : r;
            }
        }
        const FaceCounts& counts = m_dice.counts(d);
        for (int face : m_upperFaces)
            takeBest(row, &m_upper[face - 1][counts[face - 1] * w], w);
        const bool five = m_dice.fiveAlike(d);
        if (m_boxOpen[KwintopBox])
            takeBest(row, five ? m_kwintopFive.data() : m_kwintopOther.data(), w);

        if (!m_extraOpen)
            continue;
        if (!five) {
            takeBest(row, m_extraOther.data(), w);
            continue;
        }
        for (int k = 0; k < w; ++k) {
            const double r = row[k], v = ExtraBoxPoints + m_self[k];
            row[k] = v > r ? v : r;
        }
    }
}

void TurnSolver::average()
{
    const int w = m_width;
    // These rows are the sets of fewer than five dice, larger sets first, so the six children of a
    // set are ready before it: four held dice average six full rolls, three average six sets of
    // four.
    for (int m = DiceSets::RollCount; m < DiceSets::Count; ++m) {
        const double* c[6];
        for (int f = 0; f < 6; ++f)
            c[f] = &m_value[static_cast<std::size_t>(m_dice.child(m, f + 1)) * w];
        meanOfSix(&m_value[static_cast<std::size_t>(m) * w], c, w);
    }
}

void TurnSolver::bestHold()
{
    // Smallest sets first, so that a set's parents already hold the best of
    // their own subsets.
    const int w = m_width;
    // A row starts from its own value, which for a full roll means keeping all five dice. The
    // empty set has no smaller set to choose, so the loop starts just before it.
    for (int m = DiceSets::Empty - 1; m >= 0; --m) {
        const std::size_t at = static_cast<std::size_t>(m) * w;
        for (std::uint16_t p : m_dice.parents(m))
            takeBest(&m_value[at], &m_value[static_cast<std::size_t>(p) * w], w);
    }
}

void TurnSolver::startValues(std::span<const double> self, std::span<double> out)
{
    const int w = m_width;
    lastRoll(self);
    // The first roll of a turn is automatic, so the turn has one roll less
    // to choose holds for.
    for (int r = 1; r < m_rolls; ++r) {
        // With three rolls a turn this pair runs twice. The averages must come first, as the holds
        // are chosen from them.
        average();
        bestHold();
    }
    m_start.assign(w, 0.0);
    for (int d = 0; d < DiceSets::RollCount; ++d) {
        const double p = m_dice.probability(d);
        const double* row = &m_value[static_cast<std::size_t>(d) * w];
        for (int k = 0; k < w; ++k)
            m_start[k] += p * row[k];
    }
    // Only as many lanes as the caller asked for are copied, which drops the padding; out must not
    // be longer than the width.
    std::copy_n(m_start.begin(), out.size(), out.begin());
}

// With no rolls left only the commits count. Afterwards the rows of smaller sets hold the best of
// their subsets, not their own worth as a hold.
void TurnSolver::rollValues(int rollsLeft, double self)
{
    lastRoll(std::span<const double>(&self, 1));
    for (int r = 1; r <= rollsLeft; ++r) {
        average();
        bestHold();
    }
}

// Ends on an average without choosing, so each smaller set keeps its own worth as a hold. Full
// rolls stay at their value with one roll fewer, which is what holding all five brings. Needs at
// least one roll left.
void TurnSolver::holdValues(int rollsLeft, double self)
{
    rollValues(rollsLeft - 1, self);
    average();
}

// Reads the first lane only, so it suits a set-up with a single total. The box must be open, since
// setUp does not refresh the arrays of closed ones.
double TurnSolver::commitValue(int box, int row, double self) const
{
    const bool five = m_dice.fiveAlike(row);
    switch (box) {
    case KwintopBox: return five ? m_kwintopFive[0] : m_kwintopOther[0];
    case ExtraBox: return five ? ExtraBoxPoints + self : m_extraOther[0];
    default:
        if (box <= Sixes)
            return m_upper[box][m_dice.counts(row)[box] * m_width];
        return m_points[box][row] + m_after[box][0];
    }
}

void TurnSolver::commitValues(int box, double self, double* out) const
{
    for (int row = 0; row < DiceSets::RollCount; ++row)
        out[row] = commitValue(box, row, self);
}

} // namespace kwintop
