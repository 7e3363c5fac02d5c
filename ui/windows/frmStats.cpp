/*
 * Shows a dialog with the player's figures for 3 and for 5 rolls a turn, each on a tab with a
 * coaching text, a summary, a table of boxes and two charts. Each time the window shows, refresh()
 * starts a thread that reads the history into a tally of its own and queues it to received(),
 * which stores it and calls fill(). From there fillPage(), fillTotals() and fillLost() draw from
 * the stored tally. The window and the thread share a Reader, with a stop flag and a count of
 * games, and a generation number tells a late result from the current one. Best play's figures may
 * come later than the history, so a timer asks for them and fills the pages again when they
 * arrive.
 */
#include "frmStats.h"

#include "CompanionLook.h"
#include "Design.h"
#include "ScreenFit.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QHeaderView>
#include <QLabel>
#include <QLegendMarker>
#include <QLineSeries>
#include <QPushButton>
#include <QScatterSeries>
#include <QStackedBarSeries>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <QValueAxis>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace kwintop {

namespace {

// The board's colours: the player in orange, best play in navy; games
// played with a hint in grey.
const QColor PlayerColor = design::rgb(colors::Orange);
const QColor BestColor = design::rgb(colors::Navy);
const QColor AverageColor = design::rgb(colors::DarkRed);
const QColor HintedColor = design::rgb(colors::Grey);

// The plot of each chart keeps these margins inside its view for titles,
// labels and legend, whatever the chart holds, so that nothing moves when
// figures come in.
const QMargins PlotMargins(72, 30, 16, 76);

QString figure(double value, int decimals = 2)
{
    return QString::number(value, 'f', decimals);
}

QString wholeNumber(long long n)
{
    // The English locale groups the digits by thousands whatever the system's locale: 12345 gives
    // "12,345".
    return QLocale(QLocale::English).toString(n);
}

// "1 game", "2 games".
QString count(long long n, const char* one, const char* many)
{
    return wholeNumber(n) + QLatin1Char(' ') + QLatin1String(n == 1 ? one : many);
}

QString games(long long n)
{
    return count(n, "game", "games");
}

// A median is a whole number or lies halfway between two.
QString median(double value)
{
    // The halfway case needs one decimal and a whole one none: 231.5 gives "231.5", 231 gives
    // "231".
    return value == std::floor(value) ? figure(value, 0) : figure(value, 1);
}

QString percent(double share)
{
    // Takes a share from 0 to 1 and rounds to whole per cent: 0.256 gives "26%".
    return figure(100 * share, 0) + QLatin1Char('%');
}

// A chart view whose plot keeps the same place in the view.
class PlotView : public QChartView {
public:
    explicit PlotView(QWidget* parent)
        : QChartView(parent)
    {
        setRenderHint(QPainter::Antialiasing);
    }
    // Takes over the chart. QChartView hands the previous chart back to the caller when a new one
    // is set, so the old one is deleted here, and after the swap, while nothing in the view points
    // to it any longer.
    void show(QChart* chart)
    {
        QChart* old = this->chart();
        setChart(chart);
        delete old;
        place();
    }

protected:
    void resizeEvent(QResizeEvent* e) override
    {
        // The base class fits the chart to the new size of the view; the plot is then put back at
        // its fixed margins.
        QChartView::resizeEvent(e);
        place();
    }

private:
    void place()
    {
        // A view of 800 by 300 gets a plot of 712 by 194, at 72 from the left and 30 from the top.
        // A view too small for the margins leaves nothing to place, and the chart keeps its own
        // layout until the next resize.
        const QRect plot = rect().marginsRemoved(PlotMargins);
        if (chart() && plot.width() > 0 && plot.height() > 0)
            chart()->setPlotArea(QRectF(plot));
    }
};

QChart* newChart(const QString& title)
{
    auto* chart = new QChart;
    chart->setTitle(title);
    // The theme comes before the colours and fonts below, since applying one overwrites them.
    chart->setTheme(QChart::ChartThemeLight);
    chart->setBackgroundBrush(design::rgb(colors::White));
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

// A step of 1, 2 or 5 times a power of ten that marks a span at most
// `marks` times.
double tickStep(double span, int marks)
{
    // A span that is no use, such as 0, infinity or NaN, gets a step of 1, so callers have a
    // positive step to divide by.
    if (!std::isfinite(span) || span <= 0 || marks < 1)
        return 1;
    double step = 1;
    // Tries 1, 2, 5, 10, 20, 50 and so on, and takes the first that covers the span. With a span
    // of 330 and 6 marks, 50 reaches 300 and is too small, 100 reaches 600 and is returned.
    for (int power = 0; power < 20; ++power, step *= 10)
        for (int m : {1, 2, 5})
            if (span <= marks * m * step)
                return m * step;
    return step;
}

// An axis from 0 with a mark at every whole step, up to a little above top.
void wholeSteps(QValueAxis* axis, double top, int marks)
{
    // Keeps the axis from shrinking to nothing when the figures are all 0 or below 1.
    if (!std::isfinite(top) || top < 1)
        top = 1;
    const double step = tickStep(top * 1.1, marks);
    // The end of the axis is rounded up to a whole step above 110% of top. For a top of 40 and 6
    // marks, 44 needs a step of 10, and the axis runs from 0 to 50.
    axis->setRange(0, std::max(1.0, std::ceil(top * 1.1 / step)) * step);
    axis->setTickType(QValueAxis::TicksDynamic);
    axis->setTickAnchor(0);
    axis->setTickInterval(step);
    // Steps are 1 or more and whole, so labels without decimals lose nothing.
    axis->setLabelFormat(QStringLiteral("%d"));
}

// The smallest total t with at least `share` of best play's games at or
// below it.
int quantile(const std::vector<double>& totalShare, double share)
{
    // The index is the total itself. With shares 0.1, 0.3 and 0.6, a share of 0.3 is first reached
    // at total 1, where the sum is 0.4.
    double sum = 0;
    for (std::size_t t = 0; t < totalShare.size(); ++t) {
        sum += totalShare[t];
        if (sum >= share)
            return static_cast<int>(t);
    }
    // Rounding may leave the sum just short of the share; the highest total stands in then. An
    // empty list would give -1, so fillTotals() asks for this only when there are shares.
    return static_cast<int>(totalShare.size()) - 1;
}

// The bars of the spread of totals: their width, the first one's lower
// end, and how many there are. They span the player's totals, and nearly
// all of best play's when its figures were there as the history was read;
// the first and the last bar are open-ended and hold what lies beyond, so
// that best play's spread, should it come later, falls in the same bars.
struct Bins {
    int width = 25;
    int low = 0;   // the first closed bar starts here; the open one below holds less
    int inner = 1; // closed bars
    // The two open-ended bars come on top of the closed ones: index 0 is the open one below, inner
    // + 1 the open one above.
    int count() const { return inner + 2; }
    // With width 25, low 100 and 4 closed bars, 99 goes to bar 0, 100 to bar 1, 199 to bar 4, and
    // 200 and more to bar 5. The result is a valid index below count() for whatever total is
    // given.
    int of(int total) const
    {
        if (total < low)
            return 0;
        return std::min(1 + (total - low) / width, inner + 1);
    }
};

Bins binsFor(int lowest, int highest)
{
    Bins b;
    // Widths are tried from narrow to wide until the bars fit in MaxBars. Should none fit, the
    // widest stays, with as many bars as it needs.
    for (int width : {25, 50, 100, 250, 500, 1000, 2500, 5000, 10000, 25000, 50000}) {
        b.width = width;
        // Whole division puts the lower end on a multiple of the width. Totals from 180 to 390 at
        // width 25 start at 175 and take 15 - 7 + 1 = 9 closed bars, so that both 180 and 390 fall
        // in a closed one.
        b.low = lowest / width * width;
        b.inner = highest / width - lowest / width + 1;
        if (b.count() <= frmStats::MaxBars)
            break;
    }
    return b;
}

// One sentence per point: the mean, what points lost means, where the
// player loses most against best play, the trend, and the hinted games.
QString coachText(int rolls, const ModeStats& s, const BestPlayFigures* best, bool failed)
{
    // A null best means that best play's figures are not there; failed then tells whether they are
    // still to come. The sentences hold markup and are joined with line breaks, so the label must
    // show them as rich text.
    QStringList said;
    const QString bestMean = best ? figure(best->expectedTotal) : QString();
    if (s.games == 0) {
        said << QStringLiteral("No games with %1 rolls a turn yet.").arg(rolls);
        if (best)
            said << QStringLiteral("Best play's mean is %1.").arg(bestMean);
        return said.join(QStringLiteral("<br>"));
    }

    // s.games takes in the games played with a hint, s.counted leaves them out. The means are
    // meaningful only when s.counted is above 0, which is why it is tested before each use below.
    if (s.counted == 0) {
        said << QStringLiteral("Every game here was played with best play's hint, so there are no figures of "
                               "your own yet.");
    } else if (best) {
        // The gap is positive when best play does better: 240.00 against a mean of 210.50 reads
        // "29.50 more". The size and the word are given apart, so the figure itself goes in
        // without a sign.
        const double gap = best->expectedTotal - s.mean;
        said << QStringLiteral("Your mean is <b>%1</b> over %2; best play's is <b>%3</b>, %4 %5.")
                    .arg(figure(s.mean), games(s.counted), bestMean, figure(std::abs(gap)),
                         gap >= 0 ? QStringLiteral("more") : QStringLiteral("less (luck is on your side)"));
    } else {
        said << QStringLiteral("Your mean is <b>%1</b> over %2; best play's is %3.")
                    .arg(figure(s.mean), games(s.counted),
                         failed ? QStringLiteral("not known in this run") : QStringLiteral("being worked out"));
    }

    QString lost = QStringLiteral("<i>Points lost</i> is what your choices gave away against best play's "
                                  "choices on the same dice, luck left out: 0 is a perfect game.");
    // Not each game carries a figure for points lost, so this mean has its own count and is left
    // out when that is 0.
    if (s.lostGames > 0)
        lost += QStringLiteral(" Yours average <b>%1</b> a game.").arg(figure(s.lostMean));
    said << lost;

    if (s.counted > 0 && best) {
        struct Gap {
            int box;
            double points;
        };
        // Collects the boxes, the bonus among them, where the player's mean is below best play's.
        // Boxes where the player does better are passed over.
        std::vector<Gap> gaps;
        for (int box = 0; box < BoxRowCount; ++box) {
            const double points = best->boxMeans[box] - s.boxMean[box];
            // A gap under half a hundredth disappears in figures of two decimals, and would name a
            // box whose two means look the same.
            if (points >= 0.005)
                gaps.push_back({box, points});
        }
        std::sort(gaps.begin(), gaps.end(), [](const Gap& a, const Gap& b) { return a.points > b.points; });
        // Keeps the three widest gaps. Taking the smaller of the two sizes matters: a plain resize
        // to 3 would pad a shorter list with empty entries for box 0.
        gaps.resize(std::min<std::size_t>(gaps.size(), 3));
        QStringList parts;
        for (const Gap& g : gaps) {
            // The bonus is told as how often it is reached. For the player that is 1 less the
            // share of zeros; for best play it is the mean over the bonus, so a bonus worth 50
            // with a mean of 34 would mean 68%.
            if (g.box == BestPlayFigures::BonusIndex)
                parts << QStringLiteral("the bonus (you reach 63 in %1 of your games, best play in %2)")
                             .arg(percent(1 - s.zeroShare[g.box]), percent(best->boxMeans[g.box] / PartOneBonus));
            else
                parts << QStringLiteral("%1 (your %2 against %3)")
                             .arg(QLatin1String(rowCaption(g.box)), figure(s.boxMean[g.box]), figure(best->boxMeans[g.box]));
        }
        if (parts.isEmpty()) {
            said << QStringLiteral("No box of yours falls below best play's mean.");
        } else {
            // The last part is taken off to go behind "and": three parts read "a, b and c", two "a
            // and b", and one stands alone.
            const QString last = parts.takeLast();
            const QString list = parts.isEmpty() ? last : parts.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last;
            said << QStringLiteral("You fall furthest below best play in %1.").arg(list);
        }
    } else if (s.counted > 0) {
        said << (failed ? QStringLiteral("Without best play's figures there is nothing to hold your boxes against.")
                        : QStringLiteral("Where you fall furthest below best play shows here once its figures are "
                                         "worked out."));
    }

    // From 20 games on, the first ten and the last ten have no game in common; with 19, one game
    // would count in both and blur the trend.
    if (s.counted >= 20) {
        const double change = s.meanLast10 - s.meanFirst10;
        QString trend = QStringLiteral("Your last ten games average %1, %2 %3 than your first ten (%4)")
                            .arg(figure(s.meanLast10), figure(std::abs(change)),
                                 change >= 0 ? QStringLiteral("more") : QStringLiteral("less"), figure(s.meanFirst10));
        // Points lost need 20 games with that figure, which may be fewer than the games counted.
        // Otherwise the sentence just ends.
        if (s.lostGames >= 20)
            trend += QStringLiteral("; they lost %1 points a game, against %2.")
                         .arg(figure(s.lostLast10), figure(s.lostFirst10));
        else
            trend += QLatin1Char('.');
        said << trend;
    } else if (s.counted > 0) {
        said << QStringLiteral("The trend, your last ten games against your first ten, shows from 20 games on "
                               "(you have %1).")
                    .arg(wholeNumber(s.counted));
    }

    // Put last and apart from the sentences above, since none of them takes these games in.
    if (s.hinted > 0)
        said << QStringLiteral("%1 played with best play's hint %2 drawn in grey, as triangles among the points "
                               "lost, and left out of these figures and sentences.")
                    .arg(games(s.hinted), s.hinted == 1 ? QStringLiteral("is") : QStringLiteral("are"));
    return said.join(QStringLiteral("<br>"));
}

} // namespace

std::function<long long(const StatsSources::Each&, const std::atomic<bool>&)>
StatsSources::games(std::function<std::vector<HistoryRecord>()> history)
{
    // Turns a function that returns the whole history at once into the reader that hands over one
    // game at a time. The history is fetched when the reader runs, so on the window's reading
    // thread. The stop flag is looked at between games, not during the fetch, and the result of 0
    // says that no line was damaged.
    return [history = std::move(history)](const Each& each, const std::atomic<bool>& stop) {
        for (const HistoryRecord& r : history()) {
            if (stop)
                break;
            each(r);
        }
        return 0LL;
    };
}

// The sources are kept for the life of the window. readHistory is run on the reading thread, the
// others on the window's own thread, so what they share behind the scenes must stand being used
// from both. Nothing is read here; that begins when the window shows.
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

