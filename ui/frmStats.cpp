/*
 * Shows the player's figures from the game history beside those of best play, on one tab for three
 * rolls a turn and one for five. Each time the window is shown, refresh() reads the history and
 * fill() works out both pages, handing each to fillPage, which fills the labels and table and then
 * the two charts. Best play's figures may arrive later than the window: fill() notes which pages
 * still lack them and runs a timer, and lookForBestPlay fills again once some are there. The data
 * comes through the callbacks in StatsSources, each tested before it is called.
 */
#include "frmStats.h"

#include "CompanionLook.h"
#include "ScreenFit.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QHeaderView>
#include <QLabel>
#include <QLineSeries>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <QValueAxis>

#include <algorithm>
#include <cmath>

namespace kwintop {

namespace {

// The board's colours: the player in orange, best play in navy.
const QColor PlayerColor(0xFF, 0x80, 0x00);
const QColor BestColor(0x00, 0x00, 0x80);
// Dark red sets the running average apart from the orange line of single games in the same chart.
const QColor AverageColor(0xC0, 0x00, 0x00);

QString figure(double value, int decimals = 2)
{
    // The number is written without regard to the locale, so the decimal mark is a point
    // everywhere: 254.5 gives 254.50.
    return QString::number(value, 'f', decimals);
}

// A median is a whole number or lies halfway between two.
QString median(double value)
{
    // So 245 reads "245" and 245.5 reads "245.5".
    return value == std::floor(value) ? figure(value, 0) : figure(value, 1);
}

// Makes an empty chart in the window's common style. It belongs to the caller until a chart view
// takes it.
QChart* newChart(const QString& title)
{
    auto* chart = new QChart;
    chart->setTitle(title);
    // The theme comes first, because setting one replaces the brushes and fonts chosen before it.
    chart->setTheme(QChart::ChartThemeLight);
    chart->setBackgroundBrush(QColor(0xFF, 0xFF, 0xFF));
    chart->setBackgroundRoundness(0);
    chart->setMargins(QMargins(4, 4, 4, 4));
    chart->setAnimationOptions(QChart::NoAnimation);
    QFont titleFont = chart->titleFont();
    titleFont.setPointSizeF(9);
    titleFont.setBold(true);
    chart->setTitleFont(titleFont);
    chart->legend()->setAlignment(Qt::AlignBottom);
    QFont legend = chart->legend()->font();
    legend.setPointSizeF(8);
    chart->legend()->setFont(legend);
    return chart;
}

void smallLabels(QAbstractAxis* axis)
{
    QFont f = axis->labelsFont();
    f.setPointSizeF(7.5);
    axis->setLabelsFont(f);
    QFont t = axis->titleFont();
    t.setPointSizeF(8);
    t.setBold(false);
    axis->setTitleFont(t);
}

// The smallest total t with at least `share` of best play's games at or
// below it.
int quantile(const std::vector<double>& totalShare, double share)
{
    // With shares 0.25, 0.5 and 0.25, a share of 0.5 gives 1: the sum is 0.25 after total 0 and
    // 0.75 after total 1.
    double sum = 0;
    for (std::size_t t = 0; t < totalShare.size(); ++t) {
        sum += totalShare[t];
        if (sum >= share)
            return static_cast<int>(t);
    }
    // Rounding can leave the full sum a hair below a share close to 1; the last total is then the
    // answer. An empty list would give -1, so the caller tests for that first.
    return static_cast<int>(totalShare.size()) - 1;
}

// A step of 1, 2 or 5 times a power of ten that marks a span at most
// `marks` times.
int tickStep(double span, int marks)
{
    // Tries 1, 2, 5, 10, 20, 50, 100 and so on. For a span of 330 and 6 marks, 50 reaches only
    // 300, so the step is 100. A span of 0 gives 1.
    for (int step = 1;; step *= 10)
        for (int m : {1, 2, 5})
            if (span <= marks * m * step)
                return m * step;
}

// An axis from 0 with a mark at every whole step, up to a little above top.
void wholeSteps(QValueAxis* axis, double top, int marks)
{
    const int step = tickStep(top * 1.1, marks);
    // For a top of 300 and 6 marks the step is 100 and the axis ends at 400. The lower limit of
    // one step keeps the axis from having no length when top is 0.
    axis->setRange(0, std::max(1.0, std::ceil(top * 1.1 / step)) * step);
    axis->setTickType(QValueAxis::TicksDynamic);
    axis->setTickAnchor(0);
    axis->setTickInterval(step);
    // The marks are multiples of a whole step, so a label without decimals is exact.
    axis->setLabelFormat(QStringLiteral("%d"));
}

} // namespace

// Only builds the widgets. No history is read and no figure is asked for until the window is
// shown.
frmStats::frmStats(StatsSources sources, QWidget* board)
    : QDialog(board)
    , m_sources(std::move(sources))
{
    setObjectName(QStringLiteral("frmStats"));
    setWindowTitle(QStringLiteral("Statistics"));

    m_empty = new QLabel(this);
    m_empty->setObjectName(QStringLiteral("lblNoHistory"));
    m_empty->setWordWrap(true);
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setMargin(60);
    m_empty->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_empty->setText(QStringLiteral(
        "<p><b>No finished games yet.</b></p>"
        "<p>Every game you play to its end, on either board and in every roll mode, adds a line to "
        "<i>kwintop-history.csv</i> in the game's folder. This window shows your figures from that file, "
        "for 3 and for 5 rolls a turn: your mean, median and best, how your totals spread beside best "
        "play's, the points your choices lose against best play game by game, and what each box brings "
        "you.</p>"));

    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("tabModes"));
    // The modes are set before makePage, which builds object names from the page's number of
    // rolls.
    m_pages[0].mode = RollMode::Three;
    m_pages[1].mode = RollMode::Five;
    m_tabs->addTab(makePage(m_pages[0]), QStringLiteral("&3 rolls"));
    m_tabs->addTab(makePage(m_pages[1]), QStringLiteral("&5 rolls"));

