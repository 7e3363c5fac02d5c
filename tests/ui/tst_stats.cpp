#include "GameHistory.h"
#include "frmStats.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChartView>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineSeries>
#include <QScatterSeries>
#include <QStackedBarSeries>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QValueAxis>
#include <QtTest>

#include <numeric>
#include <optional>

#include <sys/resource.h>

using namespace kwintop;

Q_DECLARE_METATYPE(HistoryRecord)

namespace {

// A game of 3 rolls whose boxes are always the same but for Fours and
// Chance; with 16 in the Fours the upper boxes reach 63 and the bonus.
HistoryRecord game(int fours, int chance, std::optional<double> lost, bool hinted = false, const char* rolls = "3")
{
    HistoryRecord r;
    r.finished = "2026-12-01T20:15:00+01:00";
    r.board = "dice";
    r.rolls = rolls;
    r.boxes = {2, 6, 9, fours, 15, 18, 20, 0, 25, 30, 40, 0, chance};
    const int upper = 2 + 6 + 9 + fours + 15 + 18;
    r.bonus = upper >= 63 ? 35 : 0;
    r.total = std::accumulate(r.boxes.begin(), r.boxes.end(), r.bonus);
    r.gameTime = "10:00";
    r.hinted = hinted;
    r.pointsLost = lost;
    return r;
}

// Thirty games with 3 rolls. The 5th, 15th and 25th were played with the
// hint (and lost 80.82 each). Of the 27 others, every third has the bonus;
// the first ten scored 15 in the Chance, the others 25; game c of them lost
// 10 + c % 5, but the 12th (the 13th game in all) has no figure.
//
// Worked out by hand: mean 5633 / 27 = 208.63; Fours 10.67, bonus reached
// in 9 of 27 games (33%); points lost 310 / 26 = 11.92, 12.00 for both the
// first and the last ten; the first ten games average 205.20, the last ten
// 210.90.
std::vector<HistoryRecord> thirtyGames()
{
    std::vector<HistoryRecord> history;
    int c = 0;
    for (int n = 1; n <= 30; ++n) {
        if (n % 10 == 5) {
            history.push_back(game(20, 30, 80.82, true));
            continue;
        }
        history.push_back(game(c % 3 == 0 ? 16 : 8, c < 10 ? 15 : 25,
                               c == 11 ? std::nullopt : std::optional<double>(10.0 + c % 5)));
        ++c;
    }
    return history;
}

// Best play's figures made up for the test, adding up to 255: spread evenly
// from 150 to 349.
BestPlayFigures madeUpFigures(int rolls)
{
    BestPlayFigures f;
    f.rollsPerTurn = rolls;
    f.boxMeans = {2.1, 5.3, 8.6, 12.2, 15.7, 19.2, 21.7, 13.1, 22.6, 29.5, 32.7, 16.9, 22.0, 23.8, 9.6};
    f.expectedTotal = std::accumulate(f.boxMeans.begin(), f.boxMeans.end(), 0.0);
    f.totalShare.assign(350, 0.0);
    for (int t = 150; t < 350; ++t)
        f.totalShare[t] = 1.0 / 200;
    f.totalsSimulated = true;
    f.simulatedGames = BestPlaySimulatedGames;
    return f;
}

template<typename T = QWidget>
T* control(const QWidget* window, const QString& name)
{
    T* w = window->findChild<T*>(name);
    if (!w)
        qFatal("no control %s", qPrintable(name));
    return w;
}

QString labelText(const QWidget* window, const QString& name)
{
    return control<QLabel>(window, name)->text();
}

QChart* chart(const QWidget* window, const QString& name)
{
    return control<QChartView>(window, name)->chart();
}

template<typename T>
T* seriesNamed(QChart* chart, const QString& name)
{
    for (QAbstractSeries* s : chart->series())
        if (s->name() == name)
            return qobject_cast<T*>(s);
    return nullptr;
}

double barTotal(QChart* chart, const QString& set)
{
    for (QAbstractSeries* s : chart->series())
        if (auto* bars = qobject_cast<QStackedBarSeries*>(s))
            for (QBarSet* b : bars->barSets())
                if (b->label() == set) {
                    double sum = 0;
                    for (int i = 0; i < b->count(); ++i)
                        sum += b->at(i);
                    return sum;
                }
    return -1;
}

bool read(frmStats& w, int ms = 10000)
{
    return QTest::qWaitFor([&w] { return !w.reading(); }, ms);
}

QByteArray historyFile(const std::vector<HistoryRecord>& games, const QByteArray& extra = {})
{
    QByteArray bytes = QByteArray(GameHistory::Header) + '\n';
    for (const HistoryRecord& r : games)
        bytes += QByteArray::fromStdString(GameHistory::line(r)) + '\n';
    return bytes + extra;
}

bool writeAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Resident memory of this process, in kB.
long residentKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return 0;
}

