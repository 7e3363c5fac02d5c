/*
 * Drives both boards through real key and mouse events and checks which windows their menu opens,
 * that the game stays as it was, and what the statistics window shows. Before each row init()
 * builds a new environment, twenty invented games and invented best play figures; open() then
 * makes a board whose statistics window reads those through m_sources. Tests change these sources
 * and press F2 to have them read, then wait for the reading thread before looking at labels,
 * tables and charts. The last test goes through the whole program and a history file instead.
 */
#include "BoardEnvironment.h"
#include "BoardMenu.h"
#include "GameHistory.h"
#include "GameOver.h"
#include "KwintopVersion.h"
#include "Program.h"
#include "Rules.h"
#include "frmAbout.h"
#include "frmDice.h"
#include "frmHint.h"
#include "frmNumbers.h"
#include "frmRules.h"
#include "frmSplash.h"
#include "frmStats.h"

#include <QBarSeries>
#include <QBarSet>
#include <QChartView>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QTextBrowser>
#include <QtTest>

#include <numeric>

using namespace kwintop;

namespace {

// The partner of sameState for the values the boards share. It compares the fields named here and
// leaves out the two passwords, so a new field goes unwatched until it is added.
bool sameShared(const ModKwintop& a, const ModKwintop& b)
{
    return a.TotalScore == b.TotalScore && a.StatusText == b.StatusText && a.GameTime == b.GameTime
        && a.RollMode == b.RollMode && a.UnlimitedUsed == b.UnlimitedUsed && a.Rating == b.Rating
        && a.WarnOnZero == b.WarnOnZero && a.SoundOn == b.SoundOn && a.DieColor == b.DieColor;
}

// Twenty finished games: fourteen with 3 rolls, four with 5, two unlimited.
// Totals and boxes need not agree here: the window only shows them.
std::vector<HistoryRecord> twentyGames()
{
    // The order of these totals matters: the mean of the last ten and the shortened histories in
    // statisticsOfTwentyGames depend on it.
    const int threes[] = {182, 205, 231, 190, 248, 176, 263, 219, 240, 201, 287, 228, 254, 236};
    const int fives[] = {301, 355, 288, 342};
    std::vector<HistoryRecord> history;
    // The index i decides the rest of the record: 4 of Kind scores when i divides by 3, the
    // Kwintop box when it divides by 4, and the bonus comes with odd i.
    auto add = [&history](const char* rolls, int total, int i) {
        HistoryRecord r;
        r.finished = "2026-12-01T20:15:00+01:00";
        r.board = i % 2 ? "dice" : "numbers";
        r.rolls = rolls;
        r.total = total;
        r.boxes = {2, 6, 9, 12, 15, 18, 20, i % 3 ? 0 : 24, 25, 30, 40, i % 4 ? 0 : 50, 22};
        r.bonus = i % 2 ? 35 : 0;
        r.gameTime = "11:02";
        // Unlimited games carry no points lost, and neither do the games with i = 3, so that the
        // chart has a gap to show. Game 0 lost 40, game 4 lost 36.
        if (std::string(rolls) != "unlimited" && i != 3)
            r.pointsLost = 40.0 - i;
        history.push_back(r);
    };
    // The first eight records alternate between 3 and 5 rolls. Cutting the history to four records
    // therefore leaves two games of each kind, and cutting it to two leaves one of each.
    for (int i = 0; i < 14; ++i) {
        add("3", threes[i], i);
        if (i < 4)
            add("5", fives[i], i);
        // The unlimited games stand among the others with a total of 612, far above the rest, so
        // counting them in by mistake would show in the means.
        if (i == 6 || i == 12)
            add("unlimited", 612, i);
    }
    return history;
}

// Figures in the shape best play's come in, made up for the test: totals
// spread evenly from 150 to 349.
BestPlayFigures madeUpFigures(int rolls)
{
    BestPlayFigures f;
    f.rollsPerTurn = rolls;
    // Box b gets a mean of 10 + b, so each row of the table has its own number: row 0 shows 10.00
    // and row 7 shows 17.00. The fifteen means add up to 255.
    for (int b = 0; b < 15; ++b)
        f.boxMeans[b] = 10 + b;
    f.expectedTotal = std::accumulate(f.boxMeans.begin(), f.boxMeans.end(), 0.0);
    // The index is the total itself, so 350 entries reach up to 349. The 200 filled ones hold
    // 1/200 each and add up to 1, which lets the chart test expect the line to add up to the
    // number of games.
    f.totalShare.assign(350, 0.0);
    for (int t = 150; t < 350; ++t)
        f.totalShare[t] = 1.0 / 200;
    f.totalsSimulated = true;
    f.simulatedGames = 200000;
    return f;
}

// A missing label ends the whole run inside control(), so callers need no null check.
QString labelText(const QWidget* window, const QString& name)
{
    return control<QLabel>(window, name)->text();
}

// The history is read on a thread of its own: its figures come a moment
// after the window opens.
bool figuresShown(QWidget* window)
{
    // A null pointer or a window of another class gives false, so the caller's QVERIFY fails
    // instead of crashing. qWaitFor keeps handling events, which lets results from the reading
    // thread arrive; it gives up after ten seconds.
    auto* stats = qobject_cast<frmStats*>(window);
    return stats && QTest::qWaitFor([stats] { return !stats->reading(); }, 10000);
}

} // namespace

