// kwintop-strategy: the expected final score of the best play, and games
// played by it through the rules engine.
#include "BestPlay.h"
#include "ChanceQuery.h"
#include "GameState.h"
#include "StrategyPlayer.h"
#include "StrategyTable.h"

#include <sys/resource.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

using namespace kwintop;

namespace {

// Goes to standard output for --help, and to standard error after an argument that cannot be used.
const char* const Usage =
    "Usage: kwintop-strategy [--rolls 3|5] [--simulate GAMES] [--seed NUMBER] [--boxes]\n"
    "\n"
    "Works out the best play of Kwintop for 3 and 5 rolls per turn and prints\n"
    "the expected final score from the start of a game, the time the table\n"
    "took and its size. With --simulate, also plays that many games a mode\n"
    "through the game's own rules with the best play, and prints their mean,\n"
    "its standard error and the largest score seen. With --boxes, also prints\n"
    "what the best play scores on average in every box, the bonus and the\n"
    "extra box, worked out exactly from the table.\n"
    "\n"
    "       kwintop-strategy [--rolls 3|5] --need N --open \"BOX,BOX...\" [--upper TOTAL]\n"
    "                        [--xtra] [--roll K --dice \"D D D D D\"]\n"
    "\n"
    "Works out the greatest chance of scoring at least N more points by the end\n"
    "of the game, from a position with at most 7 boxes open: the boxes by their\n"
    "captions (Ones ... Chance, Kwintop), the Part I total so far, whether the\n"
    "extra box is open, and K rolls made in this turn with these dice (without\n"
    "--roll, before the next turn's first roll). Prints the best chance, each\n"
    "move with its chance, best first, and the chance of the best play for the\n"
    "expected score.\n";

// Accepts zero and positive numbers that fill the whole argument. On failure out keeps its value,
// and overflow counts as failure through errno.
bool number(const char* text, long long& out)
{
    char* end = nullptr;
    errno = 0;
    const long long v = std::strtoll(text, &end, 10);
    if (errno != 0 || end == text || *end != '\0' || v < 0)
        return false;
    out = v;
    return true;
}

// The division is done in double so the fraction survives: 1572864 bytes give 1.5.
double mebibytes(std::size_t bytes)
{
    return static_cast<double>(bytes) / (1024.0 * 1024.0);
}

} // namespace

int main(int argc, char* argv[])
{
    // Comes before the loop below, which knows none of the chance options and would refuse them.
    if (asksForChance(argc, argv))
        return chanceQuery(argc, argv, stdout, stderr);

    // Both modes run unless --rolls replaces the list with a single one.
    std::vector<int> modes{3, 5};
    long long games = 0;
    // A fixed default makes runs without --seed play the same games again.
    long long seed = 20240611;
    bool boxes = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--boxes") {
            boxes = true;
            continue;
        }
        long long value = 0;
        // Looks ahead without consuming anything, so a missing or malformed number leaves hasValue
        // false and the option falls through to the error branch. "--rolls 4" ends there as well,
        // its value being a number but not a mode.
        const bool hasValue = i + 1 < argc && number(argv[i + 1], value);
        if (arg == "--help" || arg == "-h") {
            std::fputs(Usage, stdout);
            return 0;
        } else if (arg == "--rolls" && hasValue && (value == 3 || value == 5)) {
            modes = {static_cast<int>(value)};
        } else if (arg == "--simulate" && hasValue) {
            games = value;
        } else if (arg == "--seed" && hasValue) {
            seed = value;
        } else {
            std::fprintf(stderr, "kwintop-strategy: cannot use '%s'\n\n%s", argv[i], Usage);
            return 2;
        }
        // Steps over the value just used; --boxes has none and skips this with its continue.
        ++i;
    }

    for (int rolls : modes) {
        const auto start = std::chrono::steady_clock::now();
        // Processor time is measured beside elapsed time because they can differ: threads working
        // together add up their processor time, while waiting adds only to the elapsed time.
        const std::clock_t cpuStart = std::clock();
        const auto table = StrategyTable::solve(rolls);
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        const double cpu = static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC;
        std::printf("%d rolls per turn: expected final score %.4f (table worked out in %.2f s, %.2f s of processor "
                    "time: %zu states, %.1f MiB)\n",
                    rolls, table->expected(0, 0, false), took.count(), cpu, table->solvedStates(),
                    mebibytes(table->bytes()));
        // Output to a pipe or file is held in a buffer, so without this the result would not
        // appear until later, possibly after a long simulation.
        std::fflush(stdout);

        if (boxes) {
            const auto figures = bestPlayFigures(*table, 0, 0);
            for (int row = 0; row < BoxRowCount; ++row)
                std::printf("box %s: %.4f\n", rowCaption(row), figures->boxMeans[row]);
            std::fflush(stdout);
        }

        // A hint at its dearest: the first roll of a game, every roll still
        // to come.
        TurnAdvisor advisor(*table);
        TurnPosition first;
        first.dice = {1, 2, 3, 5, 6};
        // The dice shown have already used one roll, which leaves 2 or 4.
        first.rollsLeft = rolls - 1;
        // One call is too short to time well, so the total is divided by this count: 50 ms for 200
        // calls prints as 0.250. The choices themselves are thrown away.
        constexpr int Hints = 200;
        const auto hintStart = std::chrono::steady_clock::now();
        for (int i = 0; i < Hints; ++i)
            advisor.choices(first);
        const std::chrono::duration<double, std::milli> hints = std::chrono::steady_clock::now() - hintStart;
        std::printf("%d rolls per turn: a hint takes %.3f ms\n", rolls, hints.count() / Hints);

        if (games > 0) {
            // Each mode gets its own player and its own seed, so --seed 1 gives 4 for three rolls
            // and 6 for five. A mode's games are therefore the same whether or not the other mode
            // also runs.
            StrategyPlayer player(*table, static_cast<std::uint64_t>(seed) + static_cast<std::uint64_t>(rolls));
            const Simulation s = player.play(static_cast<long>(games));
            std::printf("%d rolls per turn: %ld games played: mean %.2f, standard error %.2f, largest %d\n", rolls,
                        s.games, s.mean, s.standardError, s.largest);
            std::fflush(stdout);
        }
    }

    rusage usage{};
    // The peak covers the whole process, so with two modes it is one figure for both. Linux counts
    // it in units of 1024 bytes, hence the single division: 51200 prints as 50.0. If the call
    // fails the line is left out and the exit code stays 0.
    if (getrusage(RUSAGE_SELF, &usage) == 0)
        std::printf("Peak memory: %.1f MiB\n", usage.ru_maxrss / 1024.0);
    return 0;
}