// Processor time of every thread of this process, in ms.
long long cpuMs()
{
    rusage use{};
    ::getrusage(RUSAGE_SELF, &use);
    return (use.ru_utime.tv_sec + use.ru_stime.tv_sec) * 1000LL + (use.ru_utime.tv_usec + use.ru_stime.tv_usec) / 1000;
}

} // namespace

// The statistics window as a player reads it: a few sentences of advice
// above the figures, hinted games apart, every game in its place on the
// points-lost chart, nothing moving when best play's figures come, figures
// a game cannot have left out without a hang, and a history of any length
// read without holding up the window.
class TestStats : public QObject {
    Q_OBJECT
private slots:
    void init();
    void coachSentences_data();
    void coachSentences();
    void hintedGamesAreDrawnApart();
    void everyGameHasItsPlace_data();
    void everyGameHasItsPlace();
    void nothingMovesWhenBestPlayComes();
    void impossibleFiguresNeverHang_data();
    void impossibleFiguresNeverHang();
    void aLossBeyondBestPlaysMeanIsReadAgain();
    void longHistories_data();
    void longHistories();

private:
    std::unique_ptr<frmStats> open(std::vector<HistoryRecord> history)
    {
        m_history = std::move(history);
        m_sources.readHistory = StatsSources::games([this] { return m_history; });
        auto w = std::make_unique<frmStats>(m_sources, nullptr);
        w->show();
        return w;
    }
    StatsSources fileSources(const QString& path)
    {
        StatsSources s = m_sources;
        const std::string file = QFile::encodeName(path).toStdString();
        s.readHistory = [file](const StatsSources::Each& each, const std::atomic<bool>& stop) {
            return GameHistory(file).forEachGame(each, &stop).damaged;
        };
        return s;
    }

    std::vector<HistoryRecord> m_history;
    std::array<std::unique_ptr<BestPlayFigures>, 2> m_best;
    bool m_failed = false;
    StatsSources m_sources;
};

void TestStats::init()
{
    m_best[0] = std::make_unique<BestPlayFigures>(madeUpFigures(3));
    m_best[1] = std::make_unique<BestPlayFigures>(madeUpFigures(5));
    m_failed = false;
    m_sources = {};
    m_sources.bestPlay = [this](int rolls) { return m_best[rolls == 5 ? 1 : 0].get(); };
    m_sources.bestPlayFailed = [this](int) { return m_failed; };
}

