#include "StrategyLibrary.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <exception>
#include <new>
#include <thread>
#include <type_traits>
#include <vector>

#include <fcntl.h>
#include <pthread.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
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

// How long a closing library waits for the work at the lowest priority to
// be gone before it leaves it be: long enough on an idle machine, short
// enough not to hold up the end of the program on a busy one.
constexpr auto LowestGrace = std::chrono::milliseconds(50);

// The work at the lowest priority runs in a process of its own. A thread of
// the game's would hold up the game's end: a process only ends once each of
// its threads has run to see it, and on a busy machine a thread at
// SCHED_IDLE waits seconds for a processor. A process of its own is killed
// and left behind instead, and the game ends at once.
//
// What the game and that process share, in memory mapped into both: the
// stops, and a table the game worked out itself, which the process then
// need not finish.
struct Handover {
    std::atomic<bool> cancel{false};
    std::array<std::atomic<bool>, 2> stop{};
    std::array<std::atomic<bool>, 2> handed{}; // values[s] holds the game's own table
    std::array<std::size_t, 2> solvedStates{};
    double values[2][StrategyTable::ValueCount];
};
static_assert(std::atomic<bool>::is_always_lock_free, "the stops are shared between processes");

// One result from that process, followed by `count` numbers: the values
// of a table, or the share of each total of best play's figures.
struct Message {
    int rolls = 0;
    bool figures = false;
    bool ok = false;
    bool totalsSimulated = false;
    long simulatedGames = 0;
    std::size_t solvedStates = 0;
    std::size_t count = 0;
    double expectedTotal = 0;
    std::array<double, BoxRowCount> boxMeans{};
};
// Far more totals than a game can make: a larger count is no message.
constexpr std::size_t MaxTotals = 1 << 16;

