#include "BoardEnvironment.h"
#include "Design.h"
#include "Pictures.h"
#include "Program.h"
#include "ScreenFit.h"
#include "frmAbout.h"
#include "frmDice.h"
#include "frmHint.h"
#include "frmNumbers.h"
#include "frmRules.h"
#include "frmSplash.h"
#include "frmStats.h"

#include <QAbstractButton>
#include <QLabel>
#include <QScreen>
#include <QtTest>

#include <chrono>
#include <thread>

using namespace kwintop;

namespace {

// Three games with 3 rolls and one with 5: the window only shows them.
std::vector<HistoryRecord> fourGames()
{
    std::vector<HistoryRecord> history;
    for (int i = 0; i < 4; ++i) {
        HistoryRecord r;
        r.finished = "2026-12-01T20:15:00+01:00";
        r.board = "dice";
        r.rolls = i == 3 ? "5" : "3";
        r.total = 200 + 20 * i;
        r.boxes = {2, 6, 9, 12, 15, 18, 20, 0, 25, 30, 40, 0, 22};
        r.gameTime = "11:02";
        r.pointsLost = 30.0 - i;
        history.push_back(r);
    }
    return history;
}

QRect globalRect(const QWidget* w)
{
    return QRect(w->mapToGlobal(QPoint(0, 0)), w->size());
}

// The screen as Qt has it, in the pixels of the run's scale.
QRect available(const QWidget* w)
{
    return w->screen()->availableGeometry();
}

// A part of a window as the screen shows it, in device pixels. The part
// must lie on the screen.
QImage onScreen(QWidget* window, const QRect& part)
{
    return window->screen()
        ->grabWindow(window->winId(), part.x(), part.y(), part.width(), part.height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

} // namespace

// The windows a player opens beside a board, on a real X screen at the size
// and scale this run was started with (run-on-xvfb.sh runs it on several): each
// companion window inside the screen with its Close button in view, the
// hint beside the board or at least off the dice, the die pictures sharp
// inside their border, and the start-up window's frame reaching its edges.
class TestScreenFit : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void placeBesideKeepsOffTheDice_data();
    void placeBesideKeepsOffTheDice();
    void fittedTakesWhatFits_data();
    void fittedTakesWhatFits();

    void companionWindowFits_data();
    void companionWindowFits();
    void hintBesideOrClearOfTheDice_data();
    void hintBesideOrClearOfTheDice();
    void diePictureInsideItsBorder_data();
    void diePictureInsideItsBorder();
    void splashFrameReachesTheEdges();

private:
    std::unique_ptr<BoardEnvironment> m_env;
};

void TestScreenFit::initTestCase()
{
    design::installFontSubstitutes();
    qInfo("screen %dx%d, scale %s, %g device pixels to a pixel", QGuiApplication::primaryScreen()->size().width(),
          QGuiApplication::primaryScreen()->size().height(), qgetenv("QT_SCALE_FACTOR").constData(),
          qApp->devicePixelRatio());
}

void TestScreenFit::init()
{
    m_env = std::make_unique<BoardEnvironment>();
}

void TestScreenFit::cleanup()
{
    m_env.reset();
}

void TestScreenFit::placeBesideKeepsOffTheDice_data()
{
    QTest::addColumn<QRect>("area");
    QTest::addColumn<QRect>("board");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QPoint>("expected"); // (-1, -1): anywhere off the dice

    // A board of 440 x 470 with its dice band along the top, the roll button at the right.
    const QSize hint(330, 250);
    QTest::newRow("room on the right") << QRect(0, 0, 1600, 1200) << QRect(100, 100, 440, 470) << hint
                                       << QPoint(548, 100);
    QTest::newRow("room on the left only") << QRect(0, 0, 1000, 800) << QRect(500, 100, 440, 470) << hint
                                           << QPoint(162, 100);
    QTest::newRow("held down at the screen's foot") << QRect(0, 0, 1600, 600) << QRect(100, 500, 440, 470) << hint
                                                    << QPoint(548, 350);
    QTest::newRow("room below only") << QRect(0, 0, 500, 900) << QRect(30, 20, 440, 470) << hint
                                     << QPoint(30, 498);
    QTest::newRow("room above only") << QRect(0, 0, 500, 900) << QRect(30, 400, 440, 470) << hint
                                     << QPoint(30, 142);
    QTest::newRow("no room around: over the board") << QRect(0, 0, 800, 600) << QRect(180, 65, 440, 470) << hint
                                                    << QPoint(-1, -1);
    QTest::newRow("a tall window on a small screen") << QRect(0, 0, 512, 300) << QRect(36, 0, 440, 470)
                                                     << QSize(330, 180) << QPoint(-1, -1);
}

// Where the hint goes: beside the board, top edges level, when the screen
// has room; else above or below; else over the board, never over the dice.
void TestScreenFit::placeBesideKeepsOffTheDice()
{
    QFETCH(QRect, area);
    QFETCH(QRect, board);
    QFETCH(QSize, size);
    QFETCH(QPoint, expected);

    const QPoint o = board.topLeft();
    const QList<QRect> dice = {QRect(o + QPoint(10, 15), QSize(300, 60)), QRect(o + QPoint(10, 80), QSize(300, 20)),
                               QRect(o + QPoint(320, 16), QSize(80, 73))};
    const QPoint at = companion::placeBeside(board, dice, area, size, 8);
    const QRect placed(at, size);
    QVERIFY2(area.contains(placed), qPrintable(QStringLiteral("%1,%2").arg(at.x()).arg(at.y())));
    for (const QRect& d : dice)
        QVERIFY(!placed.intersects(d));
    if (expected != QPoint(-1, -1))
        QCOMPARE(at, expected);
}

void TestScreenFit::fittedTakesWhatFits_data()
{
    QTest::addColumn<QSize>("natural");
    QTest::addColumn<QSize>("room");
    QTest::addColumn<QSize>("expected");
    QTest::newRow("fits") << QSize(980, 690) << QSize(1600, 1170) << QSize(980, 690);
    QTest::newRow("too tall: a scroll bar's width more") << QSize(580, 690) << QSize(1024, 570) << QSize(596, 570);
    QTest::newRow("too wide: a scroll bar's height more") << QSize(980, 400) << QSize(800, 570) << QSize(800, 416);
    QTest::newRow("too large both ways") << QSize(980, 690) << QSize(800, 570) << QSize(800, 570);
    QTest::newRow("too tall, no room for the bar") << QSize(1020, 690) << QSize(1024, 570) << QSize(1024, 570);
}

void TestScreenFit::fittedTakesWhatFits()
{
    QFETCH(QSize, natural);
    QFETCH(QSize, room);
    QFETCH(QSize, expected);
    QCOMPARE(companion::fitted(natural, QRect(QPoint(0, 30), room), 16), expected);
}

void TestScreenFit::companionWindowFits_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("button");
    QTest::newRow("Statistics") << "stats" << "cmdClose";
    QTest::newRow("How to Play") << "rules" << "cmdClose";
    QTest::newRow("About") << "about" << "cmdOK";
}

