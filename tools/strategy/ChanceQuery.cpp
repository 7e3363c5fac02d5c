/*
 * Answers one command-line question about the chance of scoring enough points from a given
 * position. The arguments are first read into plain locals, then checked against each other,
 * because one option can rule out another whatever their order. Next a table for the position is
 * solved and handed to the engine, which is asked either about the time before a turn or about
 * dice already rolled. Helpers report bad input by throwing, and the catch at the end turns that
 * into one line and the result 2. Nothing reaches the output stream before the last check has
 * passed.
 */
#include "ChanceQuery.h"

#include "Rules.h"
#include "ChanceEngine.h"
#include "GameState.h"
#include "StrategyTable.h"
#include "TurnAdvisor.h"

#include <cerrno>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace kwintop {

namespace {

// One of these anywhere selects the chance query. --rolls is absent because the table run in main
// takes it too, so it decides nothing by itself.
const char* const ChanceOptions[] = {"--need", "--open", "--upper", "--xtra", "--roll", "--dice"};

// Carries the message from any depth of the parsing to the single catch in chanceQuery.
struct Failure {
    std::string text;
};

// The bounds are inclusive, and callers pick them small enough that the cast of the result to int
// loses nothing.
long long integer(const std::string& option, const char* text, long long lo, long long hi)
{
    char* end = nullptr;
    // strtoll sets errno on overflow but does not clear it on success, so an old error would
    // otherwise reject a good number.
    errno = 0;
    const long long v = std::strtoll(text, &end, 10);
    // end == text means no digits were found, and a character left at end means trailing text, as
    // in "3x".
    if (errno != 0 || end == text || *end != '\0' || v < lo || v > hi)
        throw Failure{option + " wants a whole number from " + std::to_string(lo) + " to " + std::to_string(hi)
                      + ", not '" + text + "'"};
    return v;
}

std::string trimmed(const std::string& s)
{
    // A string of blanks has no first character to keep; without this case the length below would
    // be computed from npos.
    const auto first = s.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

// The filled boxes from the open ones' captions.
int filledFrom(const std::string& list)
{
    // Bit b stands for box b. An empty list leaves this 0, so every box comes back filled, which
    // is a valid position when the extra box is open.
    int open = 0;
    std::stringstream in(list);
    std::string name;
    while (std::getline(in, name, ',')) {
        // Blanks around commas are dropped but those inside stay, so "Ones, Full House" gives
        // "Ones" and "Full House". The caption must then match exactly, capitals included.
        name = trimmed(name);
        int box = -1;
        for (int b = 0; b < ScoredBoxCount; ++b)
            if (name == BoxRules[b].caption)
                box = b;
        if (box < 0)
            throw Failure{"--open: no box is called '" + name + "' (the boxes are Ones ... Chance, Kwintop)"};
        if (open & (1 << box))
            throw Failure{"--open: '" + name + "' is named twice"};
        open |= 1 << box;
    }
    // The mask keeps the complement within the box bits, so the result is never negative and
    // cannot be mistaken for the -1 of a missing --open.
    return StrategyTable::AllFilled & ~open;
}

// Whether the filled upper boxes can add up to this Part I total.
bool upperReachable(int filled, int total)
{
    // reach[u] tells whether the faces handled so far can add up to u. With no box filled only 0
    // is possible.
    std::vector<bool> reach(1, true);
    for (int face = 1; face <= 6; ++face) {
        if ((filled & (1 << (face - 1))) == 0)
            continue;
        // A filled box adds zero to five times its face. With only Twos filled the size goes from
        // 1 to 11 and just the even totals to 10 are marked, so 7 is refused.
        std::vector<bool> next(reach.size() + 5 * face, false);
        for (std::size_t u = 0; u < reach.size(); ++u)
            if (reach[u])
                for (int n = 0; n <= DiceCount; ++n)
                    next[u + face * n] = true;
        reach = next;
    }
    return total >= 0 && static_cast<std::size_t>(total) < reach.size() && reach[total];
}

// keep counts dice by face, so two threes and two fives read "keep 3 3 5 5".
std::string moveText(const ChanceMove& m)
{
    if (m.kind == ChanceMove::Kind::Box)
        return std::string("box ") + BoxRules[m.box].caption;
    std::string s = "keep";
    for (int f = 0; f < 6; ++f)
        for (int i = 0; i < m.keep[f]; ++i) {
            s += ' ';
            s += std::to_string(f + 1);
        }
    return m.keep == FaceCounts{} ? "keep none" : s;
}

} // namespace

bool asksForChance(int argc, char* argv[])
{
    for (int i = 1; i < argc; ++i)
        for (const char* o : ChanceOptions)
            if (std::string(argv[i]) == o)
                return true;
    return false;
}

int chanceQuery(int argc, char* argv[], std::FILE* out, std::FILE* err)
{
    try {
        // -1 marks --need and --open as not given, since 0 is a real value for both. A roll of 0
        // means the turn has not begun.
        int rolls = 3, need = -1, upper = 0, roll = 0, filled = -1;
        bool extra = false, hasDice = false;
        std::vector<int> dice;
        for (int i = 1; i < argc; ++i) {
            const std::string arg = argv[i];
            if (arg == "--xtra") {
                extra = true;
                continue;
            }
            // Apart from --xtra, handled above, an option takes the next argument as its value,
            // even if that looks like an option.
            if (i + 1 >= argc)
                throw Failure{"cannot use '" + arg + "' without a value"};
            const char* value = argv[++i];
            if (arg == "--rolls") {
                rolls = static_cast<int>(integer(arg, value, 3, 5));
                // The range check lets 4 through, so it is refused here.
                if (rolls != 3 && rolls != 5)
                    throw Failure{"--rolls is 3 or 5"};
            } else if (arg == "--need") {
                need = static_cast<int>(integer(arg, value, 0, ChanceEngine::MaxNeed));
            } else if (arg == "--open") {
                filled = filledFrom(value);
            } else if (arg == "--upper") {
                upper = static_cast<int>(integer(arg, value, 0, 105));
            } else if (arg == "--roll") {
                roll = static_cast<int>(integer(arg, value, 1, 5));
            } else if (arg == "--dice") {
                std::stringstream in(value);
                std::string die;
                while (in >> die)
                    dice.push_back(static_cast<int>(integer("--dice", die.c_str(), 1, 6)));
                if (dice.size() != DiceCount)
                    throw Failure{"--dice wants five dice, such as \"3 3 5 5 1\""};
                hasDice = true;
            } else {
                throw Failure{"cannot use '" + arg + "'"};
            }
        }
        if (need < 0)
            throw Failure{"--need is missing: the points still needed"};
        if (filled < 0)
            throw Failure{"--open is missing: the open boxes, such as \"Full House,Chance\""};
        if (extra && (filled & (1 << KwintopBox)) == 0)
            throw Failure{"--xtra: the extra box opens only once the Kwintop box holds "
                          + std::to_string(KwintopPoints)};
        if (filled == StrategyTable::AllFilled && !extra)
            throw Failure{"no box is open: the game is over"};
        if (!upperReachable(filled, upper))
            throw Failure{"--upper: the filled boxes of Part I cannot add up to " + std::to_string(upper)};
        // Either both are given or neither: dice without a roll number do not tell how many rolls
        // remain.
        if ((roll > 0) != hasDice)
            throw Failure{"--roll and --dice go together"};
        // Compared only after the loop, as --rolls may follow --roll. Roll 4 passes the range
        // check above but not a turn of 3.
        if (roll > rolls)
            throw Failure{"--roll: a turn has " + std::to_string(rolls) + " rolls"};
        if (!ChanceEngine::answers(filled, extra))
            throw Failure{"the chance is worked out only with at most " + std::to_string(ChanceEngine::MaxOpenBoxes)
                          + " of the 13 boxes open"};

        // Best play for the score, for what can follow this position only.
        const auto table = StrategyTable::solve(rolls, nullptr, filled);
        // The engine gets a plain pointer, so the table has to outlive it; being declared first,
        // it is destroyed last.
        ChanceEngine engine(rolls, table.get());
        std::optional<ChanceAnswer> a;
        if (roll == 0) {
            a = engine.beforeTurn(filled, upper, extra, need);
        } else {
            TurnPosition p;
            p.filled = filled;
            p.upperTotal = std::min(upper, static_cast<int>(StrategyTable::UpperCap));
            p.extraOpen = extra;
            for (int i = 0; i < DiceCount; ++i)
                p.dice[i] = dice[i];
            // After roll 1 of 3 two rolls are left; after roll 3 none is.
            p.rollsLeft = rolls - roll;
            a = engine.inTurn(p, need);
        }
        if (!a)
            throw Failure{"no answer for this position"};
        std::fprintf(out, "best chance %.10f\n", a->best);
        for (const ChanceMove& m : a->moves)
            std::fprintf(out, "%.10f %s\n", m.chance, moveText(m).c_str());
        std::fprintf(out, "best-score chance %.10f\n", a->bestScore);
        return 0;
    } catch (const Failure& f) {
        // Only Failure is caught here; other exceptions, such as a failed allocation, pass on to
        // the caller.
        std::fprintf(err, "kwintop-strategy: %s\n", f.text.c_str());
        return 2;
    }
}

} // namespace kwintop