void TestStats::coachSentences_data()
{
    QTest::addColumn<std::vector<HistoryRecord>>("history");
    QTest::addColumn<int>("best"); // 1 known, 0 being worked out, -1 failed
    QTest::addColumn<int>("rolls");
    QTest::addColumn<QStringList>("said");

    QTest::newRow("thirty games, three with the hint")
        << thirtyGames() << 1 << 3
        << QStringList{
               "Your mean is <b>208.63</b> over 27 games; best play's is <b>255.00</b>, 46.37 more.",
               "<i>Points lost</i> is what your choices gave away against best play's choices on the same dice, "
               "luck left out: 0 is a perfect game. Yours average <b>11.92</b> a game.",
               "You fall furthest below best play in Kwintop (your 0.00 against 16.90), 4 of Kind (your 0.00 "
               "against 13.10) and the bonus (you reach 63 in 33% of your games, best play in 68%).",
               "Your last ten games average 210.90, 5.70 more than your first ten (205.20); they lost 12.00 points "
               "a game, against 12.00.",
               "3 games played with best play's hint are drawn in grey, as triangles among the points lost, and "
               "left out of these figures and sentences."};
    QTest::newRow("a single game")
        << std::vector<HistoryRecord>{game(16, 20, 12.5)} << 1 << 3
        << QStringList{"Your mean is <b>236.00</b> over 1 game; best play's is <b>255.00</b>, 19.00 more.",
                       "Yours average <b>12.50</b> a game.",
                       "The trend, your last ten games against your first ten, shows from 20 games on (you have 1)."};
    QTest::newRow("best play still being worked out")
        << thirtyGames() << 0 << 3
        << QStringList{"Your mean is <b>208.63</b> over 27 games; best play's is being worked out.",
                       "Where you fall furthest below best play shows here once its figures are worked out."};
    QTest::newRow("best play failed")
        << thirtyGames() << -1 << 3
        << QStringList{"best play's is not known in this run.",
                       "Without best play's figures there is nothing to hold your boxes against."};
    QTest::newRow("every game with the hint")
        << std::vector<HistoryRecord>{game(16, 20, 60.0, true)} << 1 << 3
        << QStringList{"Every game here was played with best play's hint, so there are no figures of your own yet.",
                       "1 game played with best play's hint is drawn in grey"};
    QTest::newRow("no games with 5 rolls")
        << thirtyGames() << 1 << 5
        << QStringList{"No games with 5 rolls a turn yet.", "Best play's mean is 255.00."};
}

void TestStats::coachSentences()
{
    QFETCH(std::vector<HistoryRecord>, history);
    QFETCH(int, best);
    QFETCH(int, rolls);
    QFETCH(QStringList, said);
    if (best <= 0)
        m_best[0].reset();
    m_failed = best < 0;
    auto w = open(history);
    QVERIFY(read(*w));
    const QString coach = labelText(w.get(), QStringLiteral("lblCoach%1").arg(rolls));
    for (const QString& sentence : said)
        QVERIFY2(coach.contains(sentence), qPrintable(coach));
    // Counts agree with their nouns everywhere in the window.
    for (QLabel* label : w->findChildren<QLabel*>())
        QVERIFY2(!label->text().contains(QRegularExpression(QStringLiteral("\\b1 (games|lines)\\b"))),
                 qPrintable(label->text()));
    for (QAbstractSeries* s : chart(w.get(), QStringLiteral("chtTotals3"))->series())
        QVERIFY2(!s->name().contains(QLatin1String(" 1 games")), qPrintable(s->name()));
}

