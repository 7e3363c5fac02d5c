/*
 * Turns a turn's position and two list scores into up to two English sentences of advice, one for
 * each goal. The entry point first has the engine reserve room for the larger need, then settles
 * each goal at once by comparing scores or asks the engine for its chance. The helpers above it
 * only word the answer: they choose which move to name and print chances so that rounding never
 * overstates them. Nothing is kept here between calls; what is worked out stays in the engine
 * passed in.
 */
#include "ChanceHint.h"

#include "Rules.h"
#include "ChanceEngine.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>

namespace kwintop {

namespace {

// One decimal, but never "100.0%" short of certainty nor "0.0%" above
// nothing.
std::string percent(double chance)
{
    constexpr double Certain = 1e-12;
    if (chance >= 1 - Certain)
        return "100%";
    // From 0.0005 up, one decimal rounds to at least 0.1; 0.0004 would print as "0.0%". A chance
    // within the tolerance of zero falls through and does print so.
    if (chance < 0.0005 && chance > Certain)
        return "under 0.1%";
    if (chance > 0.9995)
        return "over 99.9%";
    char text[32];
    std::snprintf(text, sizeof text, "%.1f%%", 100.0 * chance);
    return text;
}

std::string points(int n)
{
    return n == 1 ? "1 more point" : std::to_string(n) + " more points";
}

// "hold 5 5 5", "roll all five dice", "fill Chance with 23 points".
std::string words(const ChanceMove& m)
{
    if (m.kind == ChanceMove::Kind::Box)
        return std::string("fill ") + BoxRules[m.box].caption + " with " + std::to_string(m.points)
            + (m.points == 1 ? " point" : " points");
    std::string held;
    for (int f = 0; f < 6; ++f)
        for (int i = 0; i < m.keep[f]; ++i) {
            if (!held.empty())
                held += ' ';
            held += std::to_string(f + 1);
        }
    return held.empty() ? "roll all five dice" : "hold " + held;
}

// One goal: what it needs, the best chance and best play's.
std::string goal(ChanceEngine& engine, const TurnPosition& position, const char* what, int need, bool* reachable)
{
    const std::string head = std::string(what) + " you need " + points(need) + ".";
    const std::optional<ChanceAnswer> a = engine.inTurn(position, need);
    // Without an answer the goal counts as reachable, or the caller would drop the whole hint.
    if (!a) {
        *reachable = true; // not worked out this early
        return head;
    }
    *reachable = a->best > 0;
    if (!*reachable)
        return head + " That is out of reach.";
    // Of moves with the same chance, best play's.
    const ChanceMove& best = a->scored && a->bestScoreMove.chance >= a->best - 1e-12 ? a->bestScoreMove
                                                                                    : a->moves.front();
    std::string line = head + " Best chance: " + words(best) + ", " + percent(a->best) + ".";
    if (!a->scored)
        return line;
    if (best.sameAs(a->bestScoreMove)) {
        // Takes off the full stop so that the sentence can go on.
        line.pop_back();
        line += ", the best-score move too";
        // Compared as printed: 0.4312 and 0.4309 both read "43.1%", so no second figure is added.
        if (percent(a->bestScore) != percent(a->best))
            line += " (" + percent(a->bestScore) + " if the rest is played for the score)";
        return line + ".";
    }
    return line + " The best-score move (" + words(a->bestScoreMove) + ") gives " + percent(a->bestScore) + ".";
}

} // namespace

std::vector<std::string> ChanceHint::lines(ChanceEngine& engine, const TurnPosition& position, int lowest,
                                           int highest)
{
    std::vector<std::string> out;
    const int total = position.total;
    // Both needs in one pass over the states.
    engine.reserve(std::max(lowest, highest) + 1 - total);
    if (lowest <= 0) {
        out.push_back("The top twenty has a free place: any score enters.");
    } else if (total > lowest) {
        out.push_back("Your score already enters the top twenty.");
    } else {
        bool reachable = false;
        // A tie does not enter, hence the one more: with 250 to beat and 200 so far, 51 are
        // needed.
        const std::string line = goal(engine, position, "To enter the top twenty", lowest + 1 - total, &reachable);
        if (!reachable)
            return {}; // the game can no longer enter the list
        out.push_back(line);
    }
    if (highest <= 0) {
        out.push_back("Any score is a new highest score.");
    } else if (total > highest) {
        out.push_back("Your score is already a new highest score.");
    } else {
        // Unlike above, an unreachable goal keeps its line here, since the first goal may still be
        // open.
        bool reachable = false;
        out.push_back(goal(engine, position, "For a new highest score", highest + 1 - total, &reachable));
    }
    return out;
}

} // namespace kwintop