// The board's menu and the windows it opens: on both boards, by key and by
// menu, on the board's own background only, without touching the game;
// and what the statistics window makes of a history.
class TestBoardMenu : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs init() before each test function and again before each data row, and cleanup()
    // after it, so no row sees what another changed.
    void init();
    void cleanup();

    void windowsOpenAndCloseWithoutTouchingTheGame_data();
    void windowsOpenAndCloseWithoutTouchingTheGame();
    void menuOnlyOnTheBackground_data();
    void menuOnlyOnTheBackground();
    void keysWhereTheFocusIs_data();
    void keysWhereTheFocusIs();
    void closingTheBoardPutsEverythingAway();
    void statisticsOfTwentyGames();
    void statisticsWaitForBestPlay_data();
    void statisticsWaitForBestPlay();
    void statisticsWithoutHistory();
    void statisticsSayWhatTheHistoryMissed_data();
    void statisticsSayWhatTheHistoryMissed();
    void rulesAndAbout();
    void programShowsTheHistoryFile();

private:
    // The board must go before m_env, because its clock refers to the environment. Held in a local
    // variable of the test, it is gone by the time cleanup() runs.
    std::unique_ptr<Board> open(bool dice)
    {
        std::unique_ptr<Board> board;
        if (dice)
            board = openBoard<frmDice>(*m_env, {2, 2, 5, 3, 3});
        else
            board = openBoard<frmNumbers>(*m_env, {2, 2, 5, 3, 3});
        // The maker captures the test object, not a copy of the sources, so the window gets
        // m_sources as it stands when the maker runs.
        board->menu().setStatisticsMaker([this](QWidget* b) { return new frmStats(m_sources, b); });
        return board;
    }
    // A point of the board where no control lies.
    static QPoint background(QWidget* board)
    {
        // Tries a grid of points 7 pixels apart. It starts at 4, so a point found is never (0, 0)
        // and a null point can only mean that controls cover the whole grid.
        for (int y = 4; y < board->height(); y += 7)
            for (int x = 4; x < board->width(); x += 7)
                if (!board->childAt(x, y))
                    return QPoint(x, y);
        return QPoint();
    }
    static void pressKey(Board* board, Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        // A key goes to the control that has the focus, as a typed one would, and to the board
        // itself when none has it. This holds even while another window is active.
        QWidget* focus = board->focusWidget();
        QTest::keyClick(focus ? focus : board, key, mods);
    }

    std::unique_ptr<BoardEnvironment> m_env;
    // What readHistory hands out. It is read on another thread, so change it before the window
    // opens or after figuresShown() has returned true.
    std::vector<HistoryRecord> m_history;
    // Index 0 holds the figures for three rolls, index 1 those for five. An empty pointer plays
    // the part of figures not there yet.
    std::array<std::unique_ptr<BestPlayFigures>, 2> m_best;
    StatsSources m_sources;
};

void TestBoardMenu::init()
{
    m_env = std::make_unique<BoardEnvironment>();
    // This has to follow the environment, whose constructor points QSettings at the temporary
    // folder; earlier, it would write to the tester's own settings. It also has to come before a
    // board is made.
    BoardEnvironment::store("Config/Warning", QStringLiteral("0"));
    m_history = twentyGames();
    m_best[0] = std::make_unique<BestPlayFigures>(madeUpFigures(3));
    m_best[1] = std::make_unique<BestPlayFigures>(madeUpFigures(5));
    // The lambda returns a copy, so a reading already under way keeps its own list of games.
    m_sources.readHistory = StatsSources::games([this] { return m_history; });
    // The window gets a plain pointer that m_best goes on owning, null once the figures have been
    // moved out.
    m_sources.bestPlay = [this](int rolls) { return m_best[rolls == 5 ? 1 : 0].get(); };
}

void TestBoardMenu::cleanup()
{
    // Goes back to the old current directory first, then removes the temporary folder with the
    // settings and history in it.
    m_env.reset();
}

void TestBoardMenu::windowsOpenAndCloseWithoutTouchingTheGame_data()
{
    QTest::addColumn<bool>("dice");
    // The test tells the three forms apart by how they begin: "menu " with its space, "mnu" for an
    // action's objectName, and anything else as a key pressed on the board.
    QTest::addColumn<QString>("how"); // a key, the menu entry chosen after Shift+F10, or a key in the menu
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("title");
    QTest::newRow("numbers board, F2") << false << "F2" << "frmStats" << "Statistics";
    QTest::newRow("dice board, F2") << true << "F2" << "frmStats" << "Statistics";
    QTest::newRow("numbers board, F1") << false << "F1" << "frmRules" << "How to Play";
    QTest::newRow("dice board, F1") << true << "F1" << "frmRules" << "How to Play";
    QTest::newRow("numbers board, Shift+F1") << false << "Shift+F1" << "frmRules" << "How to Play";
    QTest::newRow("numbers board, F1 in the menu") << false << "menu F1" << "frmRules" << "How to Play";
    QTest::newRow("dice board, menu: How to Play") << true << "mnuRules" << "frmRules" << "How to Play";
    QTest::newRow("numbers board, menu: Statistics") << false << "mnuStatistics" << "frmStats" << "Statistics";
    QTest::newRow("dice board, menu: About") << true << "mnuAbout" << "frmAbout" << "About Kwintop";
    QTest::newRow("numbers board, menu: About") << false << "mnuAbout" << "frmAbout" << "About Kwintop";
    QTest::newRow("dice board, Shift+F1 in the menu") << true << "menu Shift+F1" << "frmRules" << "How to Play";
}