    m_progress = new QLabel(this);
    m_progress->setObjectName(QStringLiteral("lblReading"));
    m_progress->setAlignment(Qt::AlignCenter);
    m_progress->setWordWrap(true);

    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("tabModes"));
    // Index 0 is 3 rolls and index 1 is 5 rolls in each array that goes with the pages, such as
    // m_looseLimit, m_binsWithBest and m_waitedFor. The modes are set before makePage(), which
    // builds the widgets' names from them.
    m_pages[0].mode = RollMode::Three;
    m_pages[1].mode = RollMode::Five;
    m_tabs->addTab(makePage(m_pages[0]), QStringLiteral("&3 rolls"));
    m_tabs->addTab(makePage(m_pages[1]), QStringLiteral("&5 rolls"));
    // A chart drawn on a hidden page keeps the layout of a view that had
    // no size yet: each page's charts are drawn again when it shows.
    connect(m_tabs, &QTabWidget::currentChanged, this, [this] {
        // During a reading there is no need to draw, as received() fills the pages at its end.
        if (m_tally && !m_reading)
            fill();
    });

    m_stack = new QStackedWidget(this);
    m_stack->addWidget(m_empty);
    m_stack->addWidget(m_progress);
    m_stack->addWidget(m_tabs);

    m_unlimited = new QLabel(this);
    m_unlimited->setObjectName(QStringLiteral("lblUnlimited"));
    m_damagedNote = new QLabel(this);
    m_damagedNote->setObjectName(QStringLiteral("lblDamaged"));

    auto* close = new QPushButton(QStringLiteral("&Close"), this);
    close->setObjectName(QStringLiteral("cmdClose"));
    // Keeps Enter from pressing Close, which a dialog's push buttons otherwise allow.
    close->setAutoDefault(false);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    m_unwritten = new QLabel(this);
    m_unwritten->setObjectName(QStringLiteral("lblUnwritten"));
    m_unwritten->setWordWrap(true);

    auto* notes = new QVBoxLayout;
    notes->setSpacing(0);
    notes->addWidget(m_unlimited);
    notes->addWidget(m_damagedNote);
    notes->addWidget(m_unwritten);
    auto* bottom = new QHBoxLayout;
    bottom->addLayout(notes, 1);
    bottom->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->addWidget(companion::scrolling(m_stack), 1);
    layout->addLayout(bottom);

    // Neither timer starts here. fill() runs this one while best play's figures are awaited, and
    // refresh() runs the other during a reading.
    m_wait = new QTimer(this);
    m_wait->setObjectName(QStringLiteral("tmrBestPlay"));
    m_wait->setInterval(WaitMs);
    connect(m_wait, &QTimer::timeout, this, &frmStats::lookForBestPlay);
    m_progressTimer = new QTimer(this);
    m_progressTimer->setInterval(ProgressMs);
    connect(m_progressTimer, &QTimer::timeout, this, &frmStats::showProgress);

    companion::dress(*this, QSize(980, 760));
}

