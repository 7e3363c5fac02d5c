#pragma once

#include "StrategyTable.h"

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace kwintop {

// The strategy tables of a run, worked out on first demand on a thread of
// their own, one after the other, and kept until the run ends. Making the
// library costs nothing: no memory, no thread, until a table is asked for.
class StrategyLibrary {
public:
    using Solver = std::function<std::unique_ptr<StrategyTable>(int rollsPerTurn, const std::atomic<bool>& cancel)>;

    StrategyLibrary();
    explicit StrategyLibrary(Solver solver);
    ~StrategyLibrary(); // stops work in progress and waits for its thread
    StrategyLibrary(const StrategyLibrary&) = delete;
    StrategyLibrary& operator=(const StrategyLibrary&) = delete;

    // The table for 3 or 5 rolls per turn, or nothing while it is being
    // worked out (the first call sets the work going) or when it cannot be.
    const StrategyTable* table(int rollsPerTurn);
    // The table could not be worked out (out of memory, no thread).
    bool failed(int rollsPerTurn) const;

private:
    enum class Stage { NotAsked, Working, Ready, Failed };
    static int slot(int rollsPerTurn) { return rollsPerTurn == 5 ? 1 : 0; }
    void work();

    Solver m_solver;
    mutable std::mutex m_mutex;
    std::array<Stage, 2> m_stage{Stage::NotAsked, Stage::NotAsked};
    std::array<std::unique_ptr<StrategyTable>, 2> m_tables;
    std::vector<int> m_queue; // empty until asked: no allocation before
    bool m_running = false;
    std::atomic<bool> m_cancel{false};
    std::thread m_thread;
};

} // namespace kwintop