    m_stack = new QStackedWidget(this);
    // The stack shows one of the two at a time; fill() chooses which.
    m_stack->addWidget(m_empty);
    m_stack->addWidget(m_tabs);

    m_unlimited = new QLabel(this);
    m_unlimited->setObjectName(QStringLiteral("lblUnlimited"));

    auto* close = new QPushButton(QStringLiteral("&Close"), this);
    close->setObjectName(QStringLiteral("cmdClose"));
    // Keeps Enter from closing the window.
    close->setAutoDefault(false);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    m_unwritten = new QLabel(this);
    m_unwritten->setObjectName(QStringLiteral("lblUnwritten"));
    m_unwritten->setWordWrap(true);

    auto* bottom = new QHBoxLayout;
    auto* notes = new QVBoxLayout;
    notes->addWidget(m_unlimited);
    notes->addWidget(m_unwritten);
    bottom->addLayout(notes, 1);
    bottom->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->addWidget(companion::scrolling(m_stack), 1);
    layout->addLayout(bottom);

    // Left stopped here. fill() starts it while figures are awaited, and hideEvent stops it.
    m_wait = new QTimer(this);
    m_wait->setObjectName(QStringLiteral("tmrBestPlay"));
    m_wait->setInterval(WaitMs);
    connect(m_wait, &QTimer::timeout, this, &frmStats::lookForBestPlay);

    companion::dress(*this, QSize(980, 690));
}

