#pragma once

#include "TurnAdvisor.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <array>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace kwintop {

class ChanceEngine;
class StrategyTable;

// The hint's lines on the top twenty, worked out on a thread of its own:
// the first question of a game with seven boxes open takes a good part of
// a second, which the window must not spend frozen. One question at a
// time; a newer one replaces a question still waiting. The engines live
// on the thread and keep what they work out for the next question of the
// game.
class HintChances : public QObject {
    Q_OBJECT
public:
    struct Question {
        int rollsPerTurn = 3;
        const StrategyTable* table = nullptr; // outlives this object
        TurnPosition position;
        int lowest = 0;  // the list's twentieth score, 0 for a free place
        int highest = 0; // its first

        // Two questions with the same key have the same answer.
        QString key() const;
    };

    explicit HintChances(QObject* parent = nullptr);
    // Calls off the question under way, which stops within a state, and
    // waits for nothing longer.
    ~HintChances() override;

    // The lines of the last question answered, when it is this one.
    std::optional<QStringList> known(const Question& question) const;
    // Sets the question going and returns its number, which answered()
    // gives back with its lines.
    int ask(const Question& question);

signals:
    void answered(int number, const QStringList& lines);

private:
    void work();

    std::mutex m_lock;
    std::condition_variable m_wake;
    std::optional<std::pair<int, Question>> m_waiting; // under m_lock
    bool m_stop = false;                               // under m_lock
    std::atomic<bool> m_cancel{false};
    std::array<std::unique_ptr<ChanceEngine>, 2> m_engines; // the thread's alone: 3 and 5 rolls
    std::thread m_thread;
    int m_asked = 0;
    QString m_knownKey; // the interface thread's
    QStringList m_knownLines;
};

} // namespace kwintop