// Moves `size` bytes through the pipe with `call` (::read or ::write),
// carrying on after a short or interrupted call; false at the pipe's end or
// on an error.
template <typename Data, typename Call>
bool whole(Call call, int fd, Data* data, std::size_t size)
{
    using Byte = std::conditional_t<std::is_const_v<Data>, const char, char>;
    Byte* at = static_cast<Byte*>(data);
    while (size > 0) {
        const ssize_t n = call(fd, at, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        at += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool writeAll(int fd, const void* data, std::size_t size)
{
    return whole(::write, fd, data, size);
}

bool readAll(int fd, void* data, std::size_t size)
{
    return whole(::read, fd, data, size);
}

// The forked process keeps nothing of the game's but the pipe `keep`: the
// game's signal handlers would act for the game (a SIGTERM would close its
// windows), and its open files, a held lock among them, would stay open as
// long as this process. The handlers of faults stay, for a sanitizer's
// report.
void leaveTheGame(int keep)
{
    struct sigaction plain {};
    plain.sa_handler = SIG_DFL;
    sigemptyset(&plain.sa_mask);
    for (int signal = 1; signal < NSIG; ++signal)
        if (signal != SIGSEGV && signal != SIGBUS && signal != SIGFPE && signal != SIGILL && signal != SIGABRT
            && signal != SIGTRAP)
            sigaction(signal, &plain, nullptr);
    sigset_t none;
    sigemptyset(&none);
    pthread_sigmask(SIG_SETMASK, &none, nullptr);
    if (keep > 3)
        ::close_range(3, static_cast<unsigned>(keep) - 1, 0);
    ::close_range(static_cast<unsigned>(keep) + 1, ~0U, 0);
}

// Ends the background process. Killed, it still has to run to finish
// dying, and at SCHED_IDLE a busy machine would keep it waiting for
// seconds, all that time holding its memory and holding up a logout. Back
// at the ordinary policy (still at nice 19) it is run at once.
void endNow(pid_t process)
{
    const sched_param plain{};
    ::sched_setscheduler(process, SCHED_OTHER, &plain);
    ::kill(process, SIGKILL);
}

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
    // In the forked process: does the jobs and sends each result to `out`.
    [[noreturn]] void background(const std::vector<Job>& jobs, Handover& shared, int out, pid_t game) const;
    // A message from that process, taken in; false when it makes no sense.
    bool receive(const Message& message, std::vector<double>& numbers);
    // Lets the process at work take the table worked out here.
    void handOver(int rollsPerTurn, const StrategyTable& table);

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
    pid_t child = -1; // the process at work at the lowest priority, until it is reaped
    std::mutex handoverMutex;
    Handover* handover = nullptr; // mapped while that process is at work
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
        thread = atLowest ? std::thread(&StrategyLibrary::watch, self) : std::thread(&StrategyLibrary::work, self, false);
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
    // Killed and not waited for: the thread that forked it reaps it once it
    // is gone.
    const bool killed = c.child > 0;
    if (killed)
        endNow(c.child);
    if (!c.thread.joinable())
        return;
    // The thread that waits on that process sees it gone only once the
    // system has run it to its end, which a busy machine delays: it is left
    // to reap it and end by itself, or to end with the program.
    if (c.running && c.lowest
        && (killed || !c.threadEnded.wait_for(lock, LowestGrace, [&c] { return !c.running; }))) {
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
    const StrategyTable* mine = nullptr;
    {
        std::lock_guard lock(c.mutex);
        if (made && c.stage[s] != Core::Stage::Ready) {
            c.stage[s] = Core::Stage::Ready;
            c.tables[s] = std::move(made);
            c.stop[s] = true;
            mine = c.tables[s].get();
        }
    }
    if (mine)
        c.handOver(rollsPerTurn, *mine);
}

void StrategyLibrary::Core::handOver(int rollsPerTurn, const StrategyTable& table)
{
    const int s = slot(rollsPerTurn);
    std::lock_guard lock(handoverMutex);
    if (!handover || handover->handed[s])
        return;
    table.copyValues(handover->values[s]);
    handover->solvedStates[s] = table.solvedStates();
    handover->handed[s].store(true, std::memory_order_release);
    handover->stop[s].store(true, std::memory_order_release);
}

void StrategyLibrary::watch(std::shared_ptr<Core> core)
{
    Core& c = *core;
    void* place = ::mmap(nullptr, sizeof(Handover), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS | MAP_NORESERVE,
                         -1, 0);
    int channel[2] = {-1, -1};
    const bool ready = place != MAP_FAILED && ::pipe2(channel, O_CLOEXEC) == 0;
    Handover* shared = ready ? new (place) Handover : nullptr;
    std::vector<Core::Job> jobs;
    if (shared) {
        std::scoped_lock lock(c.mutex, c.handoverMutex);
        c.handover = shared;
        jobs.swap(c.queue); // the process takes them all
    }
    const pid_t game = ::getpid();
    const pid_t child = shared ? ::fork() : -1;
    if (child == 0)
        c.background(jobs, *shared, channel[1], game);
    if (channel[1] >= 0)
        ::close(channel[1]);
    if (child < 0) {
        // No process for it: the work is done here, as the process would.
        if (channel[0] >= 0)
            ::close(channel[0]);
        if (place != MAP_FAILED) {
            std::scoped_lock lock(c.mutex, c.handoverMutex);
            c.handover = nullptr;
            ::munmap(place, sizeof(Handover));
            jobs.swap(c.queue); // nothing else is queued while the background has the work
        }
        work(std::move(core), true);
        return;
    }
    {
        std::lock_guard lock(c.mutex);
        c.child = child;
        if (c.cancel)
            endNow(child);
    }

    std::vector<double> numbers;
    for (;;) {
        Message message;
        if (!readAll(channel[0], &message, sizeof message))
            break;
        const bool fits = message.rolls == 3 || message.rolls == 5;
        const std::size_t most = message.figures ? MaxTotals : StrategyTable::ValueCount;
        if (!fits || message.count > most || (!message.figures && message.ok && message.count != most))
            break;
        try {
            numbers.resize(message.count);
        } catch (const std::exception&) {
            break;
        }
        if (!readAll(channel[0], numbers.data(), message.count * sizeof(double)) || !c.receive(message, numbers))
            break;
    }
    // Whatever it has not sent is not coming: it failed (or was killed, or
    // sent nonsense and is killed now).
    endNow(child);
    ::close(channel[0]);
    {
        std::lock_guard lock(c.handoverMutex);
        c.handover = nullptr;
        ::munmap(place, sizeof(Handover));
    }
    {
        std::lock_guard lock(c.mutex);
        for (const Core::Job& job : jobs) {
            Core::Stage& stage = (job.figures ? c.figuresStage : c.stage)[Core::slot(job.rolls)];
            if (stage == Core::Stage::Working)
                stage = Core::Stage::Failed;
        }
    }
    // Gone is enough; until it is reaped its number cannot be anyone
    // else's, so the kill above and the library's stay safe.
    siginfo_t info{};
    while (::waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOWAIT) != 0 && errno == EINTR) {
    }
    {
        std::lock_guard lock(c.mutex);
        c.child = -1;
    }
    ::waitpid(child, nullptr, 0);
    std::lock_guard lock(c.mutex);
    c.running = false;
    c.threadEnded.notify_all();
}

bool StrategyLibrary::Core::receive(const Message& message, std::vector<double>& numbers)
{
    const int s = slot(message.rolls);
    if (!message.figures) {
        std::unique_ptr<StrategyTable> made;
        if (message.ok) {
            try {
                made = StrategyTable::fromValues(message.rolls, message.solvedStates, numbers.data());
            } catch (const std::exception&) {
                made.reset();
            }
        }
        std::lock_guard lock(mutex);
        if (stage[s] != Stage::Ready) {
            stage[s] = made ? Stage::Ready : Stage::Failed;
            tables[s] = std::move(made);
        }
        return true;
    }
    std::unique_ptr<BestPlayFigures> made;
    if (message.ok) {
        try {
            made = std::make_unique<BestPlayFigures>();
        } catch (const std::exception&) {
            made.reset();
        }
    }
    if (made) {
        made->rollsPerTurn = message.rolls;
        made->boxMeans = message.boxMeans;
        made->expectedTotal = message.expectedTotal;
        made->totalShare.swap(numbers);
        made->totalsSimulated = message.totalsSimulated;
        made->simulatedGames = message.simulatedGames;
    }
    std::lock_guard lock(mutex);
    figuresStage[s] = made ? Stage::Ready : Stage::Failed;
    figures[s] = std::move(made);
    return true;
}

void StrategyLibrary::Core::background(const std::vector<Job>& jobs, Handover& shared, int out, pid_t game) const
{
    // Killed with the thread that forked it, which lives until this process
    // is reaped, or with the whole game.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != game)
        ::_exit(0);
    ::prctl(PR_SET_NAME, "kwintop-best");
    leaveTheGame(out);
    lowestPriority();
    // _exit, never exit: nothing of the game's is to be run or flushed here.
    try {
        std::array<std::unique_ptr<StrategyTable>, 2> made;
        std::vector<double> numbers;
        for (const Job& job : jobs) {
            const int s = slot(job.rolls);
            Message message;
            message.rolls = job.rolls;
            message.figures = job.figures;
            numbers.clear();
            if (!job.figures) {
                try {
                    made[s] = solver(job.rolls, shared.stop[s]);
                } catch (const std::exception&) {
                    made[s].reset();
                }
                std::atomic_thread_fence(std::memory_order_acquire);
                if (shared.handed[s].load(std::memory_order_acquire)) {
                    // The game has it already.
                    if (!made[s])
                        made[s] = StrategyTable::fromValues(job.rolls, shared.solvedStates[s], shared.values[s]);
                    continue;
                }
                message.ok = made[s] != nullptr;
                if (message.ok) {
                    message.solvedStates = made[s]->solvedStates();
                    numbers.resize(StrategyTable::ValueCount);
                    made[s]->copyValues(numbers.data());
                }
            } else {
                std::unique_ptr<BestPlayFigures> figures;
                try {
                    if (made[s])
                        figures = figuresMaker(*made[s], shared.cancel);
                } catch (const std::exception&) {
                    figures.reset();
                }
                message.ok = figures && figures->totalShare.size() <= MaxTotals;
                if (message.ok) {
                    message.boxMeans = figures->boxMeans;
                    message.expectedTotal = figures->expectedTotal;
                    message.totalsSimulated = figures->totalsSimulated;
                    message.simulatedGames = figures->simulatedGames;
                    numbers = figures->totalShare;
                }
            }
            message.count = numbers.size();
            if (!writeAll(out, &message, sizeof message) || !writeAll(out, numbers.data(), numbers.size() * sizeof(double)))
                ::_exit(1);
        }
    } catch (...) {
        ::_exit(1);
    }
    ::_exit(0);
}

} // namespace kwintop