// Inside the screen, its natural size where that fits, its button in view.
void TestScreenFit::companionWindowFits()
{
    QFETCH(QString, window);
    QFETCH(QString, button);

    auto board = openBoard<frmNumbers>(*m_env, {1, 2, 3, 4, 5});
    std::unique_ptr<QDialog> w;
    if (window == QLatin1String("stats")) {
        StatsSources sources;
        sources.readHistory = StatsSources::games([] { return fourGames(); });
        w.reset(kwintop_make_statistics(board.get(), sources));
    } else if (window == QLatin1String("rules")) {
        w = std::make_unique<frmRules>(board.get());
    } else {
        w = std::make_unique<frmAbout>(board.get());
    }
    const QSize natural = window == QLatin1String("stats") ? QSize(980, 760) : w->sizeHint();
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));

    const QRect area = available(board.get());
    qInfo("%s: natural %dx%d, shown %dx%d at %d,%d on %dx%d", qPrintable(window), natural.width(),
          natural.height(), w->width(), w->height(), w->x(), w->y(), area.width(), area.height());
    QVERIFY2(area.contains(w->frameGeometry()), "the window lies inside the screen");
    auto* close = control<QAbstractButton>(w.get(), button);
    QVERIFY(close->isVisible());
    QVERIFY2(area.contains(globalRect(close)), "the button lies inside the screen");
    QVERIFY2(w->rect().contains(QRect(close->mapTo(w.get(), QPoint(0, 0)), close->size())),
             "the button lies inside the window");
    if (natural.width() <= area.width() && natural.height() <= area.height())
        QCOMPARE(w->size(), natural);
    else
        QVERIFY(w->width() < natural.width() || w->height() < natural.height());

    // Shown again after the player moved it off the screen's edge, it is
    // back inside.
    w->hide();
    w->move(area.right() - 20, area.bottom() - 20);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    QTRY_VERIFY(area.contains(w->frameGeometry()));
}

