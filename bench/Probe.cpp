// kwintop_bench_probe [--settle MS] PROGRAM [ARGS...]
//
// Starts PROGRAM on the X display and reports, as key=value lines:
//   mapped_ms  time from just before the launch until the X server mapped
//              the program's first top-level window. The probe listens for
//              the MapNotify on the root window, so nothing is polled.
//   vmhwm_kb   the program's peak resident memory (VmHWM), read MS
//              milliseconds after the window was mapped (default 500), so
//              that the first paint is in.
// Then it ends the program. Exit status 0 when both figures were taken.
#include <X11/Xlib.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <string>
#include <sys/select.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

double millisecondsSince(const timespec& start)
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (now.tv_sec - start.tv_sec) * 1e3 + (now.tv_nsec - start.tv_nsec) / 1e6;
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

void stop(pid_t pid)
{
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
}

} // namespace

int main(int argc, char* argv[])
{
    int first = 1;
    long settleMs = 500;
    if (argc > 2 && std::strcmp(argv[1], "--settle") == 0) {
        settleMs = std::strtol(argv[2], nullptr, 10);
        first = 3;
    }
    if (first >= argc) {
        std::fprintf(stderr, "usage: %s [--settle MS] PROGRAM [ARGS...]\n", argv[0]);
        return 2;
    }

    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "cannot open the X display\n");
        return 2;
    }
    const int xfd = ConnectionNumber(display);
    fcntl(xfd, F_SETFD, FD_CLOEXEC);
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    XSync(display, False);

    timespec launched{};
    clock_gettime(CLOCK_MONOTONIC, &launched);
    const pid_t pid = fork();
    if (pid == 0) {
        execvp(argv[first], argv + first);
        _exit(127);
    }
    if (pid < 0) {
        std::perror("fork");
        return 2;
    }

    double mappedMs = -1;
    while (mappedMs < 0) {
        while (XPending(display)) {
            XEvent e;
            XNextEvent(display, &e);
            if (e.type == MapNotify && !e.xmap.override_redirect) {
                mappedMs = millisecondsSince(launched);
                break;
            }
        }
        if (mappedMs >= 0)
            break;
        if (millisecondsSince(launched) > 30000 || waitpid(pid, nullptr, WNOHANG) == pid) {
            std::fprintf(stderr, "%s mapped no window\n", argv[first]);
            stop(pid);
            return 1;
        }
        fd_set fds;
        FD_ZERO(&fds);
        FD_SET(xfd, &fds);
        timeval wait{0, 100000};
        select(xfd + 1, &fds, nullptr, nullptr, &wait);
    }

    usleep(static_cast<useconds_t>(settleMs) * 1000);
    const long hwm = peakResidentKb(pid);
    stop(pid);
    XCloseDisplay(display);
    std::printf("mapped_ms=%.1f\nvmhwm_kb=%ld\n", mappedMs, hwm);
    return hwm > 0 ? 0 : 1;
}
