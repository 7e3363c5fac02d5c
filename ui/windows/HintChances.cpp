/*
 * Works out the hint's lines without holding up the thread that asks. ask() puts a question into
 * the slot m_waiting and wakes the worker; work() takes it out, computes the lines and queues them
 * back to this object's thread. There they are stored for known() and sent out through answered(),
 * so the stored answer needs no lock.
 */
#include "HintChances.h"

#include "ChanceEngine.h"
#include "ChanceHint.h"

#include <QMetaObject>

namespace kwintop {

QString HintChances::Question::key() const
{
    QString k = QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8 %9 :")
                    .arg(rollsPerTurn)
                    .arg(reinterpret_cast<quintptr>(table))
                    .arg(position.filled)
                    .arg(position.upperTotal)
                    .arg(position.extraOpen)
                    .arg(position.rollsLeft)
                    .arg(position.total)
                    .arg(lowest)
                    .arg(highest);
    for (int d : position.dice)
        k += QLatin1Char(' ') + QString::number(d);
    return k;
}

HintChances::HintChances(QObject* parent)
    : QObject(parent)
{
}

HintChances::~HintChances()
{
    {
        // Set under the lock, or the worker could miss it between testing its condition and
        // falling asleep, and join() would wait forever.
        std::lock_guard<std::mutex> hold(m_lock);
        m_stop = true;
        m_waiting.reset();
    }
    m_cancel = true;
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

std::optional<QStringList> HintChances::known(const Question& question) const
{
    if (m_knownKey.isEmpty() || question.key() != m_knownKey)
        return std::nullopt;
    return m_knownLines;
}

int HintChances::ask(const Question& question)
{
    // A question replaced while it waits gets no answer: with 2 and then 3 asked while 1 is worked
    // on, answered() comes for 1 and 3.
    const int number = ++m_asked;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_waiting.emplace(number, question);
    }
    m_wake.notify_all();
    // The first question starts the thread. The notify above may come before it exists, but the
    // worker tests the slot before it sleeps.
    if (!m_thread.joinable())
        m_thread = std::thread([this] { work(); });
    return number;
}

void HintChances::work()
{
    for (;;) {
        std::optional<std::pair<int, Question>> waiting;
        {
            std::unique_lock<std::mutex> hold(m_lock);
            m_wake.wait(hold, [this] { return m_stop || m_waiting; });
            if (m_stop)
                return;
            waiting.swap(m_waiting);
        }
        const int number = waiting->first;
        const Question& q = waiting->second;
        auto& engine = m_engines[q.rollsPerTurn == 5 ? 1 : 0];
        if (!engine) {
            engine = std::make_unique<ChanceEngine>(q.rollsPerTurn, q.table);
            engine->setCancel(&m_cancel);
        }
        QStringList lines;
        for (const std::string& line : ChanceHint::lines(*engine, q.position, q.lowest, q.highest))
            lines << QString::fromStdString(line);
        // The engine returns early once m_cancel is set, so its lines must not be passed on as an
        // answer.
        if (m_cancel)
            return; // lines cut short; nobody is waiting for them
        // Handed to the interface thread; dropped there if this object is
        // gone by then.
        QMetaObject::invokeMethod(
            this,
            [this, number, key = q.key(), lines] {
                m_knownKey = key;
                m_knownLines = lines;
                emit answered(number, lines);
            },
            Qt::QueuedConnection);
    }
}

} // namespace kwintop