void TestScreenFit::hintBesideOrClearOfTheDice_data()
{
    QTest::addColumn<bool>("dice");
    QTest::newRow("numbers board") << false;
    QTest::newRow("dice board") << true;
}

// The hint never covers the dice, their hold buttons or the roll button,
// and sits beside the board wherever the screen has room for it there.
void TestScreenFit::hintBesideOrClearOfTheDice()
{
    QFETCH(bool, dice);

    // Best play still being worked out (until the test ends): the hint says
    // so in a few lines, as tall as the advice itself, without the seconds a
    // table takes.
    StrategyLibrary strategy([](int, const std::atomic<bool>& cancel) {
        while (!cancel)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return std::unique_ptr<StrategyTable>();
    });
    std::unique_ptr<Board> board;
    if (dice)
        board = openBoard<frmDice>(*m_env, {1, 2, 3, 4, 5}, &strategy);
    else
        board = openBoard<frmNumbers>(*m_env, {1, 2, 3, 4, 5}, &strategy);
    frmHint hint(board->game(), m_env->mod, strategy, board.get());
    hint.request();
    QVERIFY(QTest::qWaitForWindowExposed(&hint));
    QVERIFY(control<QLabel>(&hint, QStringLiteral("lblHintBody"))->text().startsWith(QLatin1String("Working out")));

    const QRect area = available(board.get());
    const QRect boardFrame = board->frameGeometry();
    const QRect placed = hint.frameGeometry();
    qInfo("board %d,%d %dx%d; hint %d,%d %dx%d on %dx%d", boardFrame.x(), boardFrame.y(), boardFrame.width(),
          boardFrame.height(), placed.x(), placed.y(), placed.width(), placed.height(), area.width(), area.height());
    QVERIFY2(area.contains(placed), "the hint lies inside the screen");

    QStringList names;
    for (int i = 0; i < DiceCount; ++i)
        names << arrayName(dice ? "imgVal" : "lblValue", i) << arrayName("cmdHold", i);
    if (dice)
        for (int i = 0; i < DiceCount; ++i)
            names << arrayName("lblHold", i);
    names << QStringLiteral("cmdRoll");
    for (const QString& name : names) {
        const QRect kept = globalRect(control(board.get(), name));
        QVERIFY2(!placed.intersects(kept), qPrintable(name + QStringLiteral(" is covered")));
    }

    const int width = placed.width() + 8;
    const bool roomBeside = boardFrame.right() + width <= area.right() || boardFrame.left() - width >= area.left();
    if (roomBeside)
        QVERIFY2(!placed.intersects(boardFrame), "beside the board, where there is room");
}

void TestScreenFit::diePictureInsideItsBorder_data()
{
    QTest::addColumn<QString>("colour");
    QTest::newRow("white") << "W";
    QTest::newRow("red") << "R";
}

