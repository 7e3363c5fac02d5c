#include "StrategyLibrary.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <thread>
#include <vector>

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace kwintop {

namespace {

// The calling thread gives way to every other on the machine: SCHED_IDLE
// runs only where a processor would otherwise stand idle, and the weakest
// nice value covers a system without it. Neither can be undone without
// privileges, so a thread set so stays so until it ends.
void lowestPriority()
{
    sched_param none{};
    pthread_setschedparam(pthread_self(), SCHED_IDLE, &none);
    setpriority(PRIO_PROCESS, static_cast<id_t>(::syscall(SYS_gettid)), 19);
}

// How long a closing library gives the lowest-priority thread to see the
// stop before it leaves it be: long enough on an idle machine, short
// enough not to hold up the end of the program on a busy one.
constexpr auto LowestGrace = std::chrono::milliseconds(50);

} // namespace

struct StrategyLibrary::Core {
    enum class Stage { NotAsked, Working, Ready, Failed };
    struct Job {
        int rolls;
        bool figures;
    };

    Core(Solver s, FiguresMaker f)
        : solver(std::move(s))
        , figuresMaker(std::move(f))
    {
    }

    static int slot(int rollsPerTurn) { return rollsPerTurn == 5 ? 1 : 0; }
    // Both under the lock. Tables go before figures in the queue.
    void queueTable(int rollsPerTurn);
    void queueFigures(int rollsPerTurn);
    void startThread(const std::shared_ptr<Core>& self, bool lowest);

    const Solver solver;
    const FiguresMaker figuresMaker;
    std::mutex mutex;
    std::array<Stage, 2> stage{Stage::NotAsked, Stage::NotAsked};
    std::array<Stage, 2> figuresStage{Stage::NotAsked, Stage::NotAsked};
    std::array<std::unique_ptr<StrategyTable>, 2> tables;
    std::array<std::unique_ptr<BestPlayFigures>, 2> figures;
    std::vector<Job> queue;
    bool running = false;
    bool lowest = false; // the thread at work runs at the lowest priority
    bool prepared = false;
    std::atomic<bool> cancel{false};
    // Stops the background's solve of a table once it has been worked out
    // beside it, and everything when the library goes.
    std::array<std::atomic<bool>, 2> stop{};
    std::thread thread;
    std::condition_variable threadEnded; // with `running` turning false
    std::array<bool, 2> hurrying{false, false};
    std::array<std::thread, 2> hurry;
};

void StrategyLibrary::Core::queueTable(int rollsPerTurn)
{
    const int s = slot(rollsPerTurn);
    if (stage[s] != Stage::NotAsked)
        return;
    stage[s] = Stage::Working;
    const auto firstFigures = std::find_if(queue.begin(), queue.end(), [](const Job& j) { return j.figures; });
    queue.insert(firstFigures, Job{rollsPerTurn, false});
}

void StrategyLibrary::Core::queueFigures(int rollsPerTurn)
{
    const int s = slot(rollsPerTurn);
    if (figuresStage[s] != Stage::NotAsked)
        return;
    queueTable(rollsPerTurn);
    figuresStage[s] = Stage::Working;
    queue.push_back(Job{rollsPerTurn, true});
}

void StrategyLibrary::Core::startThread(const std::shared_ptr<Core>& self, bool atLowest)
{
    if (running || queue.empty())
        return;
    // The last worker has finished its queue and is gone, or never was.
    if (thread.joinable())
        thread.join();
    try {
        thread = std::thread(&StrategyLibrary::work, self, atLowest);
        running = true;
        lowest = atLowest;
    } catch (const std::exception&) {
        for (const Job& job : queue)
            (job.figures ? figuresStage : stage)[slot(job.rolls)] = Stage::Failed;
        queue.clear();
    }
}

StrategyLibrary::StrategyLibrary()
    : StrategyLibrary(Solver())
{
}

StrategyLibrary::StrategyLibrary(Solver solver, FiguresMaker figures)
    : m_solver(solver ? std::move(solver) : [](int rolls, const std::atomic<bool>& cancel) {
        return StrategyTable::solve(rolls, &cancel);
    })
    , m_figuresMaker(figures ? std::move(figures) : [](const StrategyTable& table, const std::atomic<bool>& cancel) {
        return bestPlayFigures(table, BestPlaySimulatedGames, BestPlaySeed, &cancel);
    })
{
}

StrategyLibrary::~StrategyLibrary()
{
    if (!m_core)
        return;
    Core& c = *m_core;
    c.cancel = true;
    for (auto& stop : c.stop)
        stop = true;
    for (std::thread& t : c.hurry)
        if (t.joinable())
            t.join();
    std::unique_lock lock(c.mutex);
    if (!c.thread.joinable())
        return;
    if (c.running && c.lowest && !c.threadEnded.wait_for(lock, LowestGrace, [&c] { return !c.running; })) {
        c.thread.detach();
        return;
    }
    lock.unlock();
    c.thread.join();
}

StrategyLibrary::Core* StrategyLibrary::core()
{
    std::lock_guard lock(m_making);
    if (!m_core) {
        try {
            m_core = std::make_shared<Core>(m_solver, m_figuresMaker);
        } catch (const std::exception&) {
            return nullptr;
        }
    }
    return m_core.get();
}

StrategyLibrary::Core* StrategyLibrary::madeCore() const
{
    std::lock_guard lock(m_making);
    return m_core.get();
}

void StrategyLibrary::prepare()
{
    Core* c = core();
    if (!c)
        return;
    std::lock_guard lock(c->mutex);
    if (c->prepared)
        return;
    c->prepared = true;
    try {
        for (int rolls : {3, 5})
            c->queueTable(rolls);
        for (int rolls : {3, 5})
            c->queueFigures(rolls);
    } catch (const std::exception&) {
        return; // no memory for the queue: each is asked for again when needed
    }
    c->startThread(m_core, true);
}

const StrategyTable* StrategyLibrary::table(int rollsPerTurn)
{
    if (rollsPerTurn != 3 && rollsPerTurn != 5)
        return nullptr;
    Core* c = core();
    if (!c)
        return nullptr;
    const int s = Core::slot(rollsPerTurn);
    std::lock_guard lock(c->mutex);
    if (c->stage[s] == Core::Stage::Ready)
        return c->tables[s].get();
    if (c->stage[s] == Core::Stage::Working && c->lowest && !c->hurrying[s]) {
        c->hurrying[s] = true;
        try {
            c->hurry[s] = std::thread(&StrategyLibrary::hurry, m_core, rollsPerTurn);
        } catch (const std::exception&) {
            // The background goes on with it.
        }
        return nullptr;
    }
    if (c->stage[s] != Core::Stage::NotAsked)
        return nullptr;
    try {
        c->queueTable(rollsPerTurn);
    } catch (const std::exception&) {
        c->stage[s] = Core::Stage::Failed;
        return nullptr;
    }
    c->startThread(m_core, false);
    return nullptr;
}

bool StrategyLibrary::failed(int rollsPerTurn) const
{
    Core* c = madeCore();
    if (!c)
        return false;
    std::lock_guard lock(c->mutex);
    return c->stage[Core::slot(rollsPerTurn)] == Core::Stage::Failed;
}

const BestPlayFigures* StrategyLibrary::figures(int rollsPerTurn)
{
    if (rollsPerTurn != 3 && rollsPerTurn != 5)
        return nullptr;
    Core* c = core();
    if (!c)
        return nullptr;
    const int s = Core::slot(rollsPerTurn);
    std::lock_guard lock(c->mutex);
    if (c->figuresStage[s] == Core::Stage::Ready)
        return c->figures[s].get();
    if (c->figuresStage[s] != Core::Stage::NotAsked)
        return nullptr;
    try {
        c->queueFigures(rollsPerTurn);
    } catch (const std::exception&) {
        c->figuresStage[s] = Core::Stage::Failed;
        return nullptr;
    }
    c->startThread(m_core, false);
    return nullptr;
}

bool StrategyLibrary::figuresFailed(int rollsPerTurn) const
{
    Core* c = madeCore();
    if (!c)
        return false;
    std::lock_guard lock(c->mutex);
    return c->figuresStage[Core::slot(rollsPerTurn)] == Core::Stage::Failed;
}

void StrategyLibrary::work(std::shared_ptr<Core> core, bool lowest)
{
    if (lowest)
        lowestPriority();
    Core& c = *core;
    for (;;) {
        Core::Job job{};
        const StrategyTable* table = nullptr;
        {
            std::lock_guard lock(c.mutex);
            if (c.queue.empty() || c.cancel) {
                c.running = false;
                c.threadEnded.notify_all();
                return;
            }
            job = c.queue.front();
            c.queue.erase(c.queue.begin());
            table = c.tables[Core::slot(job.rolls)].get();
        }
        const int s = Core::slot(job.rolls);
        if (!job.figures) {
            std::unique_ptr<StrategyTable> made;
            try {
                if (!table) // worked out beside us already
                    made = c.solver(job.rolls, c.stop[s]);
            } catch (const std::exception&) {
                made.reset();
            }
            std::lock_guard lock(c.mutex);
            if (c.stage[s] != Core::Stage::Ready) {
                c.stage[s] = made ? Core::Stage::Ready : Core::Stage::Failed;
                c.tables[s] = std::move(made);
            }
            continue;
        }
        // The table went first in the queue; it is there unless it failed.
        std::unique_ptr<BestPlayFigures> made;
        if (table) {
            try {
                made = c.figuresMaker(*table, c.cancel);
            } catch (const std::exception&) {
                made.reset();
            }
        }
        std::lock_guard lock(c.mutex);
        c.figuresStage[s] = made ? Core::Stage::Ready : Core::Stage::Failed;
        c.figures[s] = std::move(made);
    }
}

void StrategyLibrary::hurry(std::shared_ptr<Core> core, int rollsPerTurn)
{
    Core& c = *core;
    std::unique_ptr<StrategyTable> made;
    try {
        made = c.solver(rollsPerTurn, c.cancel);
    } catch (const std::exception&) {
        made.reset();
    }
    // A failure here leaves the table to the background.
    const int s = Core::slot(rollsPerTurn);
    std::lock_guard lock(c.mutex);
    if (made && c.stage[s] != Core::Stage::Ready) {
        c.stage[s] = Core::Stage::Ready;
        c.tables[s] = std::move(made);
        c.stop[s] = true;
    }
}

} // namespace kwintop