void TestBoardMenu::windowsOpenAndCloseWithoutTouchingTheGame()
{
    QFETCH(bool, dice);
    QFETCH(QString, how);
    QFETCH(QString, window);
    QFETCH(QString, title);
    auto board = open(dice);
    // Something held and rolled, so that there is state to keep.
    QTest::mouseClick(control<QPushButton>(board.get(), QStringLiteral("cmdHold(1)")), Qt::LeftButton);
    // Four faces are enough, since the die held above is not rolled.
    m_env->random.queueFaces({6, 6, 6, 6});
    QTest::mousePress(control(board.get(), QStringLiteral("cmdRoll")), Qt::RightButton);

    // State and shared values are copied, not referred to, so that they still show the old values
    // after the window has been opened and closed.
    const GameState state = board->game().state();
    const ModKwintop shared = m_env->mod;
    QWidget* focus = board->focusWidget();
    const QImage looks = board->grab().toImage();
    auto* clock = board->findChild<QTimer*>(QStringLiteral("Timer1"));
    // The clock has to be running at this point, or the later checks that it still runs would
    // prove nothing.
    QVERIFY(clock && clock->isActive());

    if (how.startsWith(QLatin1String("menu "))) {
        // The menu key opens the menu here and Shift+F10 does so further down, so both ways in are
        // covered.
        pressKey(board.get(), Qt::Key_Menu);
        QMenu* menu = board->menu().menu();
        QVERIFY(menu->isVisible());
        // Position 5 is just past "menu ", so "menu Shift+F1" leaves "Shift+F1". The key goes to
        // the open menu, which must act on it and close.
        const QKeyCombination key = QKeySequence::fromString(how.mid(5))[0];
        QTest::keyClick(menu, key.key(), key.keyboardModifiers());
        QVERIFY(!menu->isVisible());
    } else if (!how.startsWith(QLatin1String("mnu"))) {
        const QKeyCombination key = QKeySequence::fromString(how)[0];
        pressKey(board.get(), key.key(), key.keyboardModifiers());
    } else {
        pressKey(board.get(), Qt::Key_F10, Qt::ShiftModifier);
        QMenu* menu = board->menu().menu();
        QVERIFY(menu->isVisible());
        // The action is looked up by objectName, so a changed caption does not break the row,
        // while a renamed action would crash it on a null pointer.
        menu->findChild<QAction*>(how)->trigger();
        QVERIFY(!menu->isVisible());
    }

    // Searching among the board's children also proves that the board is the window's parent.
    auto* opened = board->findChild<QDialog*>(window);
    QVERIFY(opened);
    QVERIFY(opened->isVisible());
    QCOMPARE(opened->windowTitle(), title);
    QVERIFY(!opened->isModal());
    QCOMPARE(opened->minimumSize(), opened->maximumSize()); // fixed: nothing to maximise
    QVERIFY(sameState(board->game().state(), state));
    QVERIFY(sameShared(m_env->mod, shared));
    // focusWidget() names the child that gets the keyboard once the board is active again, so it
    // can be checked while the other window is in front.
    QCOMPARE(board->focusWidget(), focus);
    QVERIFY(clock->isActive());
    QVERIFY(!board->hintWindow()); // no hint was asked for

    // Esc closes it, and the keyboard is the board's again.
    QTest::keyClick(opened, Qt::Key_Escape);
    QVERIFY(!opened->isVisible());
    // Activation comes from the window system with a delay, so this has to be retried rather than
    // checked once.
    QTRY_VERIFY(board->isActiveWindow());
    QVERIFY(sameState(board->game().state(), state));
    QVERIFY(sameShared(m_env->mod, shared));
    QCOMPARE(board->focusWidget(), focus);
    QVERIFY(clock->isActive());
    // Compares each pixel with the picture taken before. The test leaves env.now alone, so passing
    // time gives the board no new clock reading to draw.
    QVERIFY(board->grab().toImage() == looks);
}