// Each die as the screen shows it: its border a closed line of the border's
// colour, and inside it the picture drawn for this density, pixel for pixel
// (so the pips are as sharp as drawn), not touching the border.
void TestScreenFit::diePictureInsideItsBorder()
{
    QFETCH(QString, colour);

    BoardEnvironment::store("Config/DieColor", colour);
    auto board = openBoard<frmDice>(*m_env, {1, 3, 5, 6, 2});
    QVERIFY(QTest::qWaitForWindowExposed(board.get()));
    // In the screen's corner, where the dice are on the screen even when
    // the board is larger than the screen.
    board->move(0, 0);
    QTRY_COMPARE(board->pos(), QPoint(0, 0));
    QTest::qWait(100);
    const QImage shot = onScreen(board.get(), QRect(0, 0, 320, 85));
    const qreal ratio = board->devicePixelRatioF();
    const char* faces[] = {"One", "Three", "Five", "Six", "Two"};

    for (int i = 0; i < DiceCount; ++i) {
        auto* die = control<QLabel>(board.get(), arrayName("imgVal", i));
        const QColor ink = die->palette().color(QPalette::Text);
        const QImage picture = board->picture(QStringLiteral("img%1%2").arg(colour, QLatin1String(faces[i])))
                                   .toImage()
                                   .convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(picture.width(), qRound(40 * ratio)); // drawn for this density

        // The border: the bounding box of the ink around the die's place.
        const QRect place = QRect(die->mapTo(board.get(), QPoint(0, 0)), die->size());
        const QRect zone(QPoint(qFloor(place.left() * ratio) - 2, qFloor(place.top() * ratio) - 2),
                         QPoint(qCeil((place.right() + 1) * ratio) + 1, qCeil((place.bottom() + 1) * ratio) + 1));
        QRect box;
        for (int y = zone.top(); y <= zone.bottom(); ++y)
            for (int x = zone.left(); x <= zone.right(); ++x)
                if (QColor(shot.pixel(x, y)) == ink)
                    box |= QRect(x, y, 1, 1);
        QVERIFY2(!box.isEmpty(), "a border");
        const QString where = QStringLiteral("die %1 at %2,%3 %4x%5 device pixels")
                                  .arg(i + 1)
                                  .arg(box.x())
                                  .arg(box.y())
                                  .arg(box.width())
                                  .arg(box.height());
        for (int x = box.left(); x <= box.right(); ++x)
            QVERIFY2(QColor(shot.pixel(x, box.top())) == ink && QColor(shot.pixel(x, box.bottom())) == ink,
                     qPrintable(where + QStringLiteral(": the top and bottom edges are whole")));
        for (int y = box.top(); y <= box.bottom(); ++y)
            QVERIFY2(QColor(shot.pixel(box.left(), y)) == ink && QColor(shot.pixel(box.right(), y)) == ink,
                     qPrintable(where + QStringLiteral(": the left and right edges are whole")));

        // The picture, found where its opaque pixels match, inside the border.
        const QRect inside = box.adjusted(1, 1, -1, -1);
        bool found = false;
        for (int y = inside.top(); y + picture.height() - 1 <= inside.bottom() && !found; ++y) {
            for (int x = inside.left(); x + picture.width() - 1 <= inside.right() && !found; ++x) {
                bool same = true;
                for (int py = 0; py < picture.height() && same; ++py)
                    for (int px = 0; px < picture.width() && same; ++px) {
                        const QRgb want = picture.pixel(px, py);
                        if (qAlpha(want) == 255)
                            same = (shot.pixel(x + px, y + py) & 0xFFFFFF) == (want & 0xFFFFFF);
                    }
                found = same;
            }
        }
        QVERIFY2(found, qPrintable(where + QStringLiteral(": the picture, pixel for pixel, inside the border")));
    }
}

// The start-up window's navy frame covers its outermost pixels on all
// four sides: no sliver of the window's cyan outside it.
void TestScreenFit::splashFrameReachesTheEdges()
{
    Program program(std::make_unique<RecordingSound>(), std::make_unique<ScriptedRandom>());
    program.start();
    frmSplash* splash = program.splash();
    QVERIFY(QTest::qWaitForWindowExposed(splash));
    splash->move(0, 0);
    QTRY_COMPARE(splash->pos(), QPoint(0, 0));
    if (!available(splash).contains(splash->geometry()))
        QSKIP("the start-up window is larger than this screen");
    QTest::qWait(100);
    const QImage shot = onScreen(splash, splash->rect());
    const QColor navy(0, 0, 128);
    const int w = shot.width(), h = shot.height();
    for (int y = 0; y < h; ++y) {
        QCOMPARE(QColor(shot.pixel(0, y)), navy);
        QCOMPARE(QColor(shot.pixel(w - 1, y)), navy);
    }
    for (int x = 0; x < w; ++x) {
        QCOMPARE(QColor(shot.pixel(x, 0)), navy);
        QCOMPARE(QColor(shot.pixel(x, h - 1)), navy);
    }
}

QTEST_MAIN(TestScreenFit)
#include "tst_screenfit.moc"
