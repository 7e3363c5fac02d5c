#pragma once

#include "BestPlay.h"
#include "HistoryRecord.h"
#include "HistoryStats.h"

#include <QDialog>

#include <functional>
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
    // Every finished game, oldest first.
    std::function<std::vector<HistoryRecord>()> readHistory;
    // Best play's figures for 3 or 5 rolls a turn; nullptr while they are
    // still being worked out.
    std::function<const BestPlayFigures*(int rollsPerTurn)> bestPlay;
    // They cannot be worked out, so there is no use waiting for them.
    std::function<bool(int rollsPerTurn)> bestPlayFailed;
    // Games of this run that could not be added to the history.
    std::function<int()> unwrittenGames;
};

// Statistics: the player's finished games per roll mode beside best play's
// figures. For 3 and for 5 rolls a turn: games played, mean, median, best
// and the mean of the last ten games; how the totals spread, with best
// play's spread over it for as many games; the points lost against best
// play game by game with their running average; and each box's mean and
// zeros beside best play's mean. Games with unlimited rolls are counted
// only. The history is read afresh each time the window is shown.
//
// It lives in a library of its own (libkwintop-stats.so, with Qt Charts),
// which the program loads at the first request, so that the charts cost the
// start-up nothing.
class frmStats : public QDialog {
    Q_OBJECT
public:
    frmStats(StatsSources sources, QWidget* board);

    // Reads the history again and fills every page.
    Q_INVOKABLE void refresh();

    // How often to look for best play's figures while they are worked out.
    static constexpr int WaitMs = 500;
    // The spread of totals has at most this many bars, each 25, 50 or 100
    // points wide, the narrowest that keeps to it.
    static constexpr int MaxBars = 16;

protected:
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;

private:
    struct Page {
        RollMode mode = RollMode::Three;
        int rolls() const { return rollsPerTurn(mode); }
        QLabel* summary = nullptr;
        QLabel* note = nullptr;
        QTableWidget* boxes = nullptr;
        QChartView* totals = nullptr;
        QChartView* lost = nullptr;
    };
    QWidget* makePage(Page& page);
    void fill();
    void fillPage(Page& page, const ModeStats& stats, const BestPlayFigures* best, bool failed);
    void fillTotals(Page& page, const ModeStats& stats, const BestPlayFigures* best);
    void fillLost(Page& page, const ModeStats& stats);
    void lookForBestPlay();
    bool bestPlayPending() const;

    StatsSources m_sources;
    std::vector<HistoryRecord> m_history;
    QStackedWidget* m_stack = nullptr;
    QLabel* m_empty = nullptr;
    QTabWidget* m_tabs = nullptr;
    Page m_pages[2];
    QLabel* m_unlimited = nullptr;
    QLabel* m_unwritten = nullptr;
    QTimer* m_wait = nullptr;
    bool m_waitedFor[2] = {false, false}; // figures missing at the last fill
};

} // namespace kwintop

// What the program calls in the library to make the window.
extern "C" QDialog* kwintop_make_statistics(QWidget* board, const kwintop::StatsSources& sources);