void TestStats::hintedGamesAreDrawnApart()
{
    auto w = open(thirtyGames());
    QVERIFY(read(*w));
    const QString summary = labelText(w.get(), QStringLiteral("lblSummary3"));
    for (const char* part : {">30<", "with a hint, left out:", ">3<", ">208.63<"})
        QVERIFY2(summary.contains(QLatin1String(part)), part);
    // 4 of Kind is 0 in every game of the player's own, whatever the hinted
    // games scored.
    QCOMPARE(control<QTableWidget>(w.get(), QStringLiteral("tblBoxes3"))->item(3, 0)->text(), QStringLiteral("10.67"));

    QChart* totals = chart(w.get(), QStringLiteral("chtTotals3"));
    QCOMPARE(barTotal(totals, QStringLiteral("Your games")), 27.0);
    QCOMPARE(barTotal(totals, QStringLiteral("With a hint")), 3.0);

    QChart* lost = chart(w.get(), QStringLiteral("chtLost3"));
    auto* hinted = seriesNamed<QScatterSeries>(lost, QStringLiteral("With a hint"));
    auto* own = seriesNamed<QScatterSeries>(lost, QStringLiteral("Points lost"));
    QVERIFY(hinted && own);
    QCOMPARE(hinted->markerShape(), QScatterSeries::MarkerShapeTriangle);
    QVERIFY(own->markerShape() != hinted->markerShape());
    QCOMPARE(hinted->points(), (QList<QPointF>{{5, 80.82}, {15, 80.82}, {25, 80.82}}));
    QCOMPARE(own->count(), 26);
    for (const QPointF& p : own->points())
        QVERIFY(p.x() != 5 && p.x() != 13 && p.x() != 15 && p.x() != 25);
    // The hinted games' 80.82 is not in the running average either.
    for (const QPointF& p : seriesNamed<QLineSeries>(lost, QStringLiteral("Average of the last 10 games"))->points())
        QVERIFY(p.y() < 15);
}

void TestStats::everyGameHasItsPlace_data()
{
    QTest::addColumn<int>("games");
    QTest::addColumn<int>("without"); // the game without a figure, from 1; 0 none
    QTest::newRow("a single game") << 1 << 0;
    QTest::newRow("five games, the third without a figure") << 5 << 3;
    QTest::newRow("two games, the first without a figure") << 2 << 1;
}

void TestStats::everyGameHasItsPlace()
{
    QFETCH(int, games);
    QFETCH(int, without);
    std::vector<HistoryRecord> history;
    QList<QPointF> expected;
    for (int n = 1; n <= games; ++n) {
        history.push_back(game(16, 20, n == without ? std::nullopt : std::optional<double>(10.0 + n)));
        if (n != without)
            expected << QPointF(n, 10.0 + n);
    }
    auto w = open(history);
    QVERIFY(read(*w));
    QChart* lost = chart(w.get(), QStringLiteral("chtLost3"));
    auto* own = seriesNamed<QScatterSeries>(lost, QStringLiteral("Points lost"));
    QVERIFY(own);
    QCOMPARE(own->points(), expected);
    auto* x = qobject_cast<QValueAxis*>(lost->axes(Qt::Horizontal).value(0));
    QCOMPARE(x->titleText(), QStringLiteral("Game, oldest first"));
    QCOMPARE(x->min(), 0.5);
    QCOMPARE(x->max(), games + 0.5);
    // Every point, a single game's too, stands inside the plot, clear of
    // its edges.
    const QRectF inside = lost->plotArea().adjusted(4, 4, -4, -4);
    for (const QPointF& p : expected)
        QVERIFY2(inside.contains(lost->mapToPosition(p, own)), qPrintable(QString::number(p.x())));
}

void TestStats::nothingMovesWhenBestPlayComes()
{
    auto best = std::move(m_best[0]);
    auto w = open(thirtyGames());
    QVERIFY(read(*w));
    QVERIFY(labelText(w.get(), QStringLiteral("lblBestPlay3")).contains(QLatin1String("being worked out")));
    auto layout = [&w] {
        QStringList where;
        for (QWidget* c : w->findChildren<QWidget*>())
            if (c->isVisible())
                where << c->objectName() + QLatin1Char(' ') + QVariant(QRect(c->mapTo(w.get(), QPoint()), c->size())).toString();
        for (const char* name : {"chtTotals3", "chtLost3"})
            where << QVariant(chart(w.get(), QLatin1String(name))->plotArea()).toString();
        return where;
    };
    auto bins = [&w] {
        return qobject_cast<QBarCategoryAxis*>(chart(w.get(), QStringLiteral("chtTotals3"))->axes(Qt::Horizontal).value(0))
            ->categories();
    };
    const QStringList before = layout();
    const QStringList binsBefore = bins();
    QTest::qWait(50);

    m_best[0] = std::move(best);
    QTRY_VERIFY_WITH_TIMEOUT(labelText(w.get(), QStringLiteral("lblBestPlay3")).contains(QLatin1String("simulated")),
                             3000);
    QCOMPARE(bins(), binsBefore);
    QCOMPARE(layout(), before);
    // Best play's line is there now, for as many games as the player's own.
    auto* line = seriesNamed<QLineSeries>(chart(w.get(), QStringLiteral("chtTotals3")),
                                          QStringLiteral("Best play, for 27 games"));
    QVERIFY(line && line->count() == binsBefore.size());
    double sum = 0;
    for (const QPointF& p : line->points())
        sum += p.y();
    QVERIFY(std::abs(sum - 27) < 1e-9); // what lies beyond falls in the open-ended end bars
    QVERIFY(binsBefore.front().startsWith(QLatin1String("&lt;")) && binsBefore.back().endsWith(QLatin1Char('+')));
}

