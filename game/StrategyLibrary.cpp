/*
 * Works out strategy tables and best-play figures on background threads and hands them out once
 * ready. Requests put jobs in a queue that one worker empties, tables ahead of figures because
 * figures are computed from a table. A stage per roll count records how far each result has come
 * and keeps it from being queued twice. When a caller asks for a table that the worker is still
 * making at lowest priority, a second thread solves it too and the first result is kept. Stages,
 * queue and results are shared under m_mutex.
 */
#include "StrategyLibrary.h"

#include <algorithm>
#include <exception>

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
    // Linux keeps a nice value per thread, so passing the thread id leaves the rest of the process
    // at its own priority.
    setpriority(PRIO_PROCESS, static_cast<id_t>(::syscall(SYS_gettid)), 19);
}

} // namespace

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

// The flags must be set before joining, as they are what asks a running calculation to stop. The
// mutex is not held here, because the threads need it to finish.
StrategyLibrary::~StrategyLibrary()
{
    m_cancel = true;
    for (auto& stop : m_stop)
        stop = true;
    if (m_thread.joinable())
        m_thread.join();
    for (std::thread& t : m_hurry)
        if (t.joinable())
            t.join();
}

// Called with m_mutex held. The job goes in before the first figures job: with table 3 and figures
// 3 waiting, table 5 lands between them.
void StrategyLibrary::queueTable(int rollsPerTurn)
{
    const int s = slot(rollsPerTurn);
    if (m_stage[s] != Stage::NotAsked)
        return;
    m_stage[s] = Stage::Working;
    const auto firstFigures = std::find_if(m_queue.begin(), m_queue.end(), [](const Job& j) { return j.figures; });
    m_queue.insert(firstFigures, Job{rollsPerTurn, false});
}

void StrategyLibrary::queueFigures(int rollsPerTurn)
{
    const int s = slot(rollsPerTurn);
    if (m_figuresStage[s] != Stage::NotAsked)
        return;
    // Makes sure the table is made or already on its way, so that it comes ahead of the figures
    // job added below.
    queueTable(rollsPerTurn);
    m_figuresStage[s] = Stage::Working;
    m_queue.push_back(Job{rollsPerTurn, true});
}

// Called with m_mutex held. The join cannot deadlock: a worker clears m_running under that mutex
// as its last act, so once it reads false here the thread needs no lock to end.
void StrategyLibrary::startThread(bool lowest)
{
    if (m_running || m_queue.empty())
        return;
    // The last worker has finished its queue and is gone, or never was.
    if (m_thread.joinable())
        m_thread.join();
    try {
        m_thread = std::thread(&StrategyLibrary::work, this, lowest);
        m_running = true;
        m_lowest = lowest;
    } catch (const std::exception&) {
        // No thread will run these jobs, so their stages become Failed instead of staying at
        // Working for good.
        for (const Job& job : m_queue)
            (job.figures ? m_figuresStage : m_stage)[slot(job.rolls)] = Stage::Failed;
        m_queue.clear();
    }
}

void StrategyLibrary::prepare()
{
    std::lock_guard lock(m_mutex);
    if (m_prepared)
        return;
    m_prepared = true;
    try {
        for (int rolls : {3, 5})
            queueTable(rolls);
        for (int rolls : {3, 5})
            queueFigures(rolls);
    } catch (const std::exception&) {
        return; // no memory for the queue: each is asked for again when needed
    }
    startThread(true);
}

// Does not wait for the calculation: null means not ready, failed or an unsupported roll count,
// and a caller asks again later.
const StrategyTable* StrategyLibrary::table(int rollsPerTurn)
{
    if (rollsPerTurn != 3 && rollsPerTurn != 5)
        return nullptr;
    const int s = slot(rollsPerTurn);
    std::lock_guard lock(m_mutex);
    if (m_stage[s] == Stage::Ready)
        return m_tables[s].get();
    // A worker that lowered its priority cannot raise it again, so a second thread solves the same
    // table without lowering its own. m_hurrying limits this to one attempt per table.
    if (m_stage[s] == Stage::Working && m_lowest && !m_hurrying[s]) {
        m_hurrying[s] = true;
        try {
            m_hurry[s] = std::thread(&StrategyLibrary::hurry, this, rollsPerTurn);
        } catch (const std::exception&) {
            // The background goes on with it.
        }
        return nullptr;
    }
    if (m_stage[s] != Stage::NotAsked)
        return nullptr;
    try {
        queueTable(rollsPerTurn);
    } catch (const std::exception&) {
        m_stage[s] = Stage::Failed;
        return nullptr;
    }
    startThread(false);
    return nullptr;
}

