// kwintop_bench_probe [--settle MS] PROGRAM [ARGS...]
// kwintop_bench_probe --rolls N --board dice|numbers PROGRAM [ARGS...]
// kwintop_bench_probe --idle SECONDS [--board dice|numbers] PROGRAM [ARGS...]
//
// Starts PROGRAM on the X display, watches it from outside and reports its
// figures as key=value lines, then ends it. Exit status 0 when every figure
// was taken.
//
// Start-up (the first form):
//   mapped_ms   from just before the launch until the X server mapped the
//               program's first top-level window (its MapNotify on the root
//               window; nothing is polled)
//   painted_ms  until the first drawing into that window reached the server
//               (a Damage event on the root window inside the window)
//   cpu_ms      the CPU time the program had used when its window was
//               mapped, all threads (/proc/PID/task/*/schedstat)
//   vmhwm_kb    the program's peak resident memory (VmHWM), read MS
//               milliseconds after the window was mapped (default 500), so
//               that the first paint and the work right after it are in
//
// Rolls: picks the board on Kwintop's start-up window (a left press on the
// title gives the dice board, a right press the numbers board), then plays:
// two presses on "&Roll" a turn, each timed from the X press (XTest) until
// the first Damage event that falls on the dice area of the board, then a
// press on the next box button, and "Re&start" after twelve boxes. The
// settings store must have the zero-score question off (Warning=0), so that
// no box asks. Reports roll_ms, the median over N rolls, roll_p90_ms and
// roll_missed, the presses that repainted no die within two seconds (a roll
// that happens to show the same five faces).
//
// Idle: with --board, picks the board as above; then waits until the work
// the game does in the background at the lowest priority (the best play,
// in a process of its own at SCHED_IDLE) is over, at most five minutes, and reports how
// long it went on after the board was open, prepare_s, and the CPU time
// the program used meanwhile, prepare_cpu_ms (utime + stime, which unlike
// schedstat keeps the time of threads that have ended, with that of the
// reaped background process); then waits SECONDS and reports the CPU time used
// meanwhile: idle_cpu_ms from utime + stime of /proc/PID/stat (in clock
// ticks), idle_run_ms from schedstat (in ns, all threads).
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <sys/select.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

double nowMs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

long peakResidentKb(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0)
            return std::strtol(line.c_str() + 6, nullptr, 10);
    }
    return -1;
}

// CPU time of all the program's threads so far, in milliseconds.
double runMs(pid_t pid)
{
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    DIR* dir = opendir(tasks.c_str());
    if (!dir)
        return -1;
    double ns = 0;
    while (dirent* entry = readdir(dir)) {
        if (entry->d_name[0] == '.')
            continue;
        std::ifstream stat(tasks + "/" + entry->d_name + "/schedstat");
        double onCpu = 0;
        if (stat >> onCpu)
            ns += onCpu;
    }
    closedir(dir);
    return ns / 1e6;
}

