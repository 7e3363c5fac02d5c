#pragma once

#include "BestPlay.h"
#include "StrategyTable.h"

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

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
    ~StrategyLibrary(); // stops work in progress and waits for its thread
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
    enum class Stage { NotAsked, Working, Ready, Failed };
    struct Job {
        int rolls;
        bool figures;
    };
    static int slot(int rollsPerTurn) { return rollsPerTurn == 5 ? 1 : 0; }
    // Both under the lock. Tables go before figures in the queue.
    void queueTable(int rollsPerTurn);
    void queueFigures(int rollsPerTurn);
    void startThread(bool lowest);
    void work(bool lowest);
    void hurry(int rollsPerTurn);

    Solver m_solver;
    FiguresMaker m_figuresMaker;
    mutable std::mutex m_mutex;
    std::array<Stage, 2> m_stage{Stage::NotAsked, Stage::NotAsked};
    std::array<Stage, 2> m_figuresStage{Stage::NotAsked, Stage::NotAsked};
    std::array<std::unique_ptr<StrategyTable>, 2> m_tables;
    std::array<std::unique_ptr<BestPlayFigures>, 2> m_figures;
    std::vector<Job> m_queue; // empty until asked: no allocation before
    bool m_running = false;
    bool m_lowest = false; // the thread at work runs at the lowest priority
    bool m_prepared = false;
    std::atomic<bool> m_cancel{false};
    // Stops the background's solve of a table once it has been worked out
    // beside it, and everything when the library goes.
    std::array<std::atomic<bool>, 2> m_stop{};
    std::thread m_thread;
    std::array<bool, 2> m_hurrying{false, false};
    std::array<std::thread, 2> m_hurry;
};

} // namespace kwintop