frmStats::~frmStats()
{
    // The thread must be joined before the members go: it posts its result to this window, and
    // destroying a std::thread that was not joined ends the program.
    stopReading();
}

QWidget* frmStats::makePage(Page& page)
{
    // Builds one tab and keeps pointers in the page to the parts that the fill methods write to.
    // The parts belong to the returned widget, which passes to the tab widget when the tab is
    // added.
    const QString n = QString::number(page.rolls());
    auto* w = new QWidget;
    w->setObjectName(QStringLiteral("pageRolls") + n);

    page.coach = new QLabel(w);
    page.coach->setObjectName(QStringLiteral("lblCoach") + n);
    page.coach->setWordWrap(true);
    page.coach->setTextInteractionFlags(Qt::TextSelectableByMouse);
    page.coach->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    page.coach->setMargin(4);
    // Room for seven lines of text and the margin of 4 above and below, whatever the text, so that
    // the charts keep their place.
    page.coach->setFixedHeight(page.coach->fontMetrics().lineSpacing() * 7 + 8);

    page.summary = new QLabel(w);
    page.summary->setObjectName(QStringLiteral("lblSummary") + n);
    page.summary->setTextInteractionFlags(Qt::TextSelectableByMouse);
    page.summary->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // As high as its longest text, seven rows, so that nothing below moves.
    page.summary->setText(QStringLiteral("<table cellspacing=\"0\" cellpadding=\"1\">%1</table>")
                              .arg(QStringLiteral("<tr><td>0</td></tr>").repeated(7)));
    // Measured while the seven sample rows are in the label, hence before clear(). A row added to
    // the table in fillPage() needs one more sample row above.
    page.summary->setFixedHeight(page.summary->sizeHint().height() + 2);
    page.summary->clear();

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
    // With both scroll bars off, the table must be high enough for all its rows. The 21 here has
    // to match the height set for the rows above.
    page.boxes->setFixedHeight(21 * BoxRowCount + page.boxes->horizontalHeader()->sizeHint().height() + 4);
    page.boxes->setToolTip(QStringLiteral(" Each box: your mean, best play's mean, and how often you scored 0 "
                                          "there (for the bonus: how often you missed it) "));
    // Each cell gets its item once, here; fillPage() then sets texts through item() without
    // testing for null.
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

    // Both views must be PlotView objects, because fillTotals() and fillLost() cast the page's
    // pointers back to that type.
    page.totals = new PlotView(w);
    page.totals->setObjectName(QStringLiteral("chtTotals") + n);
    page.lost = new PlotView(w);
    page.lost->setObjectName(QStringLiteral("chtLost") + n);

    auto* left = new QVBoxLayout;
    left->addWidget(page.summary);
    left->addWidget(page.boxes);
    left->addWidget(page.note, 1);
    auto* right = new QVBoxLayout;
    right->addWidget(page.totals, 1);
    right->addWidget(page.lost, 1);
    auto* columns = new QHBoxLayout;
    auto* leftBox = new QWidget(w);
    leftBox->setLayout(left);
    leftBox->setFixedWidth(340);
    left->setContentsMargins(0, 0, 0, 0);
    columns->addWidget(leftBox);
    columns->addLayout(right, 1);
    auto* whole = new QVBoxLayout(w);
    whole->setContentsMargins(6, 6, 6, 6);
    whole->addWidget(page.coach);
    whole->addLayout(columns, 1);
    return w;
}

