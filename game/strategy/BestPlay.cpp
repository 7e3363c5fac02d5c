#include "BestPlay.h"

#include "BoxPoints.h"
#include "GameState.h"
#include "StrategyTable.h"
#include "TurnPlan.h"

#include <algorithm>
#include <unordered_map>

namespace kwintop {

namespace {

constexpr int Totals = StrategyTable::UpperCap + 1;
constexpr int KwintopBit = 1 << KwintopBox;
constexpr int MaxRolls = TurnPlan::MaxRolls;

// A state between turns, numbered so that play only ever moves to a higher
// number: more boxes filled, or the same boxes with the extra box closed
// after open.
int key(int filled, bool extraOpen, int upper)
{
    return ((filled * 2) + (extraOpen ? 0 : 1)) * Totals + upper;
}

// SplitMix64: the same dice for the same seed on every machine.
class Dice {
public:
    explicit Dice(std::uint64_t seed)
        : m_state(seed)
    {
    }
    int face()
    {
        std::uint64_t z = (m_state += 0x9E3779B97F4A7C15u);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
        z ^= z >> 31;
        return static_cast<int>((z >> 11) % 6) + 1;
    }

private:
    std::uint64_t m_state;
};

// Where a box filled with a roll leads, and what it brings.
struct Move {
    int filled;
    bool extraOpen;
    int upper;
    int points; // into the box itself
    int bonus;
};

Move moveOf(int filled, bool extraOpen, int upper, int box, const DiceSets& sets, int roll)
{
    const FaceCounts& counts = sets.counts(roll);
    Move m{filled | (box < ScoredBoxCount ? 1 << box : 0), extraOpen, upper, 0, 0};
    m.points = boxPoints(box, counts);
    if (box <= Sixes) {
        const int total = std::min(upper + m.points, static_cast<int>(StrategyTable::UpperCap));
        m.bonus = upper < StrategyTable::UpperCap && total >= StrategyTable::UpperCap ? PartOneBonus : 0;
        m.upper = total;
    } else if (box == KwintopBox) {
        m.extraOpen = m.points != 0;
    } else if (box == ExtraBox) {
        m.extraOpen = false; // anything but five alike closes it with nothing
    }
    m.upper = StrategyTable::standIn(m.filled, m.upper);
    return m;
}

} // namespace

std::unique_ptr<BestPlayFigures> bestPlayFigures(const StrategyTable& table, long games, std::uint64_t seed,
                                                 const std::atomic<bool>* cancel)
{
    auto figures = std::make_unique<BestPlayFigures>();
    figures->rollsPerTurn = table.rollsPerTurn();
    figures->expectedTotal = table.expected(0, 0, false);

    const DiceSets& sets = table.dice();
    const int rolls = std::clamp(table.rollsPerTurn(), 1, MaxRolls);
    TurnPlan plan(table);
    Dice dice(seed);

    std::vector<double> reach(static_cast<std::size_t>(StrategyTable::FilledCount) * 2 * Totals, 0.0);
    reach[key(0, false, 0)] = 1.0;
    // The games still being played, by the state they stand in: their
    // points so far.
    std::unordered_map<int, std::vector<int>> playing;
    if (games > 0)
        playing[key(0, false, 0)].assign(static_cast<std::size_t>(games), 0);
    std::vector<long> endedOn;

    std::array<double, DiceSets::Count> chance{};
    std::array<double, BoxCount + 1> boxMeans{}; // by box number, the bonus last

    for (int filled = 0; filled < StrategyTable::FilledCount; ++filled) {
        if (cancel && cancel->load(std::memory_order_relaxed))
            return nullptr;
        for (bool extraOpen : {true, false}) {
            if (extraOpen && (filled & KwintopBit) == 0)
                continue;
            if (filled == StrategyTable::AllFilled && !extraOpen)
                continue; // the end of the game
            for (int upper = 0; upper < Totals; ++upper) {
                // A stop is looked for often: this runs at the machine's
                // lowest priority, and a busy machine leaves it only crumbs
                // of time in which to see one.
                if (cancel && cancel->load(std::memory_order_relaxed))
                    return nullptr;
                const int here = key(filled, extraOpen, upper);
                const double mass = reach[here];
                const auto found = playing.find(here);
                if (mass == 0 && found == playing.end())
                    continue;
                plan.plan(filled, extraOpen, upper);

                // One turn's chances: every roll equally likely at first,
                // then where each best hold leads.
                std::fill(chance.begin(), chance.end(), 0.0);
                for (int d = 0; d < DiceSets::RollCount; ++d)
                    chance[d] = sets.probability(d);
                for (int r = rolls - 1; r >= 1; --r) {
                    std::array<double, DiceSets::Count> next{};
                    for (int d = 0; d < DiceSets::RollCount; ++d)
                        next[plan.hold(r, d)] += chance[d];
                    for (int s = DiceSets::Count - 1; s >= DiceSets::RollCount; --s) {
                        if (next[s] == 0)
                            continue;
                        for (int face = 1; face <= 6; ++face)
                            next[sets.child(s, face)] += next[s] / 6.0;
                    }
                    chance = next;
                }
                // With the extra box open, five alike there plays the same
                // turn again: it is played 1 / (1 - again) times on average.
                double again = 0;
                if (extraOpen)
                    for (int d = 0; d < DiceSets::RollCount; ++d)
                        if (plan.box(d) == ExtraBox && sets.fiveAlike(d))
                            again += chance[d];
                const double visits = mass / (1.0 - again);
                boxMeans[ExtraBox] += ExtraBoxPoints * again * visits;
                for (int d = 0; d < DiceSets::RollCount; ++d) {
                    const int box = plan.box(d);
                    if (chance[d] == 0 || box < 0 || (box == ExtraBox && sets.fiveAlike(d)))
                        continue;
                    const double out = chance[d] * visits;
                    const Move m = moveOf(filled, extraOpen, upper, box, sets, d);
                    boxMeans[box] += out * m.points;
                    boxMeans[BoxCount] += out * m.bonus;
                    reach[key(m.filled, m.extraOpen, m.upper)] += out;
                }

                if (found == playing.end())
                    continue;
                std::vector<int> scores = std::move(found->second);
                playing.erase(found);
                for (int score : scores) {
                    if (cancel && cancel->load(std::memory_order_relaxed))
                        return nullptr;
                    for (;;) {
                        int d = DiceSets::Empty;
                        while (d >= DiceSets::RollCount)
                            d = sets.child(d, dice.face());
                        for (int r = rolls - 1; r >= 1; --r) {
                            d = plan.hold(r, d);
                            while (d >= DiceSets::RollCount)
                                d = sets.child(d, dice.face());
                        }
                        const int box = plan.box(d);
                        if (box == ExtraBox && sets.fiveAlike(d)) {
                            score += ExtraBoxPoints;
                            continue;
                        }
                        const Move m = moveOf(filled, extraOpen, upper, box, sets, d);
                        score += m.points + m.bonus;
                        if (m.filled == StrategyTable::AllFilled && !m.extraOpen) {
                            if (static_cast<std::size_t>(score) >= endedOn.size())
                                endedOn.resize(static_cast<std::size_t>(score) + 1, 0);
                            ++endedOn[static_cast<std::size_t>(score)];
                        } else {
                            playing[key(m.filled, m.extraOpen, m.upper)].push_back(score);
                        }
                        break;
                    }
                }
            }
        }
    }

    for (int box = 0; box < ScoredBoxCount; ++box)
        figures->boxMeans[box] = boxMeans[box];
    figures->boxMeans[BestPlayFigures::BonusIndex] = boxMeans[BoxCount];
    figures->boxMeans[BestPlayFigures::ExtraIndex] = boxMeans[ExtraBox];
    if (games > 0) {
        figures->totalsSimulated = true;
        figures->simulatedGames = games;
        figures->totalShare.resize(endedOn.size());
        for (std::size_t t = 0; t < endedOn.size(); ++t)
            figures->totalShare[t] = static_cast<double>(endedOn[t]) / static_cast<double>(games);
    }
    return figures;
}

BestPlayFigures bestPlayFigures(const StrategyTable& table)
{
    return *bestPlayFigures(table, BestPlaySimulatedGames, BestPlaySeed);
}

} // namespace kwintop