// Builds one tab and leaves pointers to its widgets in page, where the fill methods find them. The
// number of rolls at the end of each object name tells the two tabs' widgets apart. The returned
// widget has no parent; adding it to the tab widget hands it over.
QWidget* frmStats::makePage(Page& page)
{
    const QString n = QString::number(page.rolls());
    auto* w = new QWidget;
    w->setObjectName(QStringLiteral("pageRolls") + n);

    page.summary = new QLabel(w);
    page.summary->setObjectName(QStringLiteral("lblSummary") + n);
    page.summary->setTextInteractionFlags(Qt::TextSelectableByMouse);
    page.summary->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    page.boxes = new QTableWidget(BoxRowCount, 3, w);
    page.boxes->setObjectName(QStringLiteral("tblBoxes") + n);
    page.boxes->setHorizontalHeaderLabels(
        {QStringLiteral("Your mean"), QStringLiteral("Best play"), QStringLiteral("Zeros")});
    QStringList rows;
    for (int r = 0; r < BoxRowCount; ++r)
        rows << QString::fromLatin1(rowCaption(r));
    page.boxes->setVerticalHeaderLabels(rows);
    page.boxes->setEditTriggers(QAbstractItemView::NoEditTriggers);
    page.boxes->setSelectionMode(QAbstractItemView::NoSelection);
    page.boxes->setFocusPolicy(Qt::NoFocus);
    page.boxes->verticalHeader()->setDefaultSectionSize(21);
    page.boxes->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    page.boxes->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    page.boxes->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    page.boxes->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The table has no scroll bars, so it must be tall enough for every row. The 21 is the section
    // size set above; change both together, or the last rows are cut off.
    page.boxes->setFixedHeight(21 * BoxRowCount + page.boxes->horizontalHeader()->sizeHint().height() + 4);
    page.boxes->setToolTip(QStringLiteral(" Each box: your mean, best play's mean, and how often you scored 0 "
                                          "there (for the bonus: how often you missed it) "));
    // Every cell gets its item now, so fillPage can set texts without testing for a missing item.
    // The table owns the items.
    for (int r = 0; r < BoxRowCount; ++r)
        for (int c = 0; c < 3; ++c) {
            auto* item = new QTableWidgetItem;
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            page.boxes->setItem(r, c, item);
        }

    page.note = new QLabel(w);
    page.note->setObjectName(QStringLiteral("lblBestPlay") + n);
    page.note->setWordWrap(true);
    page.note->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    page.totals = new QChartView(w);
    page.totals->setObjectName(QStringLiteral("chtTotals") + n);
    page.totals->setRenderHint(QPainter::Antialiasing);
    page.lost = new QChartView(w);
    page.lost->setObjectName(QStringLiteral("chtLost") + n);
    page.lost->setRenderHint(QPainter::Antialiasing);

    auto* left = new QVBoxLayout;
    left->addWidget(page.summary);
    left->addWidget(page.boxes);
    left->addWidget(page.note, 1);
    auto* right = new QVBoxLayout;
    right->addWidget(page.totals, 1);
    right->addWidget(page.lost, 1);
    auto* columns = new QHBoxLayout(w);
    columns->setContentsMargins(6, 6, 6, 6);
    // A layout cannot have a fixed width, so the left column sits in a widget of its own, and the
    // charts take the rest of the room.
    auto* leftBox = new QWidget(w);
    leftBox->setLayout(left);
    leftBox->setFixedWidth(340);
    left->setContentsMargins(0, 0, 0, 0);
    columns->addWidget(leftBox);
    columns->addLayout(right, 1);
    return w;
}

void frmStats::showEvent(QShowEvent* e)
{
    // The figures are read again at each showing, so games finished since the last one are
    // included.
    QDialog::showEvent(e);
    refresh();
}

void frmStats::hideEvent(QHideEvent* e)
{
    // No need to look for figures while nobody sees them; the next showing calls fill(), which
    // decides afresh whether to wait.
    m_wait->stop();
    QDialog::hideEvent(e);
}

void frmStats::refresh()
{
    // Kept in a member so that lookForBestPlay can fill the pages again without reading the
    // history a second time.
    m_history = m_sources.readHistory ? m_sources.readHistory() : std::vector<HistoryRecord>{};
    fill();
}

bool frmStats::bestPlayPending() const
{
    return m_waitedFor[0] || m_waitedFor[1];
}

void frmStats::lookForBestPlay()
{
    for (int i = 0; i < 2; ++i) {
        // One find is enough, because fill() redoes both pages and notes anew what is still
        // awaited. If the other page still lacks its figures, the timer keeps running.
        if (m_waitedFor[i] && m_sources.bestPlay && m_sources.bestPlay(m_pages[i].rolls())) {
            fill();
            return;
        }
    }
}