bool StrategyLibrary::failed(int rollsPerTurn) const
{
    std::lock_guard lock(m_mutex);
    return m_stage[slot(rollsPerTurn)] == Stage::Failed;
}

const BestPlayFigures* StrategyLibrary::figures(int rollsPerTurn)
{
    if (rollsPerTurn != 3 && rollsPerTurn != 5)
        return nullptr;
    const int s = slot(rollsPerTurn);
    std::lock_guard lock(m_mutex);
    if (m_figuresStage[s] == Stage::Ready)
        return m_figures[s].get();
    if (m_figuresStage[s] != Stage::NotAsked)
        return nullptr;
    try {
        queueFigures(rollsPerTurn);
    } catch (const std::exception&) {
        m_figuresStage[s] = Stage::Failed;
        return nullptr;
    }
    startThread(false);
    return nullptr;
}

bool StrategyLibrary::figuresFailed(int rollsPerTurn) const
{
    std::lock_guard lock(m_mutex);
    return m_figuresStage[slot(rollsPerTurn)] == Stage::Failed;
}

void StrategyLibrary::work(bool lowest)
{
    if (lowest)
        lowestPriority();
    for (;;) {
        Job job{};
        const StrategyTable* table = nullptr;
        {
            std::lock_guard lock(m_mutex);
            // Finding the queue empty and clearing m_running happen under one lock. Otherwise a
            // job added in between would see a running worker, start none and be left waiting.
            if (m_queue.empty() || m_cancel) {
                m_running = false;
                return;
            }
            job = m_queue.front();
            m_queue.erase(m_queue.begin());
            table = m_tables[slot(job.rolls)].get();
        }
        const int s = slot(job.rolls);
        if (!job.figures) {
            std::unique_ptr<StrategyTable> made;
            try {
                if (!table) // worked out beside us already
                    made = m_solver(job.rolls, m_stop[s]);
            } catch (const std::exception&) {
                made.reset();
            }
            std::lock_guard lock(m_mutex);
            // The hurried thread may have delivered while this one was solving. Overwriting its
            // table would free one that callers already point to, and an empty result would turn
            // Ready into Failed.
            if (m_stage[s] != Stage::Ready) {
                m_stage[s] = made ? Stage::Ready : Stage::Failed;
                m_tables[s] = std::move(made);
            }
            continue;
        }
        // The table went first in the queue; it is there unless it failed.
        std::unique_ptr<BestPlayFigures> made;
        if (table) {
            try {
                made = m_figuresMaker(*table, m_cancel);
            } catch (const std::exception&) {
                made.reset();
            }
        }
        std::lock_guard lock(m_mutex);
        m_figuresStage[s] = made ? Stage::Ready : Stage::Failed;
        m_figures[s] = std::move(made);
    }
}

// Listens to m_cancel, not to the table's own stop flag, since that flag is the one it raises to
// call off the worker.
void StrategyLibrary::hurry(int rollsPerTurn)
{
    std::unique_ptr<StrategyTable> made;
    try {
        made = m_solver(rollsPerTurn, m_cancel);
    } catch (const std::exception&) {
        made.reset();
    }
    // A failure here leaves the table to the background.
    const int s = slot(rollsPerTurn);
    std::lock_guard lock(m_mutex);
    if (made && m_stage[s] != Stage::Ready) {
        m_stage[s] = Stage::Ready;
        m_tables[s] = std::move(made);
        // The worker's solver may now give up; with the stage already Ready, its result is
        // dropped.
        m_stop[s] = true;
    }
}

} // namespace kwintop