void frmStats::showEvent(QShowEvent* e)
{
    // Reads the history anew at each showing, so games finished since the last one are taken in.
    // Figures from an earlier reading stay in view until the new ones arrive.
    QDialog::showEvent(e);
    refresh();
}

void frmStats::hideEvent(QHideEvent* e)
{
    // The thread is told to stop but not waited for, so closing does not hold up the window;
    // stopReading() joins it at the next refresh or at the end. m_reading stays true meanwhile,
    // which keeps the other methods from filling the pages.
    m_wait->stop();
    // Closed, the window reads no further; shown again, it starts afresh.
    if (m_reader)
        m_reader->stop = true;
    m_progressTimer->stop();
    QDialog::hideEvent(e);
}

void frmStats::stopReading()
{
    // The flag is set before the join, or the wait would last until the whole history had been
    // read. The thread holds its own share of the Reader, so the reset below drops only the
    // window's.
    if (m_reader)
        m_reader->stop = true;
    if (m_thread.joinable())
        m_thread.join();
    m_reader.reset();
    m_reading = false;
}

void frmStats::refresh()
{
    // The former thread has to be joined first, since assigning to a std::thread that is still
    // joinable ends the program.
    stopReading();
    // The join does not take back a result that was already queued. The thread carries this number
    // by value, and received() drops a result whose number has been overtaken.
    const unsigned generation = ++m_generation;
    auto reader = std::make_shared<Reader>();
    m_reader = reader;
    m_reading = true;

    // A game cannot lose more than best play scores on average; while that
    // is not known, the tally holds to what a game can score at all, and
    // the history is read again should a figure lie between the two.
    double limits[2] = {-1, -1};
    // Notes for each mode whether best play's figures were there when this reading began. A limit
    // left at -1 means not known, and the thread then does not set one in the tally. fill() and
    // fillTotals() use the two flags later.
    for (int i = 0; i < 2; ++i) {
        const BestPlayFigures* best = m_sources.bestPlay ? m_sources.bestPlay(m_pages[i].rolls()) : nullptr;
        m_looseLimit[i] = !best;
        m_binsWithBest[i] = best != nullptr;
        if (best)
            limits[i] = best->expectedTotal;
    }

    // The progress text takes the window only before the first figures. On a later reading the old
    // pages stay up, so the window does not flicker.
    if (!m_tally) {
        m_stack->setCurrentWidget(m_progress);
        showProgress();
    }
    m_progressTimer->start();

    // The reader function and the limits are copied into the thread, and the tally is its own
    // until it is handed over, so no lock is needed. The window's members are not read from here;
    // this serves only to post the result.
    m_thread = std::thread([this, reader, generation, read = m_sources.readHistory, l3 = limits[0], l5 = limits[1]] {
        auto tally = std::make_shared<HistoryTally>();
        if (l3 >= 0)
            tally->setLostLimit(rollsPerTurn(RollMode::Three), l3);
        if (l5 >= 0)
            tally->setLostLimit(rollsPerTurn(RollMode::Five), l5);
        long long damaged = 0;
        if (read)
            damaged = read(
                [&tally, &reader](const HistoryRecord& r) {
                    tally->add(r);
                    // The count is only shown as progress and orders nothing else between the
                    // threads, so relaxed access is enough.
                    reader->games.fetch_add(1, std::memory_order_relaxed);
                },
                reader->stop);
        // A tally cut short by the stop flag would give wrong figures, so it is dropped and
        // nothing is posted.
        if (reader->stop)
            return;
        // The window waits for this thread before it goes, so it is there
        // to take the figures.
        QMetaObject::invokeMethod(
            this, [this, generation, tally, damaged] { received(generation, tally, damaged); }, Qt::QueuedConnection);
    });
}

