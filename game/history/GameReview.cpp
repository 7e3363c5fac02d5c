/*
 * Prices the choices of a game against best play and keeps the dearest ones. A first pass over the
 * decisions fetches the tables and gives up when one is missing, so no half-priced review comes
 * out. A second pass rebuilds each position, asks an advisor what the choice made and the best one
 * are expected to score, and adds up the differences.
 */
#include "GameReview.h"

#include "BoxPoints.h"
#include "StrategyTable.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace kwintop {

namespace {

// Below this a choice is as good as the best: the two differ by rounding.
constexpr double Negligible = 1e-9;
constexpr int Costliest = 2;
constexpr int ThreeRolls = rollsPerTurn(RollMode::Three);
constexpr int FiveRolls = rollsPerTurn(RollMode::Five);

} // namespace

GameReview GameReview::of(const std::vector<Decision>& decisions, const Tables& tables)
{
    // Until both tables have been looked for, ready stays false, so a caller can tell "try again
    // later" from a game that cost nothing.
    GameReview review;
    const StrategyTable* three = nullptr;
    const StrategyTable* five = nullptr;
    for (const Decision& d : decisions) {
        if (d.before.RollsAllowed == ThreeRolls && !three && !(three = tables(ThreeRolls)))
            return review;
        if (d.before.RollsAllowed == FiveRolls && !five && !(five = tables(FiveRolls)))
            return review;
    }
    review.ready = true;

    std::unique_ptr<TurnAdvisor> advisors[2];
    std::vector<ReviewedChoice> all;
    for (const Decision& d : decisions) {
        const StrategyTable* table = d.before.RollsAllowed == ThreeRolls ? three
            : d.before.RollsAllowed == FiveRolls                 ? five
                                                                 : nullptr;
        if (!table) {
            ++review.unreviewed;
            continue;
        }
        // Index 1 is the five-roll advisor, 0 the three-roll one; each is built at its first use
        // and serves the rest of the game.
        auto& advisor = advisors[table == five];
        if (!advisor)
            advisor = std::make_unique<TurnAdvisor>(*table);

        const TurnPosition position = TurnPosition::of(d.before, d.totalBefore);
        ReviewedChoice r;
        r.turn = d.turn;
        r.rollNum = d.before.RollNum;
        r.dice = position.dice;
        if (d.kind == Decision::Kind::Commit) {
            r.made.kind = Choice::Kind::Fill;
            r.made.box = d.box;
            r.made.points = boxPoints(d.box, table->dice().counts(table->dice().rowOfDice(position.dice)));
        } else {
            r.made.kind = Choice::Kind::Roll;
            r.made.hold = position.held;
        }
        r.made.expected = advisor->expected(position, r.made);
        const std::vector<Choice> choices = advisor->choices(position);
        // Such a choice is counted neither as reviewed nor as unreviewed.
        if (choices.empty() || std::isnan(r.made.expected)) // no dice, or a choice the rules refuse
            continue;
        r.best = choices.front();
        // Best 250.5 against 248.0 made costs 2.5; rounding that puts the choice made above the
        // best costs 0, not less.
        r.cost = std::max(0.0, r.best.expected - r.made.expected);
        if (r.cost < Negligible)
            r.cost = 0;
        ++review.reviewed;
        review.totalCost += r.cost;
        if (r.cost > 0)
            all.push_back(r);
    }
    // Stable, so choices of equal cost stay in the order they were played.
    std::stable_sort(all.begin(), all.end(), [](const ReviewedChoice& a, const ReviewedChoice& b) {
        return a.cost > b.cost;
    });
    if (all.size() > Costliest)
        all.resize(Costliest);
    review.costliest = std::move(all);
    return review;
}

} // namespace kwintop
