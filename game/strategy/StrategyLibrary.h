#pragma once

#include "BestPlay.h"
#include "StrategyTable.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

namespace kwintop {

// The strategy tables of a run, worked out on a thread of their own, one
// after the other, and kept until the run ends; then, when asked for, best
// play's figures from each. Making the library costs nothing: no memory, no
// thread, until something is asked for. The thread ends when its work is
// done, so a library with everything ready uses no processor time.
//
// Every accessor returns at once, from any thread; what is not ready yet is
// set going and reads as nothing until it is. What it returns stays valid
// as long as the library.
class StrategyLibrary {
public:
    using Solver = std::function<std::unique_ptr<StrategyTable>(int rollsPerTurn, const std::atomic<bool>& cancel)>;
    // Works best play's figures out from a table; returns nothing when
    // cancelled. The default is bestPlayFigures() with the cancel passed on.
    using FiguresMaker =
        std::function<std::unique_ptr<BestPlayFigures>(const StrategyTable& table, const std::atomic<bool>& cancel)>;

    StrategyLibrary();
    // An empty solver or maker stands for the default one.
    explicit StrategyLibrary(Solver solver, FiguresMaker figures = {});
    // Stops work in progress. Threads at the ordinary priority are waited
    // for; they see the stop at once. The one at the lowest priority is not:
    // on a busy machine it may get no processor time for seconds, and a
    // program that waited for it would outlive its windows by as much. It
    // keeps what it works on alive by itself and ends when it next runs,
    // or with the process; it writes nothing that a sudden end could leave
    // half done (the cache file is replaced whole, by a rename).
    ~StrategyLibrary();
    StrategyLibrary(const StrategyLibrary&) = delete;
    StrategyLibrary& operator=(const StrategyLibrary&) = delete;

    // Sets everything going ahead of need, at the lowest priority the
    // system has (the thread gives way to every other): the tables for 3
    // and 5 rolls, then best play's figures for each. Once is enough; a
    // thread already at work keeps its priority.
    void prepare();

    // The table for 3 or 5 rolls per turn, or nothing while it is being
    // worked out (the first call sets the work going) or when it cannot be.
    // A table asked for while the background is still on it is worked out
    // at once at the ordinary priority beside it: on a busy machine the
    // background could take minutes, and whoever asks is waiting.
    const StrategyTable* table(int rollsPerTurn);
    // The table could not be worked out (out of memory, no thread).
    bool failed(int rollsPerTurn) const;

    // Best play's figures for 3 or 5 rolls per turn, or nothing until they
    // are ready: they follow the table and take a while longer (tens of
    // seconds of the thread's time). The first call sets the table and the
    // figures going, as table() does. A window showing them polls this
    // (a timer of a few hundred milliseconds is plenty) until it answers.
    const BestPlayFigures* figures(int rollsPerTurn);
    // The figures could not be worked out (the table failed, or no memory).
    bool figuresFailed(int rollsPerTurn) const;

private:
    // Everything the threads share, made at the first request and held by
    // each thread as long as it runs.
    struct Core;
    Core* core(); // made when missing; nothing when there is no memory for it
    Core* madeCore() const;
    static void work(std::shared_ptr<Core> core, bool lowest);
    static void hurry(std::shared_ptr<Core> core, int rollsPerTurn);

    Solver m_solver;
    FiguresMaker m_figuresMaker;
    mutable std::mutex m_making;
    std::shared_ptr<Core> m_core;
};

} // namespace kwintop
