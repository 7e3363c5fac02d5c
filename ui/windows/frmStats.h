#pragma once

#include "BestPlay.h"
#include "HistoryRecord.h"
#include "HistoryStats.h"

#include <QDialog>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

class QLabel;
class QStackedWidget;
class QTabWidget;
class QTableWidget;
class QChartView;
class QTimer;

namespace kwintop {

// Where the statistics window takes its figures from.
struct StatsSources {
    using Each = std::function<void(const HistoryRecord&)>;
    // Hands every finished game to `each`, oldest first, and returns how
    // many lines it skipped as damaged. Called on a thread of its own; it
    // may return early once `stop` turns true.
    std::function<long long(const Each& each, const std::atomic<bool>& stop)> readHistory;
    // Best play's figures for 3 or 5 rolls a turn; nullptr while they are
    // still being worked out.
    std::function<const BestPlayFigures*(int rollsPerTurn)> bestPlay;
    // They cannot be worked out, so there is no use waiting for them.
    std::function<bool(int rollsPerTurn)> bestPlayFailed;
    // Games of this run that could not be added to the history.
    std::function<int()> unwrittenGames;

    // A history held in memory, for readHistory.
    static std::function<long long(const Each&, const std::atomic<bool>&)>
    games(std::function<std::vector<HistoryRecord>()> history);
};

// Statistics: the player's finished games per roll mode beside best play's
// figures. For 3 and for 5 rolls a turn: a few sentences on where the
// player stands against best play; games played, mean, median, best and
// the mean of the last ten games; how the totals spread, with best play's
// spread over it for as many games; the points lost against best play game
// by game (or group by group in a long history) with their running
// average; and each box's mean and zeros beside best play's mean. Games
// played with best play's hint are drawn apart and left out of the
// figures; games with unlimited rolls are counted only.
//
// The history is read afresh each time the window is shown, on a thread of
// its own and a piece at a time, keeping only the sums the figures need:
// the window shows at once, says it is reading, and stays responsive
// whatever the length of the history.
//
// It lives in a library of its own (libkwintop-stats.so, with Qt Charts),
// which the program loads at the first request, so that the charts cost the
// start-up nothing.
class frmStats : public QDialog {
    Q_OBJECT
public:
    frmStats(StatsSources sources, QWidget* board);
    ~frmStats() override;

    // Reads the history again and fills every page.
    Q_INVOKABLE void refresh();
    // The history is being read; the figures follow.
    bool reading() const { return m_reading; }

    // How often to look for best play's figures while they are worked out.
    static constexpr int WaitMs = 500;
    // How often the count of games read so far is shown while reading.
    static constexpr int ProgressMs = 100;
    // The spread of totals has at most this many bars, the two open-ended
    // ones at its ends included.
    static constexpr int MaxBars = 16;

protected:
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;

private:
    struct Page {
        RollMode mode = RollMode::Three;
        int rolls() const { return rollsPerTurn(mode); }
        QLabel* coach = nullptr;
        QLabel* summary = nullptr;
        QLabel* note = nullptr;
        QTableWidget* boxes = nullptr;
        QChartView* totals = nullptr;
        QChartView* lost = nullptr;
    };
    struct Reader {
        std::atomic<bool> stop{false};
        std::atomic<long long> games{0};
    };
    QWidget* makePage(Page& page);
    void stopReading();
    void received(unsigned generation, std::shared_ptr<HistoryTally> tally, long long damaged);
    void showProgress();
    void fill();
    void fillPage(Page& page, const ModeStats& stats, const BestPlayFigures* best, bool failed);
    void fillTotals(Page& page, const ModeStats& stats, const BestPlayFigures* best);
    void fillLost(Page& page, const ModeStats& stats);
    void lookForBestPlay();
    bool bestPlayPending() const;

    StatsSources m_sources;
    std::shared_ptr<HistoryTally> m_tally; // the last history read
    long long m_damaged = 0;
    bool m_looseLimit[2] = {true, true};   // read before best play's mean was known
    bool m_binsWithBest[2] = {false, false}; // the spread's bars take in best play's too
    std::thread m_thread;
    std::shared_ptr<Reader> m_reader;
    unsigned m_generation = 0;
    bool m_reading = false;

    QStackedWidget* m_stack = nullptr;
    QLabel* m_empty = nullptr;
    QLabel* m_progress = nullptr;
    QTabWidget* m_tabs = nullptr;
    Page m_pages[2];
    QLabel* m_unlimited = nullptr;
    QLabel* m_damagedNote = nullptr;
    QLabel* m_unwritten = nullptr;
    QTimer* m_wait = nullptr;
    QTimer* m_progressTimer = nullptr;
    bool m_waitedFor[2] = {false, false}; // figures missing at the last fill
};

} // namespace kwintop

// What the program calls in the library to make the window.
extern "C" QDialog* kwintop_make_statistics(QWidget* board, const kwintop::StatsSources& sources);