// utime + stime of the whole process and its reaped children, in
// milliseconds.
double cpuTicksMs(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string all((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const auto close = all.rfind(')'); // the command name may hold blanks
    if (close == std::string::npos)
        return -1;
    std::istringstream fields(all.substr(close + 2));
    std::string field;
    // utime, stime, and the same of the children reaped (best play's
    // background process, once its work is done).
    double ticks = 0;
    for (int i = 3; fields >> field; ++i) { // field 3 is the state
        if (i >= 14)
            ticks += std::strtod(field.c_str(), nullptr);
        if (i == 17)
            break;
    }
    return ticks * 1000.0 / double(sysconf(_SC_CLK_TCK));
}

double percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return -1;
    std::sort(v.begin(), v.end());
    const double at = p * double(v.size() - 1);
    const auto lo = std::size_t(at);
    const auto hi = std::min(lo + 1, v.size() - 1);
    return v[lo] + (v[hi] - v[lo]) * (at - double(lo));
}

struct Rect {
    int x, y, w, h;
    bool meets(const Rect& o) const { return x < o.x + o.w && o.x < x + w && y < o.y + o.h && o.y < y + h; }
};

// The places the probe presses and watches on a board, in pixels of the
// window (the designs' twips divided by 15). The dice board stands its
// scorecard 8 pixels lower than the numbers board.
struct BoardPlaces {
    Rect dice; // the five numerals or pictures
    Rect roll;
    int drop;
};
constexpr BoardPlaces NumbersBoard{{20, 16, 267, 47}, {312, 16, 80, 73}, 0};
constexpr BoardPlaces DiceBoard{{19, 22, 279, 44}, {320, 16, 80, 73}, 8};
// The box buttons of boxes 0 to 11 (Ones to Kwintop), 67 x 21, and Restart.
constexpr int BoxLefts[] = {16, 16, 16, 16, 16, 16, 168, 168, 168, 168, 168, 304};
constexpr int BoxTops[] = {176, 208, 240, 272, 304, 336, 176, 208, 240, 272, 304, 176};
constexpr Rect Restart{258, 392, 67, 33};
// The title of the start-up window.
constexpr Rect Title{8, 16, 356, 55};

class Probe {
public:
    ~Probe()
    {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
        if (m_display)
            XCloseDisplay(m_display);
    }

    bool open()
    {
        m_display = XOpenDisplay(nullptr);
        if (!m_display) {
            std::fprintf(stderr, "cannot open the X display\n");
            return false;
        }
        int error = 0, major = 0;
        if (!XDamageQueryExtension(m_display, &m_damageEvent, &error)
            || !XTestQueryExtension(m_display, &error, &error, &major, &error)) {
            std::fprintf(stderr, "the X server lacks the Damage or XTEST extension\n");
            return false;
        }
        fcntl(ConnectionNumber(m_display), F_SETFD, FD_CLOEXEC);
        m_root = DefaultRootWindow(m_display);
        XSelectInput(m_display, m_root, SubstructureNotifyMask);
        // Damage on the root window reports drawing into every window.
        XDamageCreate(m_display, m_root, XDamageReportRawRectangles);
        XSync(m_display, False);
        return true;
    }

    bool launch(char** argv)
    {
        m_launched = nowMs();
        m_pid = fork();
        if (m_pid == 0) {
            execvp(argv[0], argv);
            _exit(127);
        }
        return m_pid > 0;
    }

    pid_t pid() const { return m_pid; }
    double launched() const { return m_launched; }

    // Waits for the next top-level window to be mapped; its place on the
    // root window in `place`, the time in `at`. False on a timeout or when
    // the program has ended.
    bool waitForMap(Window& window, Rect& place, double& at, double timeoutMs = 30000)
    {
        return waitFor(timeoutMs, [&](const XEvent& e) {
            if (e.type != MapNotify || e.xmap.override_redirect)
                return false;
            at = nowMs();
            window = e.xmap.window;
            XWindowAttributes a{};
            XGetWindowAttributes(m_display, window, &a);
            place = {a.x, a.y, a.width, a.height};
            return true;
        });
    }

    // Waits for drawing that falls inside `area` (root coordinates).
    bool waitForDamage(const Rect& area, double& at, double timeoutMs)
    {
        return waitFor(timeoutMs, [&](const XEvent& e) {
            if (e.type != m_damageEvent + XDamageNotify)
                return false;
            const auto& d = reinterpret_cast<const XDamageNotifyEvent&>(e);
            const Rect drawn{d.area.x, d.area.y, d.area.width, d.area.height};
            if (!drawn.meets(area))
                return false;
            at = nowMs();
            return true;
        });
    }

    // Lets whatever the program draws now pass, until it has drawn nothing
    // for `quietMs` (or for at most two seconds, as a clock may tick).
    void settle(double quietMs)
    {
        const double until = nowMs() + 2000;
        double at = 0;
        while (nowMs() < until && waitForDamage({0, 0, 1 << 15, 1 << 15}, at, quietMs)) {
        }
    }

    void press(int x, int y, unsigned button, double& at)
    {
        XTestFakeMotionEvent(m_display, -1, x, y, CurrentTime);
        at = nowMs();
        XTestFakeButtonEvent(m_display, button, True, CurrentTime);
        XFlush(m_display);
    }

    void release(unsigned button)
    {
        XTestFakeButtonEvent(m_display, button, False, CurrentTime);
        XFlush(m_display);
    }

    void click(int x, int y, unsigned button)
    {
        double at = 0;
        press(x, y, button, at);
        release(button);
    }

private:
    bool waitFor(double timeoutMs, const std::function<bool(const XEvent&)>& wanted)
    {
        const double deadline = nowMs() + timeoutMs;
        const int fd = ConnectionNumber(m_display);
        for (;;) {
            while (XPending(m_display)) {
                XEvent e;
                XNextEvent(m_display, &e);
                if (wanted(e))
                    return true;
            }
            const double left = deadline - nowMs();
            if (left <= 0 || waitpid(m_pid, nullptr, WNOHANG) == m_pid)
                return false;
            fd_set fds;
            FD_ZERO(&fds);
            FD_SET(fd, &fds);
            timeval wait{0, long(std::min(left, 100.0) * 1000)};
            select(fd + 1, &fds, nullptr, nullptr, &wait);
        }
    }

    Display* m_display = nullptr;
    Window m_root = 0;
    int m_damageEvent = 0;
    pid_t m_pid = -1;
    double m_launched = 0;
};

int startUp(Probe& probe, long settleMs)
{
    Window window = 0;
    Rect place{};
    double mapped = 0, painted = 0;
    if (!probe.waitForMap(window, place, mapped)) {
        std::fprintf(stderr, "no window was mapped\n");
        return 1;
    }
    const double cpu = runMs(probe.pid());
    const bool drawn = probe.waitForDamage(place, painted, 10000);
    const double rest = settleMs - (nowMs() - mapped);
    if (rest > 0)
        usleep(useconds_t(rest * 1000));
    const long hwm = peakResidentKb(probe.pid());
    std::printf("mapped_ms=%.1f\n", mapped - probe.launched());
    if (drawn)
        std::printf("painted_ms=%.1f\n", painted - probe.launched());
    std::printf("cpu_ms=%.1f\nvmhwm_kb=%ld\n", cpu, hwm);
    return drawn && hwm > 0 ? 0 : 1;
}

// Picks the board on the start-up window and waits until it is on screen.
bool openBoard(Probe& probe, bool dice, Rect& board)
{
    Window window = 0;
    Rect splash{};
    double at = 0;
    if (!probe.waitForMap(window, splash, at) || !probe.waitForDamage(splash, at, 10000)) {
        std::fprintf(stderr, "no start-up window\n");
        return false;
    }
    probe.click(splash.x + Title.x + Title.w / 2, splash.y + Title.y + Title.h / 2, dice ? Button1 : Button3);
    if (!probe.waitForMap(window, board, at, 10000)) {
        std::fprintf(stderr, "no board was shown\n");
        return false;
    }
    probe.settle(500);
    return true;
}

int rolls(Probe& probe, int count, bool dice)
{
    const BoardPlaces& places = dice ? DiceBoard : NumbersBoard;
    Rect board{};
    if (!openBoard(probe, dice, board))
        return 1;
    const Rect diceArea{board.x + places.dice.x, board.y + places.dice.y, places.dice.w, places.dice.h};
    auto centre = [&](const Rect& r, int drop) {
        return std::make_pair(board.x + r.x + r.w / 2, board.y + r.y + drop + r.h / 2);
    };

    std::vector<double> times;
    int missed = 0, box = 0, rollsThisTurn = 0;
    while (int(times.size()) + missed < count) {
        if (rollsThisTurn == 2) {
            // The roll is used up: score the next box, whose turn opens with
            // a roll of its own; after twelve boxes start a new game.
            if (box == 12) {
                const auto [x, y] = centre(Restart, places.drop);
                probe.click(x, y, Button1);
                box = 0;
            } else {
                const auto [x, y] = centre({BoxLefts[box], BoxTops[box], 67, 21}, places.drop);
                probe.click(x, y, Button1);
                ++box;
            }
            rollsThisTurn = 0;
            probe.settle(150);
            continue;
        }
        const auto [x, y] = centre(places.roll, 0);
        double pressed = 0, repainted = 0;
        probe.press(x, y, Button1, pressed);
        if (probe.waitForDamage(diceArea, repainted, 2000))
            times.push_back(repainted - pressed);
        else
            ++missed;
        probe.release(Button1);
        ++rollsThisTurn;
        probe.settle(60);
    }
    std::printf("roll_ms=%.2f\nroll_p90_ms=%.2f\nroll_missed=%d\n", percentile(times, 0.5), percentile(times, 0.9),
                missed);
    return times.empty() ? 1 : 0;
}

// Threads of the program, and of the processes it started (best play's
// background work runs in one), at the lowest priority (SCHED_IDLE, field
// 41 of each thread's stat).
int lowestPriorityThreads(pid_t pid)
{
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    DIR* dir = opendir(tasks.c_str());
    if (!dir)
        return 0;
    int count = 0;
    std::vector<pid_t> children;
    while (dirent* entry = readdir(dir)) {
        if (entry->d_name[0] == '.')
            continue;
        std::ifstream kids(tasks + "/" + entry->d_name + "/children");
        for (pid_t kid; kids >> kid;)
            children.push_back(kid);
        std::ifstream stat(tasks + "/" + entry->d_name + "/stat");
        std::string all((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
        const auto close = all.rfind(')');
        if (close == std::string::npos)
            continue;
        std::istringstream fields(all.substr(close + 2));
        std::string field;
        for (int i = 3; fields >> field; ++i) {
            if (i == 41) {
                count += field == "5"; // SCHED_IDLE
                break;
            }
        }
    }
    closedir(dir);
    for (pid_t kid : children)
        count += lowestPriorityThreads(kid);
    return count;
}

int idle(Probe& probe, int seconds, int board)
{
    if (board >= 0) {
        Rect place{};
        if (!openBoard(probe, board == 1, place))
            return 1;
    } else {
        Window window = 0;
        Rect place{};
        double at = 0;
        if (!probe.waitForMap(window, place, at))
            return 1;
        probe.settle(500);
    }
    // From /proc/PID/stat, which keeps the time of threads that have ended.
    const double openAt = nowMs(), openTicks = cpuTicksMs(probe.pid());
    // The background thread may take a moment to lower itself after the
    // board shows: it is looked for a little before its end is waited for.
    for (int i = 0; i < 10 && lowestPriorityThreads(probe.pid()) == 0; ++i)
        usleep(20000);
    while (lowestPriorityThreads(probe.pid()) > 0 && nowMs() - openAt < 300000)
        usleep(100000);
    if (board >= 0)
        std::printf("prepare_s=%.1f\nprepare_cpu_ms=%.0f\n", (nowMs() - openAt) / 1000,
                    cpuTicksMs(probe.pid()) - openTicks);

    const double ticks = cpuTicksMs(probe.pid()), run = runMs(probe.pid());
    sleep(unsigned(seconds));
    std::printf("idle_cpu_ms=%.0f\nidle_run_ms=%.1f\n", cpuTicksMs(probe.pid()) - ticks, runMs(probe.pid()) - run);
    return 0;
}

void usage(const char* self)
{
    std::fprintf(stderr,
                 "usage: %s [--settle MS] PROGRAM [ARGS...]\n"
                 "       %s --rolls N --board dice|numbers PROGRAM [ARGS...]\n"
                 "       %s --idle SECONDS [--board dice|numbers] PROGRAM [ARGS...]\n",
                 self, self, self);
}

} // namespace

int main(int argc, char* argv[])
{
    long settleMs = 500;
    int rollCount = 0, idleSeconds = 0, board = -1; // board: 1 dice, 0 numbers
    int first = 1;
    for (; first + 1 < argc && std::strncmp(argv[first], "--", 2) == 0; first += 2) {
        const std::string option = argv[first];
        const char* value = argv[first + 1];
        if (option == "--settle")
            settleMs = std::strtol(value, nullptr, 10);
        else if (option == "--rolls")
            rollCount = int(std::strtol(value, nullptr, 10));
        else if (option == "--idle")
            idleSeconds = int(std::strtol(value, nullptr, 10));
        else if (option == "--board" && (std::strcmp(value, "dice") == 0 || std::strcmp(value, "numbers") == 0))
            board = std::strcmp(value, "dice") == 0 ? 1 : 0;
        else {
            usage(argv[0]);
            return 2;
        }
    }
    if (first >= argc || (rollCount > 0 && board < 0)) {
        usage(argv[0]);
        return 2;
    }

    Probe probe;
    if (!probe.open())
        return 2;
    if (!probe.launch(argv + first)) {
        std::perror("fork");
        return 2;
    }
    if (rollCount > 0)
        return rolls(probe, rollCount, board == 1);
    if (idleSeconds > 0)
        return idle(probe, idleSeconds, board);
    return startUp(probe, settleMs);
}
