#include "OrderlyExit.h"

#include "Program.h"

#include <QApplication>
#include <QDialog>
#include <QInputDialog>
#include <QSessionManager>
#include <QSocketNotifier>
#include <QThread>
#include <QWidget>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <iterator>

#include <fcntl.h>
#include <unistd.h>

namespace kwintop {

namespace {

constexpr int Signals[] = {SIGTERM, SIGHUP, SIGINT};

// The handler may only do what is safe in a signal handler: it notes the
// signal and wakes the event loop through a pipe, and the close itself runs
// on the user-interface thread.
int wakeUp[2] = {-1, -1};
// An exchange, as two signals may arrive at once on two threads.
std::atomic<int> caught{0};
static_assert(std::atomic<int>::is_always_lock_free);
struct sigaction before[std::size(Signals)];

extern "C" void onSignal(int signal)
{
    if (caught.exchange(signal) != 0) {
        // The close is under way (or stuck): end now, by this signal.
        struct sigaction fallback {};
        fallback.sa_handler = SIG_DFL;
        ::sigaction(signal, &fallback, nullptr);
        ::raise(signal);
        return;
    }
    const int saved = errno;
    const char byte = char(signal);
    [[maybe_unused]] const ssize_t written = ::write(wakeUp[1], &byte, 1);
    errno = saved;
}

} // namespace

OrderlyExit::OrderlyExit(Program& program)
    : m_program(program)
{
    m_steps.setInterval(10);
    connect(&m_steps, &QTimer::timeout, this, &OrderlyExit::step);

    caught = 0;
    if (::pipe2(wakeUp, O_CLOEXEC | O_NONBLOCK) == 0) {
        m_notifier = new QSocketNotifier(wakeUp[0], QSocketNotifier::Read, this);
        connect(m_notifier, &QSocketNotifier::activated, this, &OrderlyExit::signalled);
        struct sigaction action {};
        action.sa_handler = onSignal;
        action.sa_flags = SA_RESTART; // a read or write the signal interrupts goes on
        sigemptyset(&action.sa_mask);
        for (int s : Signals)
            sigaddset(&action.sa_mask, s);
        for (std::size_t i = 0; i < std::size(Signals); ++i)
            ::sigaction(Signals[i], &action, &before[i]);
    }

    // Where the desktop's session manager asks, the settings are saved
    // without closing anything.
    connect(qApp, &QGuiApplication::commitDataRequest, this, [this](QSessionManager&) { m_program.saveSettings(); });
    connect(qApp, &QGuiApplication::saveStateRequest, this, [this](QSessionManager&) { m_program.saveSettings(); });
}

OrderlyExit::~OrderlyExit()
{
    if (wakeUp[0] >= 0) {
        for (std::size_t i = 0; i < std::size(Signals); ++i)
            ::sigaction(Signals[i], &before[i], nullptr);
        ::close(wakeUp[0]);
        ::close(wakeUp[1]);
        wakeUp[0] = wakeUp[1] = -1;
    }
}

void OrderlyExit::signalled()
{
    char bytes[16];
    while (::read(wakeUp[0], bytes, sizeof bytes) > 0) {
    }
    m_notifier->setEnabled(false);
    // Each open question runs a loop of its own on top of the one the
    // close must run from.
    int questions = 0;
    for (const QWidget* w : QApplication::topLevelWidgets())
        questions += w->isVisible() && w->isModal() ? 1 : 0;
    m_closeLevel = std::max(0, QThread::currentThread()->loopLevel() - questions);
    m_steps.start();
    step();
}

void OrderlyExit::step()
{
    if (QWidget* question = QApplication::activeModalWidget()) {
        answer(question);
        return;
    }
    // A question just answered still has its loop on the stack; the
    // windows close once it has returned, as after a click on "&Exit".
    // (A window made modal without a loop of its own would keep the level
    // up for ever; after a second the close goes ahead regardless.)
    if (QThread::currentThread()->loopLevel() > m_closeLevel && ++m_waited < 100)
        return;
    m_steps.stop();
    m_program.exitFromBoardInUse();
}

void OrderlyExit::answer(QWidget* question)
{
    // The name prompt keeps what it shows, so a finished game is entered
    // as it would be with OK; every other question is cancelled.
    if (auto* prompt = qobject_cast<QInputDialog*>(question))
        prompt->accept();
    else if (auto* dialog = qobject_cast<QDialog*>(question))
        dialog->reject();
    else
        question->close();
}

} // namespace kwintop