void frmStats::fill()
{
    // The cast gives both branches one type, since a label pointer and a tab widget pointer do not
    // convert to each other.
    m_stack->setCurrentWidget(m_history.empty() ? static_cast<QWidget*>(m_empty) : m_tabs);
    const int unlimited = unlimitedGames(m_history);
    m_unlimited->setText(QStringLiteral("Games with unlimited rolls: %1 (counted only, not in these figures).")
                             .arg(unlimited));
    m_unlimited->setVisible(unlimited > 0);
    const int unwritten = m_sources.unwrittenGames ? m_sources.unwrittenGames() : 0;
    m_unwritten->setText(unwritten == 1
                             ? QStringLiteral("One game of this run could not be added to kwintop-history.csv and is "
                                              "not in these figures.")
                             : QStringLiteral("%1 games of this run could not be added to kwintop-history.csv and are "
                                              "not in these figures.")
                                   .arg(unwritten));
    m_unwritten->setVisible(unwritten > 0);
    for (int i = 0; i < 2; ++i) {
        Page& page = m_pages[i];
        const BestPlayFigures* best = m_sources.bestPlay ? m_sources.bestPlay(page.rolls()) : nullptr;
        // A page is in one of three states: figures at hand, failed, or still awaited. Failure is
        // asked about only when there are no figures, and only the third state keeps the timer
        // going.
        const bool failed = !best && m_sources.bestPlayFailed && m_sources.bestPlayFailed(page.rolls());
        m_waitedFor[i] = !best && !failed;
        fillPage(page, statsFor(m_history, form(page.mode).history), best, failed);
    }
    // fill() may run while the window is hidden; starting the timer then would leave it ticking,
    // with no hide event to come and stop it.
    if (bestPlayPending() && isVisible())
        m_wait->start();
    else
        m_wait->stop();
}

// Writes one page from the player's figures s and best play's. A null best means that the figures
// failed when failed is set, and that they are still awaited when it is not.
void frmStats::fillPage(Page& page, const ModeStats& s, const BestPlayFigures* best, bool failed)
{
    const QString bestMean = best ? figure(best->expectedTotal)
                                  : failed ? QStringLiteral("not known") : QStringLiteral("being worked out");
    if (s.games == 0) {
        page.summary->setText(QStringLiteral("<p><b>No games with %1 rolls a turn yet.</b></p>"
                                             "<p>Best play's mean: %2</p>")
                                  .arg(page.rolls())
                                  .arg(bestMean));
    } else {
        page.summary->setText(
            QStringLiteral("<table cellspacing=\"0\" cellpadding=\"1\">"
                           "<tr><td>Games played:</td><td align=\"right\"><b>%1</b></td></tr>"
                           "<tr><td>Mean:</td><td align=\"right\"><b>%2</b></td></tr>"
                           "<tr><td>Median:</td><td align=\"right\"><b>%3</b></td></tr>"
                           "<tr><td>Best:</td><td align=\"right\"><b>%4</b></td></tr>"
                           "<tr><td>Mean of the last 10 games:&nbsp;&nbsp;</td><td align=\"right\"><b>%5</b></td></tr>"
                           "<tr><td>Best play's mean:</td><td align=\"right\"><b>%6</b></td></tr>"
                           "</table>")
                .arg(s.games)
                .arg(figure(s.mean))
                .arg(median(s.median))
                .arg(s.best)
                .arg(figure(s.meanLast10))
                .arg(bestMean));
    }

    for (int r = 0; r < BoxRowCount; ++r) {
        // A dash and not 0.00 when there are no games, since a mean of 0 would look like a real
        // result.
        page.boxes->item(r, 0)->setText(s.games ? figure(s.boxMean[r]) : QStringLiteral("-"));
        page.boxes->item(r, 1)->setText(best ? figure(best->boxMeans[r]) : failed ? QStringLiteral("-") : QStringLiteral("..."));
        // A share of 0.25 reads "25%". The second percent sign stays as it is, because arg()
        // replaces only one that is followed by a digit.
        page.boxes->item(r, 2)->setText(s.games ? QStringLiteral("%1%").arg(figure(100 * s.zeroShare[r], 0))
                                                : QStringLiteral("-"));
    }

    // Tested before the missing figures, because best is null in both cases and a failure would
    // otherwise be announced as still being worked out.
    if (failed)
        page.note->setText(QStringLiteral("Best play's figures could not be worked out in this run."));
    else if (!best)
        page.note->setText(QStringLiteral("Best play's figures are being worked out; they show here when they "
                                          "are ready."));
    else if (best->totalsSimulated)
        page.note->setText(QStringLiteral("Best play's box means are exact, from the strategy table; the spread of "
                                          "its totals is from %1 simulated games.")
                               .arg(QLocale(QLocale::English).toString(qlonglong(best->simulatedGames))));
    else
        page.note->setText(QStringLiteral("Best play's box means and the spread of its totals are exact, from the "
                                          "strategy table."));

    fillTotals(page, s, best);
    fillLost(page, s);
}