void frmStats::received(unsigned generation, std::shared_ptr<HistoryTally> tally, long long damaged)
{
    // Runs on the window's thread, from its event queue. If result 4 is still queued when
    // refresh() moves on to 5, it is dropped here, and the state of the running reading is left
    // alone.
    if (generation != m_generation)
        return;
    // The thread posted this result as its last step, so the wait is short.
    if (m_thread.joinable())
        m_thread.join();
    m_reader.reset();
    m_reading = false;
    m_progressTimer->stop();
    m_tally = std::move(tally);
    // Adds the lines the reader could not use and the games the tally refused. The tally has to be
    // stored first, as its count is read through the member.
    m_damaged = damaged + m_tally->refused();
    fill();
}

void frmStats::showProgress()
{
    // Without a reading in progress there is no Reader, and the count shows as 0.
    const long long read = m_reader ? m_reader->games.load(std::memory_order_relaxed) : 0;
    m_progress->setText(QStringLiteral("<p><b>Reading your games from <i>kwintop-history.csv</i>...</b></p><p>%1 so "
                                       "far.</p>")
                            .arg(games(read)));
}

bool frmStats::bestPlayPending() const
{
    return m_waitedFor[0] || m_waitedFor[1];
}

void frmStats::lookForBestPlay()
{
    // While a reading runs, received() will fill the pages with whatever best play has by then.
    if (m_reading || !m_tally)
        return;
    for (int i = 0; i < 2; ++i) {
        // Asks only for the modes that the last fill() found without figures.
        const BestPlayFigures* best =
            m_waitedFor[i] && m_sources.bestPlay ? m_sources.bestPlay(m_pages[i].rolls()) : nullptr;
        if (best) {
            // One arrival is enough: fill() draws both pages and works out anew which mode is
            // still waited for, and whether the timer goes on.
            fill();
            return;
        }
    }
}

