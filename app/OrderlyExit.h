#pragma once

#include <QObject>
#include <QTimer>

class QSocketNotifier;
class QWidget;

namespace kwintop {

class Program;

// The ends of a run that come from outside the game. SIGTERM and SIGHUP (a
// logout or shutdown) and SIGINT (Ctrl+C in a terminal) run the close of
// "&Exit", so each board writes its settings and the run ends with status
// 0; a question left open is answered first, the name prompt with the name
// it shows and any other as cancelled. A second signal while that close is
// under way ends the process at once. The session manager's request to save
// writes the settings. One at a time: the signals are the process's, and
// what they did before comes back when it goes.
class OrderlyExit : public QObject {
    Q_OBJECT
public:
    explicit OrderlyExit(Program& program);
    ~OrderlyExit() override;
    OrderlyExit(const OrderlyExit&) = delete;
    OrderlyExit& operator=(const OrderlyExit&) = delete;

private:
    void signalled();
    // One step of the close: answer the open question, or, once no
    // question's loop is left, close the windows.
    void step();
    static void answer(QWidget* question);

    Program& m_program;
    QSocketNotifier* m_notifier = nullptr;
    QTimer m_steps;
    int m_closeLevel = 0; // the event loop the windows close from
    int m_waited = 0;     // steps without a question, waiting for that loop
};

} // namespace kwintop