// Draws the player's totals as bars and best play's as a line over them. Best play is scaled to
// the same number of games, so that both can be read on one axis.
void frmStats::fillTotals(Page& page, const ModeStats& s, const BestPlayFigures* best)
{
    const bool withBest = best && !best->totalShare.empty();
    QChart* chart = newChart(withBest ? QStringLiteral("Your totals, and best play's for as many games")
                                      : QStringLiteral("Your totals"));
    // Must return before the search for the lowest and highest total, which has nothing to point
    // at in an empty list.
    if (s.games == 0) {
        chart->setTitle(QStringLiteral("Your totals: no games yet"));
        // The view owns the new chart after setChart but hands the previous one back, so it is
        // fetched first and deleted here. Without this, each refill would leave a chart behind.
        QChart* old = page.totals->chart();
        page.totals->setChart(chart);
        delete old;
        return;
    }

    // The bars span the player's totals and nearly all of best play's;
    // whatever lies beyond falls in the end bars.
    int low = *std::min_element(s.totals.begin(), s.totals.end());
    int high = *std::max_element(s.totals.begin(), s.totals.end());
    if (withBest) {
        low = std::min(low, quantile(best->totalShare, 0.005));
        high = std::max(high, quantile(best->totalShare, 0.995));
    }
    // Bars start 25 points wide and double to 50 and 100 while there are too many. Totals from 130
    // to 340 at width 25 give 13 - 5 + 1 = 9 bars.
    int width = 25;
    while (width < 100 && high / width - low / width + 1 > MaxBars)
        width *= 2;
    // Rounds down to a multiple of the width, so that bars begin at even figures: 130 becomes 125.
    low = low / width * width;
    // Still too many at a width of 100: only the first MaxBars are kept, and the last one also
    // takes everything above it.
    const bool overflow = high / width - low / width + 1 > MaxBars;
    const int bins = std::min(high / width - low / width + 1, MaxBars);
    // With low at 125 and 9 bars of 25, a total of 340 falls in bar 8, the last. A total of 60
    // would give -2 and is put in bar 0.
    auto binOf = [&](int total) { return std::clamp((total - low) / width, 0, bins - 1); };

    std::vector<double> counts(bins, 0.0), expected(bins, 0.0);
    for (int t : s.totals)
        counts[binOf(t)] += 1;
    // Turns shares into a number of games: over 20 games, a share of 0.05 adds 1 to its bar.
    if (withBest)
        for (std::size_t t = 0; t < best->totalShare.size(); ++t)
            expected[binOf(static_cast<int>(t))] += best->totalShare[t] * s.games;

    auto* set = new QBarSet(QStringLiteral("Your games"));
    set->setColor(PlayerColor);
    set->setBorderColor(PlayerColor.darker(130));
    QStringList categories;
    for (int i = 0; i < bins; ++i) {
        *set << counts[i];
        // A bar is labelled with its lowest total; a plus sign marks a last bar that is open at
        // the top.
        categories << QString::number(low + i * width) + (overflow && i == bins - 1 ? QStringLiteral("+") : QString());
    }
    auto* bars = new QBarSeries;
    bars->setBarWidth(0.9);
    bars->append(set);
    chart->addSeries(bars);

    auto* x = new QBarCategoryAxis;
    x->append(categories);
    x->setTitleText(QStringLiteral("Total (from, in steps of %1)").arg(width));
    smallLabels(x);
    // An axis can be attached only when both it and the series are already in the chart, so the
    // adding comes first here and below.
    chart->addAxis(x, Qt::AlignBottom);
    bars->attachAxis(x);

    auto* y = new QValueAxis;
    double top = *std::max_element(counts.begin(), counts.end());
    if (withBest) {
        auto* line = new QLineSeries;
        line->setName(QStringLiteral("Best play, for %1 games").arg(s.games));
        line->setPen(QPen(BestColor, 2));
        // A category axis puts its categories at 0, 1, 2 and so on, so using the bar's index as x
        // sets each point over the middle of its bar.
        for (int i = 0; i < bins; ++i)
            line->append(i, expected[i]);
        chart->addSeries(line);
        line->attachAxis(x);
        // Best play's line can rise above the highest bar, and the axis has to hold both.
        top = std::max(top, *std::max_element(expected.begin(), expected.end()));
        chart->addAxis(y, Qt::AlignLeft);
        line->attachAxis(y);
    } else {
        chart->addAxis(y, Qt::AlignLeft);
    }
    bars->attachAxis(y);
    wholeSteps(y, top, 6);
    y->setTitleText(QStringLiteral("Games"));
    smallLabels(y);

    QChart* old = page.totals->chart();
    page.totals->setChart(chart);
    delete old;
}