void frmStats::fill()
{
    if (!m_tally)
        return;
    // A game said to have lost more than best play's mean is damaged: once
    // that mean is known, the history is read again without it.
    for (int i = 0; i < 2; ++i) {
        // If the mean turns out to be 240 and the tally, read without a limit, holds a game with
        // 300 points lost, the history is read again with 240 as the limit. That reading clears
        // m_looseLimit for the mode, so the next fill() does not ask for another. The pages are
        // left as they are until then.
        const BestPlayFigures* best = m_sources.bestPlay ? m_sources.bestPlay(m_pages[i].rolls()) : nullptr;
        if (best && m_looseLimit[i] && m_tally->lostHighest(m_pages[i].rolls()) > best->expectedTotal) {
            refresh();
            return;
        }
    }
    const ModeStats stats[2] = {m_tally->stats(m_pages[0].rolls()), m_tally->stats(m_pages[1].rolls())};
    const bool none = stats[0].games == 0 && stats[1].games == 0;
    // Games with unlimited rolls alone are enough to leave the empty page: the tabs then say that
    // they have no games, and the note below gives the count.
    m_stack->setCurrentWidget(none && m_tally->unlimited() == 0 ? static_cast<QWidget*>(m_empty) : m_tabs);
    const long long unlimited = m_tally->unlimited();
    m_unlimited->setText(QStringLiteral("Games with unlimited rolls: %1 (counted only, not in these figures).")
                             .arg(wholeNumber(unlimited)));
    m_unlimited->setVisible(unlimited > 0);
    m_damagedNote->setText(QStringLiteral("%1 of kwintop-history.csv %2 damaged and left out; the file keeps %3 as "
                                          "%4.")
                               .arg(count(m_damaged, "line", "lines"),
                                    m_damaged == 1 ? QStringLiteral("is") : QStringLiteral("are"),
                                    m_damaged == 1 ? QStringLiteral("it") : QStringLiteral("them"),
                                    m_damaged == 1 ? QStringLiteral("it is") : QStringLiteral("they are")));
    m_damagedNote->setVisible(m_damaged > 0);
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
        // Failure is asked about only when there are no figures. A mode with neither figures nor
        // failure is one to wait for, which m_waitedFor records for the timer.
        const bool failed = !best && m_sources.bestPlayFailed && m_sources.bestPlayFailed(page.rolls());
        m_waitedFor[i] = !best && !failed;
        fillPage(page, stats[i], best, failed);
    }
    // A result may still arrive after the window has been closed. The timer must not start then;
    // the next showing reads and fills again.
    if (bestPlayPending() && isVisible())
        m_wait->start();
    else
        m_wait->stop();
}

void frmStats::fillPage(Page& page, const ModeStats& s, const BestPlayFigures* best, bool failed)
{
    page.coach->setText(coachText(page.rolls(), s, best, failed));
    const QString bestMean = best ? figure(best->expectedTotal)
                                  : failed ? QStringLiteral("not known") : QStringLiteral("being worked out");
    // No games at all gives a short text. Games that were all hinted give the table below, with a
    // dash where a figure would need games of the player's own.
    if (s.games == 0) {
        page.summary->setText(QStringLiteral("<p><b>No games with %1 rolls a turn yet.</b></p>"
                                             "<p>Best play's mean: %2</p>")
                                  .arg(page.rolls())
                                  .arg(bestMean));
    } else {
        const bool any = s.counted > 0;
        const QString none = QStringLiteral("-");
        QString hinted;
        if (s.hinted > 0)
            hinted = QStringLiteral("<tr><td>Of these with a hint, left out:</td><td align=\"right\"><b>%1</b></td></tr>")
                         .arg(wholeNumber(s.hinted));
        // The placeholders are filled in a single call, so text already put in is not searched for
        // further ones. %7 is the row for hinted games and stays empty without any, which makes
        // six or seven rows, the most that makePage() leaves room for.
        page.summary->setText(
            QStringLiteral("<table cellspacing=\"0\" cellpadding=\"1\">"
                           "<tr><td>Games played:</td><td align=\"right\"><b>%1</b></td></tr>"
                           "%7"
                           "<tr><td>Mean:</td><td align=\"right\"><b>%2</b></td></tr>"
                           "<tr><td>Median:</td><td align=\"right\"><b>%3</b></td></tr>"
                           "<tr><td>Best:</td><td align=\"right\"><b>%4</b></td></tr>"
                           "<tr><td>Mean of the last 10 games:&nbsp;&nbsp;</td><td align=\"right\"><b>%5</b></td></tr>"
                           "<tr><td>Best play's mean:</td><td align=\"right\"><b>%6</b></td></tr>"
                           "</table>")
                .arg(wholeNumber(s.games), any ? figure(s.mean) : none, any ? median(s.median) : none,
                     any ? QString::number(s.best) : none, any ? figure(s.meanLast10) : none, bestMean, hinted));
    }

    const bool any = s.counted > 0;
    // Three dots in best play's column mean that the figure is still to come, a dash that it will
    // not come in this run.
    for (int r = 0; r < BoxRowCount; ++r) {
        page.boxes->item(r, 0)->setText(any ? figure(s.boxMean[r]) : QStringLiteral("-"));
        page.boxes->item(r, 1)->setText(best ? figure(best->boxMeans[r]) : failed ? QStringLiteral("-") : QStringLiteral("..."));
        page.boxes->item(r, 2)->setText(any ? percent(s.zeroShare[r]) : QStringLiteral("-"));
    }

    if (failed)
        page.note->setText(QStringLiteral("Best play's figures could not be worked out in this run."));
    else if (!best)
        page.note->setText(QStringLiteral("Best play's figures are being worked out; they show here when they "
                                          "are ready."));
    else if (best->totalsSimulated)
        page.note->setText(QStringLiteral("Best play's box means are exact, from the strategy table; the spread of "
                                          "its totals is from %1 simulated games.")
                               .arg(wholeNumber(best->simulatedGames)));
    else
        page.note->setText(QStringLiteral("Best play's box means and the spread of its totals are exact, from the "
                                          "strategy table."));

    fillTotals(page, s, best);
    fillLost(page, s);
}