// The rows are all about the right button. On the roll button it rolls, so the menu must leave
// that press alone.
void TestBoardMenu::menuOnlyOnTheBackground_data()
{
    QTest::addColumn<bool>("dice");
    QTest::addColumn<QString>("where"); // a control's name; empty: the background
    QTest::addColumn<bool>("menu");
    QTest::addColumn<int>("rolls"); // rolls the press makes
    QTest::newRow("numbers board, background") << false << "" << true << 0;
    QTest::newRow("dice board, background") << true << "" << true << 0;
    QTest::newRow("roll button rolls") << false << "cmdRoll" << false << 1;
    QTest::newRow("dice board, roll button rolls") << true << "cmdRoll" << false << 1;
    QTest::newRow("box button") << false << "cmdChance" << false << 0;
    QTest::newRow("closed extra box") << true << "cmdKwintopBonus" << false << 0;
    QTest::newRow("die picture") << true << "imgVal(2)" << false << 0;
    QTest::newRow("numeral") << false << "lblValue(2)" << false << 0;
    QTest::newRow("hold button") << false << "cmdHold(0)" << false << 0;
    QTest::newRow("total") << true << "lblTotalScore" << false << 0;
    QTest::newRow("status line") << false << "lblMsg" << false << 0;
}

void TestBoardMenu::menuOnlyOnTheBackground()
{
    QFETCH(bool, dice);
    QFETCH(QString, where);
    QFETCH(bool, menu);
    QFETCH(int, rolls);
    auto board = open(dice);
    const int16_t rollNum = board->game().state().RollNum;
    // Dice for the rows that roll; nothing is held yet, so a roll takes all five. In the other
    // rows they stay in the queue.
    m_env->random.queueFaces({1, 2, 3, 4, 5});
    if (where.isEmpty()) {
        const QPoint p = background(board.get());
        QVERIFY(!p.isNull());
        // Press and release are both sent, so the row holds whichever of the two brings up the
        // menu.
        QTest::mousePress(board.get(), Qt::RightButton, {}, p);
        QTest::mouseRelease(board.get(), Qt::RightButton, {}, p);
    } else {
        QWidget* w = control(board.get(), where);
        QTest::mousePress(w, Qt::RightButton);
        QTest::mouseRelease(w, Qt::RightButton);
    }
    QMenu* m = board->menu().menu();
    QCOMPARE(m->isVisible(), menu);
    // The cast is needed because the sum is an int and QCOMPARE wants one type on both sides.
    QCOMPARE(board->game().state().RollNum, int16_t(rollNum + rolls));
    if (!menu)
        return;
    QStringList entries;
    // Each entry is its caption, a space and its shortcut. About Kwintop has no shortcut, so its
    // text ends in the space.
    for (QAction* a : m->actions())
        if (!a->isSeparator())
            entries << a->text() + QLatin1Char(' ') + a->shortcut().toString();
    QCOMPARE(entries, QStringList({QStringLiteral("Best Play Now H"), QStringLiteral("Statistics F2"),
                                   QStringLiteral("How to Play F1"), QStringLiteral("About Kwintop ")}));
    // The best play from the menu is the hint H shows, and asks first as H does.
    const auto question = answerBestPlayQuestion(QStringLiteral("Show"));
    // The answer is set up first because the question is modal: trigger() does not return until
    // the timer has clicked Show.
    m->findChild<QAction*>(QStringLiteral("mnuBestPlay"))->trigger();
    QVERIFY(question->seen);
    QVERIFY(board->hintWindow() && board->hintWindow()->isVisible());
}

void TestBoardMenu::keysWhereTheFocusIs_data()
{
    // The keys of one table on both boards: on the board wherever its focus
    // is, in the open menu, and in the code box, which keeps its letters.
    QTest::addColumn<bool>("dice");
    QTest::addColumn<QString>("where"); // "board", "code box" or "menu"
    QTest::addColumn<QString>("key");
    // An empty outcome means that the key does nothing: no window, no question and no letter in
    // the code box.
    QTest::addColumn<QString>("outcome"); // "rules", "question" or a text typed
    QTest::newRow("numbers board, H asks before best play") << false << "board" << "H" << "question";
    QTest::newRow("dice board, H asks before best play") << true << "board" << "H" << "question";
    QTest::newRow("H in the open menu") << true << "menu" << "H" << "question";
    QTest::newRow("H in the code box is a letter") << false << "code box" << "H" << "h";
    QTest::newRow("dice board, H in the code box") << true << "code box" << "H" << "h";
    QTest::newRow("F1 in the code box opens How to Play") << false << "code box" << "F1" << "rules";
    QTest::newRow("Shift+H on the board is no key") << true << "board" << "Shift+H" << "";
}