void frmStats::fillLost(Page& page, const ModeStats& s)
{
    QChart* chart = newChart(QStringLiteral("Points lost against best play, game by game: lower is better"));
    // Tested on this list and not on the number of games, because it may hold fewer: only games
    // with the figure appear in it.
    if (s.pointsLost.empty()) {
        chart->setTitle(QStringLiteral("Points lost against best play: no figures yet"));
        QChart* old = page.lost->chart();
        page.lost->setChart(chart);
        delete old;
        return;
    }
    auto* lost = new QLineSeries;
    lost->setName(QStringLiteral("Points lost"));
    lost->setPen(QPen(PlayerColor, 1.5));
    // A line through a single point has no length, so without the dots a first game would not
    // show.
    lost->setPointsVisible(true);
    auto* average = new QLineSeries;
    average->setName(QStringLiteral("Average of the last %1 games").arg(PointsLostAverageGames));
    average->setPen(QPen(AverageColor, 2.5));
    // Starting at 1 gives the axis some height even when no points were lost; it then runs from 0
    // to 2.
    double top = 1;
    for (std::size_t i = 0; i < s.pointsLost.size(); ++i) {
        lost->append(double(i + 1), s.pointsLost[i]);
        // Read with the same index as the points, so the list of averages must be at least as
        // long.
        average->append(double(i + 1), s.pointsLostAverage[i]);
        top = std::max(top, s.pointsLost[i]);
    }
    chart->addSeries(lost);
    chart->addSeries(average);

    auto* x = new QValueAxis;
    const int games = static_cast<int>(s.pointsLost.size());
    // A single game would make the range run from 1 to 1, hence the upper end of at least 2.
    x->setRange(1, std::max(2, games));
    x->setLabelFormat(QStringLiteral("%d"));
    x->setTickType(QValueAxis::TicksDynamic);
    x->setTickAnchor(0);
    // The marks count from 0, not from the first game: 30 games give a step of 5 and marks at 5,
    // 10 and on to 30.
    x->setTickInterval(tickStep(games, 10));
    x->setTitleText(QStringLiteral("Game (of those with the figure, oldest first)"));
    smallLabels(x);
    auto* y = new QValueAxis;
    wholeSteps(y, top, 6);
    y->setTitleText(QStringLiteral("Points"));
    smallLabels(y);
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    for (QLineSeries* series : {lost, average}) {
        series->attachAxis(x);
        series->attachAxis(y);
    }

    // Swaps and deletes the old chart as fillTotals does.
    QChart* old = page.lost->chart();
    page.lost->setChart(chart);
    delete old;
}

} // namespace kwintop

// Has C linkage, so it can be looked up at run time by its plain name, and the caller needs to
// know the window only as a QDialog. The window is returned without being shown and belongs to the
// board, or to the caller when board is null. It keeps its own copy of sources, but whatever the
// callbacks refer to must outlive it.
extern "C" Q_DECL_EXPORT QDialog* kwintop_make_statistics(QWidget* board, const kwintop::StatsSources& sources)
{
    return new kwintop::frmStats(sources, board);
}