void frmStats::fillTotals(Page& page, const ModeStats& s, const BestPlayFigures* best)
{
    auto* view = static_cast<PlotView*>(page.totals);
    if (s.games == 0) {
        view->show(newChart(QStringLiteral("Your totals: no games yet")));
        return;
    }
    QChart* chart = newChart(QStringLiteral("Your totals, and best play's for as many games"));

    // Starts from the player's own range, which can only be widened below, so the player's totals
    // fall in closed bars.
    int low = s.lowest, high = s.highest;
    // Figures that came after the reading do not widen the bars, so the bars on view keep their
    // places when best play's line appears. The next reading may choose others.
    const BestPlayFigures* widen = m_binsWithBest[page.mode == RollMode::Five ? 1 : 0] ? best : nullptr;
    if (widen && !widen->totalShare.empty()) {
        // Leaves out about half a per cent of best play's games at either end, so that a few
        // extreme totals do not stretch the axis. They are counted in the open-ended bars.
        low = std::min(low, quantile(widen->totalShare, 0.005));
        high = std::max(high, quantile(widen->totalShare, 0.995));
    }
    const Bins bins = binsFor(low, high);
    std::vector<double> counts(bins.count(), 0.0), hinted(bins.count(), 0.0), expected(bins.count(), 0.0);
    // Entry i holds the games with a total of s.lowest + i. Both lists are read with the same
    // index, so they must be equally long.
    for (std::size_t i = 0; i < s.totalCount.size(); ++i) {
        const int bin = bins.of(s.lowest + static_cast<int>(i));
        counts[bin] += double(s.totalCount[i]);
        hinted[bin] += double(s.hintedTotalCount[i]);
    }
    // Turns shares into games for as many as the player has counted: a share of 0.02 over 50 games
    // adds 1. That puts the line on the same scale as the player's bars, and it need not be whole.
    if (best)
        for (std::size_t t = 0; t < best->totalShare.size(); ++t)
            expected[bins.of(static_cast<int>(t))] += best->totalShare[t] * double(s.counted);

    auto* set = new QBarSet(QStringLiteral("Your games"));
    set->setColor(PlayerColor);
    set->setBorderColor(PlayerColor.darker(130));
    auto* hintedSet = new QBarSet(QStringLiteral("With a hint"));
    hintedSet->setColor(HintedColor);
    hintedSet->setBorderColor(HintedColor.darker(130));
    QStringList categories;
    // Bars are labelled with their lower ends. With low 175, width 25 and 9 closed bars the labels
    // run "<175", "175", "200" and so on up to "375", then "400+".
    for (int i = 0; i < bins.count(); ++i) {
        *set << counts[i];
        *hintedSet << hinted[i];
        if (i == 0)
            categories << QStringLiteral("&lt;%1").arg(bins.low); // the labels are rich text
        else if (i == bins.count() - 1)
            categories << QStringLiteral("%1+").arg(bins.low + bins.inner * bins.width);
        else
            categories << QString::number(bins.low + (i - 1) * bins.width);
    }
    auto* bars = new QStackedBarSeries;
    bars->setBarWidth(0.9);
    bars->append(set);
    // A set that joins no series has no owner and must be deleted here. Left out, it takes no
    // place in the legend either.
    if (s.hinted > 0)
        bars->append(hintedSet);
    else
        delete hintedSet;
    chart->addSeries(bars);

    auto* x = new QBarCategoryAxis;
    x->append(categories);
    x->setTitleText(QStringLiteral("Total (from, in steps of %1)").arg(bins.width));
    smallLabels(x);
    // Qt Charts attaches an axis only when both the axis and the series are already in the chart,
    // hence the order here and for the line and y axis below.
    chart->addAxis(x, Qt::AlignBottom);
    bars->attachAxis(x);

    // Best play's line is there from the start, empty until its figures
    // come, so that the legend does not change when they do.
    auto* line = new QLineSeries;
    line->setName(QStringLiteral("Best play, for %1").arg(games(s.counted)));
    line->setPen(QPen(BestColor, 2));
    // The category axis has its bars centred on 0, 1, 2 and so on, so a point at x = i stands over
    // the middle of bar i.
    if (best)
        for (int i = 0; i < bins.count(); ++i)
            line->append(i, expected[i]);
    chart->addSeries(line);
    line->attachAxis(x);

    // Hinted games are stacked on the player's own, so the height of a bar is the sum of the two.
    // The start at 1 keeps the axis usable when there is little to show.
    double top = 1;
    for (int i = 0; i < bins.count(); ++i)
        top = std::max({top, counts[i] + hinted[i], expected[i]});
    auto* y = new QValueAxis;
    chart->addAxis(y, Qt::AlignLeft);
    line->attachAxis(y);
    bars->attachAxis(y);
    wholeSteps(y, top, 6);
    y->setTitleText(QStringLiteral("Games"));
    smallLabels(y);
    view->show(chart);
}