void TestBoardMenu::keysWhereTheFocusIs()
{
    QFETCH(bool, dice);
    QFETCH(QString, where);
    QFETCH(QString, key);
    QFETCH(QString, outcome);
    auto board = open(dice);
    auto* entry = control<QLineEdit>(board.get(), QStringLiteral("txtPswd"));
    // Taken before the code box or the menu opens, and replaced below when the key is meant for
    // one of those.
    QWidget* target = board->focusWidget() ? board->focusWidget() : board.get();
    if (where == QLatin1String("code box")) {
        QTest::mouseClick(control(board.get(), QStringLiteral("cmdPW")), Qt::LeftButton);
        QVERIFY(entry->hasFocus());
        target = entry;
    } else if (where == QLatin1String("menu")) {
        pressKey(board.get(), Qt::Key_Menu);
        target = board->menu().menu();
        QVERIFY(target->isVisible());
    }

    // Set up before the key is sent, since a modal question would block keyClick. Cancel keeps
    // best play from being shown, which the last checks rely on.
    const auto question = answerBestPlayQuestion(QStringLiteral("Cancel"));
    const QKeyCombination k = QKeySequence::fromString(key)[0];
    QTest::keyClick(target, k.key(), k.keyboardModifiers());

    const bool asked = outcome == QLatin1String("question");
    // When a question is due, this waits for it. When none is due, it passes at once without
    // proving much, hence the further 100 ms in which none may appear.
    QTRY_COMPARE(question->seen, asked);
    if (!asked)
        QVERIFY(!QTest::qWaitFor([&question] { return question->seen; }, 100));
    // Ends a timer that is still looking. It would otherwise go on for up to a second and could
    // answer a question belonging to the next row.
    question->stop = true;
    const bool rules = outcome == QLatin1String("rules");
    // The rules window is null until first asked for, which counts as not visible here.
    QCOMPARE(board->menu().rulesWindow() && board->menu().rulesWindow()->isVisible(), rules);
    if (!asked && !rules)
        QCOMPARE(entry->text(), outcome);
    QVERIFY(!board->game().hintShown()); // cancelled, or never asked
    QVERIFY(!board->hintWindow() || !board->hintWindow()->isVisible());
}

void TestBoardMenu::closingTheBoardPutsEverythingAway()
{
    auto board = open(true);
    pressKey(board.get(), Qt::Key_F2);
    // pressKey sends this to the board, although the statistics window has just been opened over
    // it.
    pressKey(board.get(), Qt::Key_F1, Qt::ShiftModifier);
    board->menu().showAbout();
    pressKey(board.get(), Qt::Key_Menu);
    BoardMenu& menu = board->menu();
    // The pointers are gathered while all four are open and used again after the close, so closing
    // the board may hide these windows but must not delete them.
    const QList<QWidget*> windows{menu.statisticsWindow(), menu.rulesWindow(), menu.aboutWindow(), menu.menu()};
    for (QWidget* w : windows)
        QVERIFY(w && w->isVisible());
    // The board is still owned by this test, so close() puts it away without destroying its
    // children.
    board->close();
    for (QWidget* w : windows)
        QVERIFY2(!w->isVisible(), qPrintable(w->objectName()));
}

void TestBoardMenu::statisticsOfTwentyGames()
{
    auto board = open(false);
    pressKey(board.get(), Qt::Key_F2);
    auto* stats = qobject_cast<frmStats*>(board->menu().statisticsWindow());
    QVERIFY(stats && stats->isVisible());
    QVERIFY(figuresShown(stats));

    // 3 rolls: 14 games; sorted, the middle two are 228 and 231; the last ten
    // leave out the first four; best play's mean is its box means added up.
    const QString three = labelText(stats, QStringLiteral("lblSummary3"));
    // The angle brackets come from the label's markup and pin down a whole value, so >14< cannot
    // match inside a longer number. The 14 totals add up to 3160, and 3160 / 14 = 225.71; without
    // the first four, 2352 / 10 = 235.20. The highest is 287.
    for (const char* part : {"Games played:", ">14<", ">225.71<", ">229.5<", ">287<", ">235.20<", ">255.00<"})
        QVERIFY2(three.contains(QLatin1String(part)), part);
    const QString five = labelText(stats, QStringLiteral("lblSummary5"));
    // The four totals add up to 1286, a mean of 321.50. The middle two, 301 and 342, also meet at
    // 321.5, so the two values differ here just in their decimals.
    for (const char* part : {">4<", ">321.50<", ">321.5<", ">355<"})
        QVERIFY2(five.contains(QLatin1String(part)), part);
    QCOMPARE(labelText(stats, QStringLiteral("lblUnlimited")),
             QStringLiteral("Games with unlimited rolls: 2 (counted only, not in these figures)."));
    QVERIFY(labelText(stats, QStringLiteral("lblBestPlay3")).contains(QLatin1String("from 200,000 simulated games")));

    // Per box: 4 of Kind is 24 in games 0, 3, 6, 9, 12 and 0 in the other nine.
    auto* boxes = control<QTableWidget>(stats, QStringLiteral("tblBoxes3"));
    // Rows follow the box index from 0, so row 7 is entry 7 of each record's boxes.
    QCOMPARE(boxes->verticalHeaderItem(7)->text(), QStringLiteral("4 of Kind"));
    // 5 * 24 = 120 points over 14 games make 8.57. Best play's made-up mean is 10 + 7, and nine
    // zeros in 14 games are 64%.
    QCOMPARE(boxes->item(7, 0)->text(), QStringLiteral("8.57"));
    QCOMPARE(boxes->item(7, 1)->text(), QStringLiteral("17.00"));
    QCOMPARE(boxes->item(7, 2)->text(), QStringLiteral("64%"));
    // The bonus follows the thirteen boxes, at index 13. It is 35 in the seven odd games and 0 in
    // the seven even ones.
    QCOMPARE(boxes->verticalHeaderItem(13)->text(), QStringLiteral("Bonus"));
    QCOMPARE(boxes->item(13, 2)->text(), QStringLiteral("50%"));

    // The spread: a bar per 25 points holding all 14 games, and best play's
    // line scaled to as many.
    QChart* totals = control<QChartView>(stats, QStringLiteral("chtTotals3"))->chart();
    const auto series = totals->series();
    // The bars come first and best play's line second; the casts below depend on that order.
    QCOMPARE(series.size(), 2);
    QBarSet* set = qobject_cast<QAbstractBarSeries*>(series[0])->barSets().value(0);
    double games = 0;
    for (int i = 0; i < set->count(); ++i)
        games += set->at(i);
    QCOMPARE(games, 14.0);
    double expected = 0;
    for (const QPointF& p : qobject_cast<QLineSeries*>(series[1])->points())
        expected += p.y();
    // The shares add up to 1 and are scaled by 14. They are fractions, so the sum is allowed a
    // tiny rounding error, unlike the whole counts of the bars.
    QVERIFY(std::abs(expected - 14.0) < 1e-9);

    // Points lost: the running average, and the 13 games with the figure in
    // their places among the 14; the fourth has none and leaves a gap.
    const auto lost = control<QChartView>(stats, QStringLiteral("chtLost3"))->chart()->series();
    QCOMPARE(lost.size(), 2);
    // The running average has a point for each of the 14 games.
    QCOMPARE(qobject_cast<QLineSeries*>(lost[0])->count(), 14);
    auto* points = qobject_cast<QXYSeries*>(lost[1]);
    QCOMPARE(points->count(), 13);
    // Places count from 1, so game 0 with 40 lost stands at 1. Place 4 is missing, so the fourth
    // point is game 4, at place 5 with 36 lost.
    QCOMPARE(points->at(0), QPointF(1, 40.0));
    QCOMPARE(points->at(3), QPointF(5, 36.0));

    // Asked for again, open or not, it reads the history afresh.
    m_history.resize(4);
    // The window is still open here. The key must have started the new reading by the time it
    // returns, or figuresShown() would accept the old figures.
    pressKey(board.get(), Qt::Key_F2);
    QVERIFY(figuresShown(stats));
    QVERIFY(labelText(stats, QStringLiteral("lblSummary3")).contains(QLatin1String(">2<")));
    stats->close();
    m_history.resize(2);
    // The same window pointer is used after closing, so F2 has to bring back the old window rather
    // than make another.
    pressKey(board.get(), Qt::Key_F2);
    QVERIFY(figuresShown(stats));
    QVERIFY(labelText(stats, QStringLiteral("lblSummary3")).contains(QLatin1String(">1<")));
}

