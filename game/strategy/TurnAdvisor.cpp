#include "TurnAdvisor.h"

#include "BoxPoints.h"
#include "StrategyTable.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kwintop {

TurnPosition TurnPosition::of(const GameState& state, int totalScore)
{
    TurnPosition p;
    for (int box = 0; box < ScoredBoxCount; ++box)
        if (!state.BoxOpen[box])
            p.filled |= 1 << box;
    p.upperTotal = state.BonusFlag ? StrategyTable::UpperCap
                                   : std::clamp<int>(state.PartOneTotal, 0, StrategyTable::UpperCap);
    p.extraOpen = state.BoxOpen[ExtraBox];
    for (int i = 0; i < DiceCount; ++i) {
        p.dice[i] = state.DieVal[i];
        p.held[i] = state.HoldFlag[i];
    }
    // A turn left at or past its limit by a change of mode still has the
    // one roll that ends it, as long as its rolls have not been ended.
    p.rollsLeft = state.ChooseFlag ? 0 : std::max(1, state.RollsAllowed - state.RollNum);
    p.total = totalScore;
    return p;
}

TurnAdvisor::TurnAdvisor(const StrategyTable& table)
    : m_table(table)
    , m_turn(table.dice(), table.rollsPerTurn())
{
}

void TurnAdvisor::prepare(const TurnPosition& position)
{
    const int upper = std::min(position.upperTotal, static_cast<int>(StrategyTable::UpperCap));
    m_turn.setUp(m_table, position.filled, position.extraOpen, std::span<const int>(&upper, 1));
    m_self = position.extraOpen ? m_table.expected(position.filled, upper, true) : 0.0;
}

namespace {

int rollsLeftIn(const TurnPosition& position, const StrategyTable& table)
{
    return std::clamp(position.rollsLeft, 0, table.rollsPerTurn() - 1);
}

int heldRow(const DiceSets& sets, const TurnPosition& position, const std::array<bool, DiceCount>& hold)
{
    FaceCounts counts{};
    for (int i = 0; i < DiceCount; ++i)
        if (hold[i])
            ++counts[position.dice[i] - 1];
    return sets.rowOf(counts);
}

} // namespace

std::vector<Choice> TurnAdvisor::choices(const TurnPosition& position)
{
    std::vector<Choice> out;
    const DiceSets& sets = m_table.dice();
    const int row = sets.rowOfDice(position.dice);
    if (row < 0)
        return out;
    prepare(position);

    for (int box = 0; box < BoxCount; ++box) {
        if (!m_turn.boxOpen(box))
            continue;
        Choice c;
        c.kind = Choice::Kind::Fill;
        c.box = box;
        c.points = boxPoints(box, sets.counts(row));
        c.expected = position.total + m_turn.commitValue(box, row, m_self);
        out.push_back(c);
    }

    const int rollsLeft = rollsLeftIn(position, m_table);
    if (rollsLeft >= 1) {
        m_turn.holdValues(rollsLeft, m_self);
        // Of the 31 ways to hold fewer than five dice, one per set of values:
        // the one that asks the fewest changes to the holds as they are.
        std::vector<int> wayOf(DiceSets::Count, -1), changesOf(DiceSets::Count, DiceCount + 1);
        for (int way = 0; way < (1 << DiceCount) - 1; ++way) {
            std::array<bool, DiceCount> hold{};
            int changes = 0;
            for (int i = 0; i < DiceCount; ++i) {
                hold[i] = (way >> i) & 1;
                changes += hold[i] != position.held[i];
            }
            const int keep = heldRow(sets, position, hold);
            if (changes < changesOf[keep]) {
                changesOf[keep] = changes;
                wayOf[keep] = way;
            }
        }
        for (int keep = 0; keep < DiceSets::Count; ++keep) {
            if (wayOf[keep] < 0)
                continue;
            Choice c;
            c.kind = Choice::Kind::Roll;
            for (int i = 0; i < DiceCount; ++i)
                c.hold[i] = (wayOf[keep] >> i) & 1;
            c.expected = position.total + m_turn.rowValue(keep);
            out.push_back(c);
        }
    }

    std::stable_sort(out.begin(), out.end(),
                     [](const Choice& a, const Choice& b) { return a.expected > b.expected; });
    return out;
}

double TurnAdvisor::expected(const TurnPosition& position, const Choice& choice)
{
    const DiceSets& sets = m_table.dice();
    const int row = sets.rowOfDice(position.dice);
    constexpr double none = std::numeric_limits<double>::quiet_NaN();
    if (row < 0)
        return none;
    prepare(position);
    if (choice.kind == Choice::Kind::Fill) {
        if (choice.box < 0 || choice.box >= BoxCount || !m_turn.boxOpen(choice.box))
            return none;
        return position.total + m_turn.commitValue(choice.box, row, m_self);
    }
    const int rollsLeft = rollsLeftIn(position, m_table);
    if (rollsLeft < 1)
        return none;
    m_turn.holdValues(rollsLeft, m_self);
    return position.total + m_turn.rowValue(heldRow(sets, position, choice.hold));
}

bool Advice::sameDecision(const Choice& a, const Choice& b, const std::array<int, DiceCount>& dice)
{
    if (a.kind != b.kind)
        return false;
    if (a.kind == Choice::Kind::Fill)
        return a.box == b.box;
    std::array<int, 6> aHeld{}, bHeld{};
    for (int i = 0; i < DiceCount; ++i) {
        aHeld[dice[i] - 1] += a.hold[i];
        bHeld[dice[i] - 1] += b.hold[i];
    }
    // The dice both keep, against the larger of the two holds: a hold that
    // shares at least half of its dice with the other plays for the same
    // thing, with a die or two more or fewer. Nothing held shares nothing.
    int both = 0, aCount = 0, bCount = 0;
    for (int face = 0; face < 6; ++face) {
        both += std::min(aHeld[face], bHeld[face]);
        aCount += aHeld[face];
        bCount += bHeld[face];
    }
    return both > 0 && 2 * both >= std::max(aCount, bCount);
}

Advice Advice::of(const std::vector<Choice>& choices, const std::array<int, DiceCount>& dice)
{
    Advice advice;
    if (choices.empty())
        return advice;
    const Choice& top = choices.front();
    // A hair above the limit, so that 0.01 apart in the printed figures
    // counts as within it.
    constexpr double Slack = 1e-9;
    for (const Choice& c : choices) {
        const double behind = top.expected - c.expected;
        if (behind <= EqualWithin + Slack) {
            advice.best.push_back(c);
            continue;
        }
        if (behind > NextBestWithin + Slack)
            break;
        if (!sameDecision(top, c, dice)) {
            advice.nextBest = c;
            break;
        }
    }
    return advice;
}

} // namespace kwintop
