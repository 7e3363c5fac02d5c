// The chance engine's cost: one position worked out from nothing, then a
// later position of the same game, with and without best play for the
// score beside it, and with best play's table for what can follow the
// position worked out too. One case a run, so that the run's peak memory is the
// case's; bench/chance.sh runs them all.
//
//   kwintop_bench_chance ROLLS OPEN [REPEATS]   # OPEN 3..7, or 0: nothing (the baseline)
//   kwintop_bench_chance ROLLS worst [REPEATS]  # Ones..Sixes and Kwintop open
#include "ChanceEngine.h"
#include "GameState.h"
#include "StrategyTable.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

using namespace kwintop;

namespace {

double cpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

double wallMs()
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

struct Timing {
    double cpu = 1e300, wall = 1e300;
    void keep(double c, double w)
    {
        cpu = std::min(cpu, c);
        wall = std::min(wall, w);
    }
};

} // namespace

int main(int argc, char* argv[])
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: kwintop_bench_chance ROLLS OPEN|worst [REPEATS]\n");
        return 2;
    }
    const int rolls = std::atoi(argv[1]);
    const std::string which = argv[2];
    const int repeats = argc > 3 ? std::max(1, std::atoi(argv[3])) : 5;
    if (which == "0") {
        std::printf("baseline\n");
        return 0;
    }

    // The second half of a game: boxes open from the end of this list, with
    // Ones, Twos and Threes filled for 6 towards the bonus.
    std::vector<int> open;
    int upper = 6;
    if (which == "worst") {
        open = {Ones, Twos, Threes, Fours, Fives, Sixes, KwintopBox};
        upper = 0;
    } else {
        const std::vector<int> order{Fours, Fives, Sixes, FullHouseBox, LargeStraight, KwintopBox, ChanceBox};
        const int count = std::clamp(std::atoi(which.c_str()), 1, 7);
        open.assign(order.end() - count, order.end());
    }
    int filled = StrategyTable::AllFilled;
    for (int b : open)
        filled &= ~(1 << b);
    constexpr int Need = 200;

    // The next position: the first open box filled with three of its kind
    // (or a zero), and the next turn's first roll.
    const int box = open.front();
    const int next = filled | (1 << box);
    const int gained = box <= Sixes ? 3 * (box + 1) : 0;
    TurnPosition later;
    later.filled = next;
    later.upperTotal = std::min(upper + gained, 63);
    later.dice = {2, 3, 3, 5, 6};
    later.rollsLeft = rolls - 1;

    Timing first, following, firstScored, followingScored, whole;
    std::size_t states = 0, scoredStates = 0, bytes = 0, scoredBytes = 0;
    double best = 0, bestScore = 0;

    double c = cpuMs(), w = wallMs();
    const auto table = StrategyTable::solve(rolls);
    const double tableCpu = cpuMs() - c, tableWall = wallMs() - w;

    for (int r = 0; r < repeats; ++r) {
        {
            ChanceEngine engine(rolls);
            c = cpuMs(), w = wallMs();
            best = engine.beforeTurn(filled, upper, false, Need)->best;
            first.keep(cpuMs() - c, wallMs() - w);
            c = cpuMs(), w = wallMs();
            engine.inTurn(later, Need - gained);
            following.keep(cpuMs() - c, wallMs() - w);
            states = engine.states();
            bytes = engine.bytes();
        }
        {
            ChanceEngine engine(rolls, table.get());
            c = cpuMs(), w = wallMs();
            bestScore = engine.beforeTurn(filled, upper, false, Need)->bestScore;
            firstScored.keep(cpuMs() - c, wallMs() - w);
            c = cpuMs(), w = wallMs();
            engine.inTurn(later, Need - gained);
            followingScored.keep(cpuMs() - c, wallMs() - w);
            scoredStates = engine.states();
            scoredBytes = engine.bytes();
        }
        {
            // The whole answer from nothing: best play's table for what
            // can follow the position, then both chances.
            c = cpuMs(), w = wallMs();
            const auto own = StrategyTable::solve(rolls, nullptr, filled);
            ChanceEngine engine(rolls, own.get());
            engine.beforeTurn(filled, upper, false, Need);
            whole.keep(cpuMs() - c, wallMs() - w);
        }
    }
    std::printf("rolls=%d open=%zu need=%d chance=%.10f best_score_chance=%.10f\n", rolls, open.size(), Need, best,
                bestScore);
    std::printf("first_cpu_ms=%.1f first_wall_ms=%.1f next_cpu_ms=%.2f next_wall_ms=%.2f states=%zu engine_mib=%.1f\n",
                first.cpu, first.wall, following.cpu, following.wall, states, bytes / 1048576.0);
    std::printf("scored_first_cpu_ms=%.1f scored_first_wall_ms=%.1f scored_next_cpu_ms=%.2f scored_states=%zu "
                "scored_engine_mib=%.1f\n",
                firstScored.cpu, firstScored.wall, followingScored.cpu, scoredStates, scoredBytes / 1048576.0);
    std::printf("table_cpu_ms=%.1f table_wall_ms=%.1f repeats=%d\n", tableCpu, tableWall, repeats);
    std::printf("whole_first_cpu_ms=%.1f whole_first_wall_ms=%.1f (its own table for what can follow, and both "
                "chances)\n",
                whole.cpu, whole.wall);
    return 0;
}