void TestBoardMenu::statisticsWaitForBestPlay_data()
{
    QTest::addColumn<bool>("fails");
    QTest::newRow("worked out later") << false;
    QTest::newRow("cannot be worked out") << true;
}

void TestBoardMenu::statisticsWaitForBestPlay()
{
    QFETCH(bool, fails);
    // Moving the figures out leaves a null pointer behind, so bestPlay(5) has nothing to give; the
    // local variable keeps them until they are handed back below.
    auto five = std::move(m_best[1]);
    // This is what tells figures that will never come from figures that are merely late, since
    // bestPlay gives null for both.
    m_sources.bestPlayFailed = [fails](int rolls) { return fails && rolls == 5; };
    auto board = open(true);
    pressKey(board.get(), Qt::Key_F2);
    QWidget* stats = board->menu().statisticsWindow();
    QVERIFY(figuresShown(stats));
    auto* wait = stats->findChild<QTimer*>(QStringLiteral("tmrBestPlay"));
    QVERIFY(labelText(stats, QStringLiteral("lblBestPlay3")).contains(QLatin1String("simulated")));
    if (fails) {
        // Nothing to wait for.
        QCOMPARE(labelText(stats, QStringLiteral("lblBestPlay5")),
                 QStringLiteral("Best play's figures could not be worked out in this run."));
        QCOMPARE(control<QTableWidget>(stats, QStringLiteral("tblBoxes5"))->item(0, 1)->text(), QStringLiteral("-"));
        // With the five-roll figures given up and the three-roll ones present, the timer has no
        // reason to run.
        QVERIFY(!wait->isActive());
        return;
    }
    QVERIFY(labelText(stats, QStringLiteral("lblBestPlay5")).contains(QLatin1String("being worked out")));
    QCOMPARE(control<QTableWidget>(stats, QStringLiteral("tblBoxes5"))->item(0, 1)->text(), QStringLiteral("..."));
    // The timer is how the window notices figures that arrive after it has opened, so it must run
    // while some are missing.
    QVERIFY(wait->isActive());
    // Closed, the window does not look.
    QTest::keyClick(stats, Qt::Key_Escape);
    QVERIFY(!wait->isActive());

    pressKey(board.get(), Qt::Key_F2);
    QVERIFY(figuresShown(stats));
    // Handed over while the window is open and without another key press, so the window has to
    // find them by itself within three seconds.
    m_best[1] = std::move(five);
    QTRY_VERIFY_WITH_TIMEOUT(
        labelText(stats, QStringLiteral("lblBestPlay5")).contains(QLatin1String("simulated")), 3000);
    QCOMPARE(control<QTableWidget>(stats, QStringLiteral("tblBoxes5"))->item(0, 1)->text(), QStringLiteral("10.00"));
    QVERIFY(!wait->isActive()); // everything is there
}