void TestStats::impossibleFiguresNeverHang_data()
{
    QTest::addColumn<QByteArray>("lost"); // the points-lost field of the damaged line
    QTest::newRow("2000000000.00") << QByteArray("2000000000.00");
    QTest::newRow("1e300 written out") << QByteArray("1" + QByteArray(300, '0') + ".00");
    QTest::newRow("more than a game can score") << QByteArray("40000.00");
}

void TestStats::impossibleFiguresNeverHang()
{
    QFETCH(QByteArray, lost);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("kwintop-history.csv"));
    QByteArray damaged = QByteArray::fromStdString(GameHistory::line(game(16, 20, 0.0)));
    damaged.replace(",0.00", "," + lost);
    QVERIFY(writeAll(path, historyFile({game(16, 20, 12.0), game(8, 20, 14.0)}, damaged + '\n')));
    m_best[0].reset(); // not known yet: what a game can score at all is the limit
    frmStats w(fileSources(path), nullptr);
    w.show();
    QVERIFY(read(w));
    QVERIFY(labelText(&w, QStringLiteral("lblSummary3")).contains(QLatin1String(">2<")));
    QCOMPARE(labelText(&w, QStringLiteral("lblDamaged")),
             QStringLiteral("1 line of kwintop-history.csv is damaged and left out; the file keeps it as it is."));
    auto* y = qobject_cast<QValueAxis*>(chart(&w, QStringLiteral("chtLost3"))->axes(Qt::Vertical).value(0));
    QVERIFY(y->max() <= 20);
}

void TestStats::aLossBeyondBestPlaysMeanIsReadAgain()
{
    // 300 points lost is no more than a game can score, but more than best
    // play's mean of 255: once that is known, the line is damaged.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("kwintop-history.csv"));
    QVERIFY(writeAll(path, historyFile({game(16, 20, 12.0), game(8, 20, 300.0), game(8, 20, 14.0)})));
    auto best = std::move(m_best[0]);
    frmStats w(fileSources(path), nullptr);
    w.show();
    QVERIFY(read(w));
    QVERIFY(labelText(&w, QStringLiteral("lblSummary3")).contains(QLatin1String(">3<")));
    QVERIFY(control(&w, QStringLiteral("lblDamaged"))->isHidden());

    m_best[0] = std::move(best);
    QTRY_VERIFY_WITH_TIMEOUT(control(&w, QStringLiteral("lblDamaged"))->isVisible(), 5000);
    QVERIFY(read(w));
    QVERIFY(labelText(&w, QStringLiteral("lblSummary3")).contains(QLatin1String(">2<")));
    QVERIFY(labelText(&w, QStringLiteral("lblDamaged")).startsWith(QLatin1String("1 line ")));
}

void TestStats::longHistories_data()
{
    QTest::addColumn<int>("lines");
    QTest::newRow("100,000 games") << 100000;
    QTest::newRow("1,000,000 games") << 1000000;
}