void frmStats::fillLost(Page& page, const ModeStats& s)
{
    auto* view = static_cast<PlotView*>(page.lost);
    // A history may have games but no figure for points lost in any of them; the view then gets an
    // empty chart with a title that says so.
    bool anyFigure = false;
    for (const LostGroup& g : s.lost)
        anyFigure = anyFigure || g.withFigure > 0 || g.hintedWithFigure > 0;
    if (!anyFigure) {
        view->show(newChart(QStringLiteral("Points lost against best play: no figures yet")));
        return;
    }
    const bool grouped = s.gamesPerGroup > 1;
    QChart* chart = newChart(grouped ? QStringLiteral("Points lost against best play, %1 at a time: lower is better")
                                           .arg(games(s.gamesPerGroup))
                                     : QStringLiteral("Points lost against best play, game by game: lower is better"));

    // Each game has its place on the axis, with or without the figure: one
    // without leaves a gap. In a long history a point stands for a group of
    // games, in the middle of its group, and gives their mean.
    auto* lost = new QScatterSeries;
    lost->setName(QStringLiteral("Points lost"));
    lost->setColor(PlayerColor);
    lost->setBorderColor(PlayerColor.darker(130));
    lost->setMarkerShape(QScatterSeries::MarkerShapeCircle);
    lost->setMarkerSize(grouped ? 4 : 7);
    auto* hinted = new QScatterSeries;
    hinted->setName(QStringLiteral("With a hint"));
    hinted->setColor(HintedColor);
    hinted->setBorderColor(HintedColor.darker(130));
    hinted->setMarkerShape(QScatterSeries::MarkerShapeTriangle);
    hinted->setMarkerSize(grouped ? 6 : 9);
    auto* average = new QLineSeries;
    average->setName(QStringLiteral("Average of the last %1 %2")
                         .arg(PointsLostAverageGames)
                         .arg(grouped ? QStringLiteral("points") : QStringLiteral("games")));
    average->setPen(QPen(AverageColor, 2.5));

    // Holds one entry for each group, in the same order, and is read with the same index below. An
    // entry without a value adds no point to the line.
    const std::vector<std::optional<double>> averages = runningAverage(s.lost);
    double top = 1;
    for (std::size_t i = 0; i < s.lost.size(); ++i) {
        const LostGroup& g = s.lost[i];
        // The middle of the group: 10 games from number 21 on stand at 21 + 4.5 = 25.5. A group of
        // one stands at its own number.
        const double at = double(g.firstGame) + (g.games - 1) / 2.0;
        // The sums are divided by the games that have the figure, not by all games of the group,
        // so a game without one does not pull the mean towards 0. The test also rules out a
        // division by 0.
        if (g.withFigure > 0) {
            const double v = g.sum / g.withFigure;
            lost->append(at, v);
            top = std::max(top, v);
        }
        if (g.hintedWithFigure > 0) {
            const double v = g.hintedSum / g.hintedWithFigure;
            hinted->append(at, v);
            top = std::max(top, v);
        }
        if (averages[i])
            average->append(at, *averages[i]);
    }
    // The average goes in first so that the points are drawn over the line.
    chart->addSeries(average);
    chart->addSeries(lost);
    // Without points the series is kept out of the chart, and so out of the legend. The chart has
    // not taken it over, so it is deleted here.
    if (hinted->count() > 0)
        chart->addSeries(hinted);
    else
        delete hinted;

    auto* x = new QValueAxis;
    const double all = double(s.games);
    // Half a game either side, so that the first and last points (a single
    // game's among them) stand inside the plot.
    x->setRange(0.5, all + 0.5);
    x->setLabelFormat(QStringLiteral("%d"));
    x->setTickType(QValueAxis::TicksDynamic);
    x->setTickAnchor(0);
    // For 320 games and at most 10 marks the step is 50, with marks at 50, 100 and on to 300. The
    // anchor at 0 keeps them on round numbers although the axis starts at 0.5.
    x->setTickInterval(tickStep(all, 10));
    x->setTitleText(grouped ? QStringLiteral("Game, oldest first (each point the mean of its %1)").arg(games(s.gamesPerGroup))
                            : QStringLiteral("Game, oldest first"));
    smallLabels(x);
    auto* y = new QValueAxis;
    wholeSteps(y, top, 6);
    y->setTitleText(QStringLiteral("Points"));
    smallLabels(y);
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    // Runs over the series that are really in the chart, so the hinted one needs no test. It comes
    // after both axes were added, as attaching requires.
    for (QAbstractSeries* series : chart->series()) {
        series->attachAxis(x);
        series->attachAxis(y);
    }
    view->show(chart);
}

} // namespace kwintop

extern "C" Q_DECL_EXPORT QDialog* kwintop_make_statistics(QWidget* board, const kwintop::StatsSources& sources)
{
    // The sources are copied into the window. The board, when given, is the parent and deletes the
    // window with itself; with a null board the caller must delete it. The window comes back
    // hidden, and reading starts once it is shown.
    return new kwintop::frmStats(sources, board);
}