void TestBoardMenu::statisticsWithoutHistory()
{
    // Emptied before the board opens, so the first reading already finds no games.
    m_history.clear();
    auto board = open(false);
    pressKey(board.get(), Qt::Key_F2);
    QWidget* stats = board->menu().statisticsWindow();
    QVERIFY(figuresShown(stats));
    auto* empty = control<QLabel>(stats, QStringLiteral("lblNoHistory"));
    QVERIFY(empty->isVisible());
    QVERIFY(empty->text().contains(QLatin1String("kwintop-history.csv")));
    // With no games at all, even the line counting unlimited ones gives way to the message.
    QVERIFY(!control(stats, QStringLiteral("lblUnlimited"))->isVisible());
}

void TestBoardMenu::statisticsSayWhatTheHistoryMissed_data()
{
    QTest::addColumn<int>("unwritten");
    QTest::addColumn<bool>("history");
    // The note counts this run's lost games and changes from singular to plural. The last row has
    // no history at all, where the note must still appear beside an empty window.
    QTest::addColumn<QString>("note"); // empty: none shown
    QTest::newRow("every game written") << 0 << true << QString();
    QTest::newRow("one game missing")
        << 1 << true
        << "One game of this run could not be added to kwintop-history.csv and is not in these figures.";
    QTest::newRow("the only games missing")
        << 3 << false
        << "3 games of this run could not be added to kwintop-history.csv and are not in these figures.";
}

void TestBoardMenu::statisticsSayWhatTheHistoryMissed()
{
    QFETCH(int, unwritten);
    QFETCH(bool, history);
    QFETCH(QString, note);
    // The status line told of a score that could not be saved; that the
    // game's line was lost too is said here.
    if (!history)
        m_history.clear();
    m_sources.unwrittenGames = [unwritten] { return unwritten; };
    auto board = open(false);
    pressKey(board.get(), Qt::Key_F2);
    QWidget* stats = board->menu().statisticsWindow();
    QVERIFY(figuresShown(stats));
    auto* label = control<QLabel>(stats, QStringLiteral("lblUnwritten"));
    // Visibility is checked in every row, the text just where a note is due.
    QCOMPARE(label->isVisible(), !note.isEmpty());
    if (!note.isEmpty())
        QCOMPARE(label->text(), note);
}