void TestStats::longHistories()
{
    QFETCH(int, lines);
    // Ten kinds of line, over and over: with 3 rolls, 5 rolls and unlimited
    // rolls, with and without the hint and the figure.
    const HistoryRecord kinds[10] = {game(16, 20, 12.0),        game(8, 22, 15.5),
                                     game(16, 25, 9.25),        game(8, 18, std::nullopt),
                                     game(16, 20, 40.0, true),  game(16, 24, 6.0, false, "5"),
                                     game(8, 20, 11.0, false, "5"), game(8, 20, std::nullopt, false, "unlimited"),
                                     game(16, 30, 7.0),         game(8, 15, 20.0)};
    QByteArray block;
    for (const HistoryRecord& r : kinds)
        block += QByteArray::fromStdString(GameHistory::line(r)) + '\n';
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("kwintop-history.csv"));
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QByteArray piece = QByteArray(GameHistory::Header) + '\n';
        for (int i = 0; i < lines / 10; ++i) {
            piece += block;
            if (piece.size() > (1 << 20)) {
                QVERIFY(f.write(piece) == piece.size());
                piece.clear();
            }
        }
        QVERIFY(f.write(piece) == piece.size());
    }

    const long before = residentKb();
    long most = before;
    qint64 longestPause = 0;
    QElapsedTimer sinceTick;
    QTimer ticks;
    ticks.setInterval(10);
    connect(&ticks, &QTimer::timeout, this, [&] {
        longestPause = std::max(longestPause, sinceTick.restart());
        most = std::max(most, residentKb());
    });

    QElapsedTimer clock;
    clock.start();
    const long long cpuBefore = cpuMs();
    frmStats w(fileSources(path), nullptr);
    w.show();
    // At once: the window is up and says it is reading.
    QVERIFY(w.reading());
    QVERIFY(control(&w, QStringLiteral("lblReading"))->isVisible());
    QVERIFY(labelText(&w, QStringLiteral("lblReading")).contains(QLatin1String("Reading your games")));
    sinceTick.start();
    ticks.start();
    QVERIFY(read(w, 120000));
    const qint64 toFigures = clock.elapsed();
    ticks.stop();
    qInfo("%d games: figures after %lld ms (%lld ms of processor time), resident memory %ld MB more at most, "
          "longest pause %lld ms",
          lines, toFigures, cpuMs() - cpuBefore, (most - before) / 1024, longestPause);

    // Every game counted: per ten lines, six with 3 rolls (one hinted), two
    // with 5, one unlimited.
    QVERIFY(labelText(&w, QStringLiteral("lblSummary3"))
                .contains(QStringLiteral(">%1<").arg(QLocale(QLocale::English).toString(lines / 10 * 7))));
    QVERIFY(labelText(&w, QStringLiteral("lblSummary5"))
                .contains(QStringLiteral(">%1<").arg(QLocale(QLocale::English).toString(lines / 10 * 2))));
    QVERIFY(labelText(&w, QStringLiteral("lblUnlimited")).contains(QLocale(QLocale::English).toString(lines / 10)));
    // The chart sums up groups of games instead of drawing each.
    QChart* lost = chart(&w, QStringLiteral("chtLost3"));
    int points = 0;
    for (QAbstractSeries* s : lost->series())
        points += static_cast<int>(qobject_cast<QXYSeries*>(s)->count());
    QVERIFY2(points <= 3 * 2 * HistoryTally::DefaultMaxGroups, qPrintable(QString::number(points)));
    QCOMPARE(qobject_cast<QValueAxis*>(lost->axes(Qt::Horizontal).value(0))->max(), lines / 10 * 7 + 0.5);
#ifndef KWINTOP_SANITIZED
    // AddressSanitizer keeps freed memory aside and slows every step: there
    // only the counts above say something.
    QVERIFY(most - before < 100 * 1024);
    QVERIFY2(longestPause < 1000, qPrintable(QString::number(longestPause)));
#endif
}

QTEST_MAIN(TestStats)
#include "tst_stats.moc"
