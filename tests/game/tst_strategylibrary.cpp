#include "StrategyLibrary.h"

#include <QtTest>

#include <QDir>

#include <sched.h>

#include <thread>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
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
    void nothingHappensUntilAsked();
    void tablesComeOneAfterTheOther();
    void aFailedSolveIsReported();
    void closingStopsWorkInProgress();
    void preparedWorkGivesWayToEveryOther();
    void aTableAskedForIsNotLeftToTheBackground();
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
    // of each, all at the lowest priority; then the thread is gone.
    const int threads = threadCount();
    std::mutex mutex;
    std::vector<std::string> done;
    std::vector<int> policies;
    auto note = [&](const std::string& what) {
        std::lock_guard lock(mutex);
        done.push_back(what);
        policies.push_back(sched_getscheduler(0));
    };
    // The tables are worked out only for the last turn of a game: what is
    // checked is the order and the priority of the work, and a whole table
    // at the lowest priority may get almost no processor time on a busy
    // machine (under the sanitizers, beside other tests, minutes).
    StrategyLibrary library(
        [&](int rolls, const std::atomic<bool>& cancel) {
            note("table " + std::to_string(rolls));
            return StrategyTable::solve(rolls, &cancel, StrategyTable::AllFilled & ~1);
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
    std::lock_guard lock(mutex);
    QCOMPARE(done, (std::vector<std::string>{"table 3", "table 5", "figures 3", "figures 5"}));
    QCOMPARE(policies, std::vector<int>(4, SCHED_IDLE));
    QVERIFY(waitFor([&] { return threadCount() == threads; }));
}

void TestStrategyLibrary::aTableAskedForIsNotLeftToTheBackground()
{
    // A machine so busy that the background never gets a turn: its solve
    // only ends when stopped. A table asked for is worked out beside it at
    // the ordinary priority, and the background's solve of it is stopped.
    // (The counts outlive the test: the background may only see its stop
    // after the library is gone.)
    static std::atomic<int> stopped{0};
    static std::atomic<int> idleSolves{0};
    StrategyLibrary library([](int rolls, const std::atomic<bool>& cancel) -> std::unique_ptr<StrategyTable> {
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

void TestStrategyLibrary::closingDoesNotWaitForTheBackground()
{
    // A machine so busy that the background gets no processor time: it sees
    // the stop only long after the library has gone, which must not wait
    // for it. What the background still holds stays valid until it ends.
    struct Late {
        std::atomic<bool> started{false};
        std::atomic<bool> done{false};
    };
    const auto late = std::make_shared<Late>();
    const int threads = threadCount();
    std::chrono::steady_clock::time_point start;
    {
        StrategyLibrary library([late](int, const std::atomic<bool>&) -> std::unique_ptr<StrategyTable> {
            if (sched_getscheduler(0) != SCHED_IDLE)
                return nullptr;
            late->started = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1500));
            late->done = true;
            return nullptr;
        });
        library.prepare();
        QVERIFY(waitFor([&] { return late->started.load(); }));
        start = std::chrono::steady_clock::now();
    }
    QVERIFY(std::chrono::steady_clock::now() - start < std::chrono::milliseconds(1000));
    QVERIFY(!late->done);
    // It finishes its table and goes, touching nothing of the library's.
    QVERIFY(waitFor([&] { return late->done && threadCount() == threads; }));
}

QTEST_APPLESS_MAIN(TestStrategyLibrary)
#include "tst_strategylibrary.moc"