void TestBoardMenu::rulesAndAbout()
{
    auto board = open(false);
    board->menu().showRules();
    auto* rules = control<QTextBrowser>(board->menu().rulesWindow(), QStringLiteral("txtRules"));
    QVERIFY(rules->isReadOnly());
    QVERIFY(rules->textInteractionFlags() & Qt::TextSelectableByMouse);
    const QString text = rules->toPlainText();
    // The access codes stay secret, whatever else the rules say.
    QVERIFY(!text.contains(QLatin1String("marble"), Qt::CaseInsensitive));
    QVERIFY(!text.contains(QLatin1String("tulip"), Qt::CaseInsensitive));
    // The scroll bar's range is 0 when all the text fits.
    QVERIFY(rules->verticalScrollBar()->maximum() > 0); // more than a window full: it scrolls

    // The page keeps no figure of the rules: each is filled in from them,
    // and none is left unfilled.
    const QString page = frmRules::page();
    // page() is the text with its {{...}} places still open, and text() is the same with the
    // figures put in. Checking both shows that the figures come from the rules and that no place
    // was forgotten.
    QVERIFY(page.contains(QLatin1String("{{points.FullHouse}}")));
    // The word boundaries make whole numbers match, so 13 is caught but the 13 in 130 is not. A
    // figure from this list typed into the page by hand fails the test.
    const QRegularExpression typed(QStringLiteral("\\b(13|20|25|30|35|40|50|63|100)\\b"));
    QVERIFY2(!typed.match(page).hasMatch(), qPrintable(typed.match(page).captured(0)));
    QVERIFY(!frmRules::text().contains(QLatin1String("{{")));
    // Mended sentences, with the figures as the rules have them.
    const QString oneLine = text.simplified();
    // Captions and points come from BoxRules, so when a rule's figure changes the expected
    // sentences change with it.
    auto caption = [](int box) { return QString::fromLatin1(BoxRules[box].caption); };
    auto points = [](int box) { return BoxRules[box].points; };
    // The sentences are looked for in text whose line breaks and runs of spaces have become single
    // spaces, so wrapping does not matter. arg() fills each place bearing the lowest number, which
    // is why %2 may stand twice in one sentence.
    const QStringList sentences{
        QStringLiteral("a scorecard of thirteen boxes"),
        QStringLiteral("the label below the Roll button reads Roll #1"),
        QStringLiteral("%1 %2 for three of one number and two of another").arg(caption(FullHouseBox)).arg(points(FullHouseBox)),
        QStringLiteral("%1 %2 for four numbers in a row: 1-2-3-4, 2-3-4-5 or 3-4-5-6; five in a row (a large straight) score %2 here too")
            .arg(caption(SmallStraight))
            .arg(points(SmallStraight)),
        QStringLiteral("%1 %2 for five numbers").arg(caption(LargeStraight)).arg(points(LargeStraight)),
        QStringLiteral("%1 %2 for five dice alike").arg(caption(KwintopBox)).arg(points(KwintopBox)),
        QStringLiteral("%1 %2 for each further five alike").arg(caption(ExtraBox)).arg(points(ExtraBox)),
        QStringLiteral("reaches %1 or more you earn a bonus of %2 points").arg(PartOneThreshold).arg(PartOneBonus),
        QStringLiteral("(%1 characters at most)").arg(GameOver::MaxNameLength),
        QString::fromUtf8("\u201cCrappy Player\u201d below 50 through Amateur, Average, Good, Very Good and "
                          "Excellent to \u201cExpert Player\u201d at 300 and more"),
        QStringLiteral("every turn has five rolls"),
        QStringLiteral("After roll %1 the label reads Choose Score").arg(rollsPerTurn(RollMode::Five)),
        QStringLiteral("it still uses up a roll"),
        QStringLiteral("H Best play now"),
        QStringLiteral("It keeps the game out of the top twenty"),
        QStringLiteral("Points lost are what your choices gave away against best play"),
        QStringLiteral("it is kept in the history of your games and counted in Statistics"),
        QStringLiteral("A held numeral's square turns yellow"),
    };
    for (const QString& sentence : sentences)
        QVERIFY2(oneLine.contains(sentence), qPrintable(sentence));

    board->menu().showAbout();
    const QString about = labelText(board->menu().aboutWindow(), QStringLiteral("lblAbout"));
    QVERIFY(about.contains(QStringLiteral("Kwintop by Orlen, version ") + QLatin1String(version::text)));
    QVERIFY(about.contains(QLatin1String("GPL-3.0-or-later")));
    // The copyright the package states for the whole tree.
    QFile copyright(QStringLiteral(QT_TESTCASE_SOURCEDIR "/../../debian/copyright"));
    // The path starts from this test's source folder, so the source tree has to be there when the
    // test runs.
    QVERIFY(copyright.open(QIODevice::ReadOnly | QIODevice::Text));
    const QString stanzas = QString::fromUtf8(copyright.readAll());
    const QRegularExpression whole(QStringLiteral("Files: \\*\\nCopyright: ([^\\n]+)"));
    const QRegularExpressionMatch holder = whole.match(stanzas);
    QVERIFY(holder.hasMatch());
    QVERIFY2(about.contains(QStringLiteral("Copyright &copy; ") + holder.captured(1)), qPrintable(holder.captured(1)));
}

void TestBoardMenu::programShowsTheHistoryFile()
{
    // The program's own way: the window from the library beside the program
    // (here the test), the games from the history file in the current folder.
    const std::vector<HistoryRecord> games = twentyGames();
    // The first three records have 3, 5 and 3 rolls, hence the two and the one expected at the
    // end. They have to be in the file before the statistics window reads it.
    for (int i = 0; i < 3; ++i) {
        HistoryRecord r = games[i];
        // The invented totals do not agree with their boxes, so the total is added up again before
        // the record is written. In the first game the boxes alone make 273, against the 182 given
        // above.
        r.total = r.bonus + r.extra;
        for (int points : r.boxes)
            r.total += points;
        QVERIFY(GameHistory().append(r));
    }
    Program program(std::make_unique<RecordingSound>());
    program.start();
    // The splash comes first when the program starts; a press on its title leads on to the dice
    // board.
    QTest::mousePress(control(program.splash(), QStringLiteral("lblTitle")), Qt::LeftButton);
    frmDice& board = program.diceBoard();
    QVERIFY(QTest::qWaitForWindowActive(&board));

    // A library that cannot be loaded says so in a box, answered here.
    const auto missing = answerNextBox(QMessageBox::Ok);
    // A modal box would hold up this call until the timer answered it, so missing->seen can be
    // checked straight afterwards.
    pressKey(&board, Qt::Key_F2);
    QVERIFY(!missing->seen);
    auto* stats = qobject_cast<QDialog*>(board.menu().statisticsWindow());
    QVERIFY(stats && stats->isVisible());
    // The name is checked on a plain QDialog; figuresShown() then also requires the object to be a
    // frmStats.
    QCOMPARE(stats->objectName(), QStringLiteral("frmStats"));
    QVERIFY(figuresShown(stats));
    QVERIFY(labelText(stats, QStringLiteral("lblSummary3")).contains(QLatin1String("Games played:")));
    QVERIFY(labelText(stats, QStringLiteral("lblSummary3")).contains(QLatin1String(">2<")));
    QVERIFY(labelText(stats, QStringLiteral("lblSummary5")).contains(QLatin1String(">1<")));
}

// Unlike a test without a GUI, this needs a full QApplication, as it shows widgets and works with
// focus and active windows.
QTEST_MAIN(TestBoardMenu)
#include "tst_boardmenu.moc"
