#include "StrategyLibrary.h"

#include <QtTest>

#include <QDir>

#include <sched.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <thread>

#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <mutex>
#include <new>
#include <optional>
#include <stdexcept>
#include <vector>

using namespace kwintop;

// Every allocation of the program is counted, to show that making a
// library allocates nothing.
namespace {
std::atomic<long> allocations{0};
}

void* operator new(std::size_t size)
{
    ++allocations;
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}

namespace {

int threadCount()
{
    return static_cast<int>(QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}

bool waitFor(const std::function<bool()>& ready);

// The threads of the test itself, before any library.
int testThreads = 0;

// The test's own threads alone, once what earlier tests left is gone: the
// thread of a closed library that waits for its killed background process
// to end, which on a busy machine may take a while.
int onlyTheTestsThreads()
{
    waitFor([] { return threadCount() == testThreads; });
    return threadCount();
}

// A solver the test lets finish: each call waits for a go (or for the
// library's cancel), then hands back a table or fails as told.
struct GatedSolver {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<int> asked;
    int released = 0;
    bool fail = false;

    StrategyLibrary::Solver solver()
    {
        return [this](int rolls, const std::atomic<bool>& cancel) -> std::unique_ptr<StrategyTable> {
            std::unique_lock lock(mutex);
            asked.push_back(rolls);
            changed.notify_all();
            const std::size_t mine = asked.size();
            while (released < static_cast<int>(mine) && !cancel)
                changed.wait_for(lock, std::chrono::milliseconds(5));
            if (cancel)
                return nullptr;
            if (fail)
                throw std::runtime_error("no memory");
            lock.unlock();
            return StrategyTable::solve(rolls);
        };
    }
    void release()
    {
        std::lock_guard lock(mutex);
        ++released;
        changed.notify_all();
    }
    std::size_t askedCount()
    {
        std::lock_guard lock(mutex);
        return asked.size();
    }
};

// Memory this process shares with the library's background process, which
// has a copy of everything else: what the solvers there note is seen here.
// Never unmapped; the tests make only a few.
template <class T>
T& sharedWithTheBackground()
{
    void* place = ::mmap(nullptr, sizeof(T), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (place == MAP_FAILED)
        throw std::bad_alloc();
    return *new (place) T;
}

// A table that costs no solving: only where the numbers go is wanted.
std::unique_ptr<StrategyTable> standIn(int rolls, const std::vector<double>& values, std::size_t solved = 0)
{
    return StrategyTable::fromValues(rolls, solved, values.data());
}

// Generous, because a real table is solved here: a few seconds in a plain
// build, several times that under the sanitizers on a busy machine.
bool waitFor(const std::function<bool()>& ready)
{
    for (int i = 0; i < 24000 && !ready(); ++i)
        QTest::qSleep(5);
    return ready();
}

} // namespace

class TestStrategyLibrary : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { testThreads = threadCount(); }
    void nothingHappensUntilAsked();
    void tablesComeOneAfterTheOther();
    void aFailedSolveIsReported();
    void closingStopsWorkInProgress();
    void preparedWorkGivesWayToEveryOther();
    void handsBackExactlyWhatTheBackgroundMade();
    void aTableAskedForIsNotLeftToTheBackground();
    void closingDoesNotWaitForTheBackground_data();
    void closingDoesNotWaitForTheBackground();
};

void TestStrategyLibrary::nothingHappensUntilAsked()
{
    // The program makes its library at start-up: no memory, no thread.
    const int threads = threadCount();
    {
        const long before = allocations;
        auto library = std::optional<StrategyLibrary>(std::in_place);
        const long made = allocations - before;
        QCOMPARE(made, 0L);
        QCOMPARE(threadCount(), threads);
        const long beforeEnd = allocations;
        library.reset();
        QCOMPARE(allocations - beforeEnd, 0L);
    }

    GatedSolver gate;
    {
        StrategyLibrary library(gate.solver());
        QTest::qSleep(20);
        QCOMPARE(gate.askedCount(), std::size_t(0));
        QVERIFY(!library.table(999)); // no table for unlimited rolls, and no work either
        QTest::qSleep(20);
        QCOMPARE(gate.askedCount(), std::size_t(0));
    }
}

void TestStrategyLibrary::tablesComeOneAfterTheOther()
{
    GatedSolver gate;
    StrategyLibrary library(gate.solver());
    QVERIFY(!library.table(5));
    QVERIFY(!library.table(3));
    QVERIFY(waitFor([&] { return gate.askedCount() == 1; }));
    QVERIFY(!library.table(5)); // asked again while working: no second start
    QTest::qSleep(20);
    QCOMPARE(gate.askedCount(), std::size_t(1)); // one solve at a time

    gate.release();
    QVERIFY(waitFor([&] { return library.table(5) != nullptr; }));
    QCOMPARE(library.table(5)->rollsPerTurn(), 5);
    QVERIFY(!library.table(3));
    gate.release();
    QVERIFY(waitFor([&] { return library.table(3) != nullptr; }));
    QCOMPARE(library.table(3)->rollsPerTurn(), 3);
    QCOMPARE(gate.asked, (std::vector<int>{5, 3}));
    QVERIFY(!library.failed(3) && !library.failed(5));
}

void TestStrategyLibrary::aFailedSolveIsReported()
{
    GatedSolver gate;
    gate.fail = true;
    StrategyLibrary library(gate.solver());
    QVERIFY(!library.table(3));
    gate.release();
    QVERIFY(waitFor([&] { return library.failed(3); }));
    QVERIFY(!library.table(3)); // and it is not tried again
    QTest::qSleep(20);
    QCOMPARE(gate.askedCount(), std::size_t(1));
}

void TestStrategyLibrary::closingStopsWorkInProgress()
{
    GatedSolver gate;
    const auto start = std::chrono::steady_clock::now();
    {
        StrategyLibrary library(gate.solver());
        library.table(3);
        QVERIFY(waitFor([&] { return gate.askedCount() == 1; }));
    } // never released: only the cancel ends the solve
    QVERIFY(std::chrono::steady_clock::now() - start < std::chrono::seconds(5));
}

void TestStrategyLibrary::preparedWorkGivesWayToEveryOther()
{
    // Set going once the first board shows: both tables, then the figures
    // of each, all at the lowest priority and in a process of their own, so
    // that the program's end never waits for them; then that process and
    // the thread waiting on it are gone. The tables are stand-ins: the test
    // needs only moments of a processor that a loaded machine leaves the
    // background so little of.
    struct Seen {
        std::atomic<int> count{0};
        char what[8][16]{};
        std::array<int, 8> policy{};
        std::array<pid_t, 8> process{};
    };
    Seen& seen = sharedWithTheBackground<Seen>();
    const int threads = onlyTheTestsThreads();
    auto note = [&seen](const std::string& what) {
        const int i = seen.count;
        if (i >= 8)
            return;
        std::snprintf(seen.what[i], sizeof seen.what[i], "%s", what.c_str());
        seen.policy[static_cast<std::size_t>(i)] = sched_getscheduler(0);
        seen.process[static_cast<std::size_t>(i)] = ::getpid();
        seen.count = i + 1;
    };
    const std::vector<double> values(StrategyTable::ValueCount, 0.0);
    StrategyLibrary library(
        [&](int rolls, const std::atomic<bool>&) {
            note("table " + std::to_string(rolls));
            return standIn(rolls, values);
        },
        [&](const StrategyTable& table, const std::atomic<bool>&) {
            note("figures " + std::to_string(table.rollsPerTurn()));
            auto figures = std::make_unique<BestPlayFigures>();
            figures->rollsPerTurn = table.rollsPerTurn();
            return figures;
        });
    QVERIFY(!library.figures(7));
    library.prepare();
    library.prepare();
    QVERIFY(!library.figures(5)); // asked while waiting: nothing more
    QVERIFY(waitFor([&] { return library.figures(5) != nullptr; }));
    QCOMPARE(library.figures(5)->rollsPerTurn, 5);
    QCOMPARE(library.figures(3)->rollsPerTurn, 3);
    QVERIFY(library.table(3) && library.table(5));
    std::vector<std::string> done;
    std::vector<int> policies;
    for (int i = 0; i < seen.count; ++i) {
        done.emplace_back(seen.what[i]);
        policies.push_back(seen.policy[static_cast<std::size_t>(i)]);
        QVERIFY(seen.process[static_cast<std::size_t>(i)] != ::getpid());
    }
    QCOMPARE(done, (std::vector<std::string>{"table 3", "table 5", "figures 3", "figures 5"}));
    QCOMPARE(policies, std::vector<int>(4, SCHED_IDLE));
    QVERIFY(waitFor([&] { return threadCount() == threads; }));
    // Reaped: no process of it is left, not even a zombie.
    QCOMPARE(::kill(seen.process[0], 0), -1);
    QCOMPARE(errno, ESRCH);
}

void TestStrategyLibrary::handsBackExactlyWhatTheBackgroundMade()
{
    // Whatever the background process makes comes back to the program bit
    // for bit: every value of a table (not-a-number for states no game
    // reaches, signed zeros, the extremes of a double) and every field of
    // the figures, with an empty spread of totals for figures drawn from no
    // simulated games.
    auto valuesFor = [](int rolls) {
        std::vector<double> values(StrategyTable::ValueCount);
        const double odd[] = {std::numeric_limits<double>::quiet_NaN(), -0.0, 0.0,
                              std::numeric_limits<double>::denorm_min(), std::numeric_limits<double>::max(),
                              -std::numeric_limits<double>::infinity()};
        for (std::size_t i = 0; i < values.size(); ++i)
            values[i] = i % 97 < std::size(odd) ? odd[i % 97] : static_cast<double>(i) / 7.0 + rolls;
        return values;
    };
    auto figuresFor = [](int rolls) {
        BestPlayFigures figures;
        figures.rollsPerTurn = rolls;
        for (std::size_t i = 0; i < figures.boxMeans.size(); ++i)
            figures.boxMeans[i] = 1.0 / 3.0 * static_cast<double>(i + 1) + rolls;
        figures.expectedTotal = 256.49221 + rolls;
        if (rolls == 3) {
            figures.totalShare.resize(1201);
            for (std::size_t t = 0; t < figures.totalShare.size(); ++t)
                figures.totalShare[t] = t % 5 == 0 ? 0.0 : 1.0 / static_cast<double>(t + 3);
            figures.totalsSimulated = true;
            figures.simulatedGames = 200000;
        }
        return figures;
    };
    StrategyLibrary library(
        [&](int rolls, const std::atomic<bool>&) { return standIn(rolls, valuesFor(rolls), 1000u + rolls); },
        [&](const StrategyTable& table, const std::atomic<bool>&) {
            return std::make_unique<BestPlayFigures>(figuresFor(table.rollsPerTurn()));
        });
    library.prepare();
    QVERIFY(waitFor([&] { return library.figures(5) != nullptr; }));
    for (int rolls : {3, 5}) {
        const StrategyTable* table = library.table(rolls);
        QVERIFY(table);
        QCOMPARE(table->rollsPerTurn(), rolls);
        QCOMPARE(table->solvedStates(), std::size_t(1000u + rolls));
        std::vector<double> back(StrategyTable::ValueCount);
        table->copyValues(back.data());
        const std::vector<double> sent = valuesFor(rolls);
        QVERIFY(std::memcmp(back.data(), sent.data(), back.size() * sizeof(double)) == 0);

        const BestPlayFigures* figures = library.figures(rolls);
        const BestPlayFigures made = figuresFor(rolls);
        QVERIFY(figures);
        QCOMPARE(figures->rollsPerTurn, rolls);
        QVERIFY(figures->boxMeans == made.boxMeans);
        QCOMPARE(figures->expectedTotal, made.expectedTotal);
        QVERIFY(figures->totalShare == made.totalShare);
        QCOMPARE(figures->totalsSimulated, made.totalsSimulated);
        QCOMPARE(figures->simulatedGames, made.simulatedGames);
    }
}

void TestStrategyLibrary::aTableAskedForIsNotLeftToTheBackground()
{
    // A machine so busy that the background never gets a turn: its solve
    // only ends when stopped. A table asked for is worked out beside it at
    // the ordinary priority, and the background's solve of it is stopped.
    // (The counts are the background process's as well.)
    struct Counts {
        std::atomic<int> stopped{0};
        std::atomic<int> idleSolves{0};
    };
    Counts& counts = sharedWithTheBackground<Counts>();
    std::atomic<int>& stopped = counts.stopped;
    std::atomic<int>& idleSolves = counts.idleSolves;
    StrategyLibrary library([&](int rolls, const std::atomic<bool>& cancel) -> std::unique_ptr<StrategyTable> {
        if (sched_getscheduler(0) == SCHED_IDLE) {
            ++idleSolves;
            while (!cancel)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            ++stopped;
            return nullptr;
        }
        return StrategyTable::solve(rolls, &cancel);
    });
    library.prepare();
    QVERIFY(waitFor([&] { return idleSolves == 1; }));
    QVERIFY(!library.table(3));
    QVERIFY(waitFor([&] { return library.table(3) != nullptr; }));
    QCOMPARE(library.table(3)->rollsPerTurn(), 3);
    QVERIFY(waitFor([&] { return stopped == 1; }));
    QVERIFY(!library.failed(3));
    // The background has gone on to the next table, still waiting its turn.
    QVERIFY(waitFor([&] { return idleSolves == 2; }));
    QVERIFY(!library.figures(3));
}

void TestStrategyLibrary::closingDoesNotWaitForTheBackground_data()
{
    QTest::addColumn<bool>("neverRuns");
    // Busy with something that does not look at the stop.
    QTest::newRow("busy") << false;
    // A machine so busy that the background gets no processor time at all:
    // here it is stopped by the system, and never sees the stop.
    QTest::newRow("never runs") << true;
}

void TestStrategyLibrary::closingDoesNotWaitForTheBackground()
{
    // The library goes without waiting for the background to see the stop:
    // the background is killed, and it never finishes what it was on. Once
    // gone it is reaped, with the thread that waited on it.
    QFETCH(bool, neverRuns);
    struct Late {
        std::atomic<pid_t> process{0};
        std::atomic<bool> done{false};
    };
    Late& late = sharedWithTheBackground<Late>();
    const int threads = onlyTheTestsThreads();
    std::chrono::steady_clock::time_point start;
    {
        StrategyLibrary library([&late](int, const std::atomic<bool>&) -> std::unique_ptr<StrategyTable> {
            if (sched_getscheduler(0) != SCHED_IDLE)
                return nullptr;
            late.process = ::getpid();
            std::this_thread::sleep_for(std::chrono::milliseconds(1500));
            late.done = true;
            return nullptr;
        });
        library.prepare();
        QVERIFY(waitFor([&] { return late.process != 0; }));
        QVERIFY(late.process != ::getpid());
        if (neverRuns)
            QCOMPARE(::kill(late.process, SIGSTOP), 0);
        start = std::chrono::steady_clock::now();
    }
    QVERIFY(std::chrono::steady_clock::now() - start < std::chrono::milliseconds(1000));
    QVERIFY(waitFor([&] { return threadCount() == threads; }));
    QCOMPARE(::kill(late.process, 0), -1);
    QCOMPARE(errno, ESRCH);
    QVERIFY(!late.done);
}

QTEST_APPLESS_MAIN(TestStrategyLibrary)
#include "tst_strategylibrary.moc"
