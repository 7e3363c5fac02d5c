/*
 * Drives the numbers board, frmNumbers, with simulated mouse, key and clock input, and checks the
 * captions, colours, focus, game state and saved settings that follow. A test first stores any
 * settings the board should read, then calls openBoard() with the opening dice, and from then on
 * reaches controls by their object names. The dice come from m_env->random, so a roll is queued
 * before the press that consumes it. The same m_env holds the clock, the recorded sounds and the
 * shared game values in mod, which makes every outcome repeatable. Captions show what the player
 * sees, while state() and mod show what the game recorded; many tests compare both.
 */
#include "BoardEnvironment.h"
#include "BoardLabel.h"
#include "Design.h"
#include "SettingsCheckBox.h"
#include "frmNumbers.h"

#include <QCheckBox>
#include <QClipboard>
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QtTest>

using namespace kwintop;
using namespace std::chrono_literals;

namespace {

// Goes with a queued roll made while no die is held. A roll made with holds passes the state's own
// HoldFlag instead, as holds() does.
const std::array<bool, 5> noneHeld{};

// Indexed by box number, so the order has to follow the box constants: entry 8 is the full house,
// just as lblTempScore(8) is its preview. The extra box stands last, beyond the thirteen that
// playWholeGame() walks through.
const char* const BoxButtons[BoxCount] = {
    "cmdOnes", "cmdTwos", "cmdThrees", "cmdFours", "cmdFives", "cmdSixes", "cmd3ofKind",
    "cmd4ofKind", "cmdFullHouse", "cmdSmlStraight", "cmdLgeStraight", "cmdKwintop", "cmdChance",
    "cmdKwintopBonus"};

// The text a control shows: a button's or check box's caption, a label's
// caption as set (two-line ones with their LF CR), a text box's text.
QString captionOf(const QWidget* w)
{
    // A BoardLabel is asked for caption(), not text(), because the two differ on two-line labels:
    // text() has "Choose\nScore" where caption() keeps "Choose\n\rScore".
    if (auto* l = qobject_cast<const BoardLabel*>(w))
        return l->caption();
    // QAbstractButton covers push buttons and check boxes alike. The ampersand of an access key is
    // part of the text, so the expected caption is "&Roll", not "Roll".
    if (auto* b = qobject_cast<const QAbstractButton*>(w))
        return b->text();
    if (auto* e = qobject_cast<const QLineEdit*>(w))
        return e->text();
    // Reached by controls without a caption of their own; their rows carry a null caption, so this
    // value is never compared.
    return QString();
}

// Expected colours pass through design::color with a default palette. The colour checks therefore
// tell whether a control was given the right colour number, not whether the number is converted
// correctly.
QColor vb(VbColor c)
{
    return design::color(c, QPalette());
}

} // namespace

// Qt Test calls init() and cleanup() around each data row, not just around each function, so no
// row sees the holds, scores or settings files of the row before. A function with a _data partner
// runs once per row and fetches its columns by name; a column name must match in both places.
class TestNumbersBoard : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void window();
    void controls_data();
    void controls();
    void looks_data();
    void looks();
    void tabOrderAndFocus();

    void rollButton_data();
    void rollButton();
    void boxButtons_data();
    void boxButtons();
    void zeroScoreQuestion_data();
    void zeroScoreQuestion();
    void holds_data();
    void holds();
    void numeralIgnoredWhileChoosing();

    void accessCodeButton_data();
    void accessCodeButton();
    void accessCodeEntry();
    void codeBoxIsBounded();
    void restartMidGameAfterAccessCode();
    void gameOverThenRestart();
    void clock();
    void highScoreClicks_data();
    void highScoreClicks();

    void settingsAtLoad_data();
    void settingsAtLoad();
    void settingsBoxRelease();
    void settingsBoxFromKeyboard();
    void unloadWritesTheBoxes();

private:
    // A loaded board, shown and active, on dice the test chose.
    frmNumbers& openBoard(std::initializer_list<int> firstDice = {1, 2, 3, 4, 6});
    // Looks in the current board, so it can be used only after openBoard() has filled m_board. The
    // type defaults to QWidget, which is enough for clicks, focus and visibility; captions and
    // check states need the real class.
    template<typename T = QWidget>
    T* get(const QString& name) { return control<T>(m_board.get(), name); }
    // Counts from 0, while captions and access keys count from 1: hold(2) is the button marked 3
    // that Alt+3 presses.
    QPushButton* hold(int i) { return get<QPushButton>(arrayName("cmdHold", i)); }
    BoardLabel* numeral(int i) { return get<BoardLabel>(arrayName("lblValue", i)); }
    // Returns the live state by reference, so a check after an action reads the new values without
    // fetching anything again.
    GameState& state() { return m_board->game().state(); }
    void pressBox(int box, Qt::MouseButton button = Qt::LeftButton);
    void playWholeGame();

    // Declared before the board on purpose: members are destroyed in reverse order, so even
    // without cleanup() the board goes before the environment it was opened on.
    std::unique_ptr<BoardEnvironment> m_env;
    std::unique_ptr<frmNumbers> m_board;
};

void TestNumbersBoard::init()
{
    m_env = std::make_unique<BoardEnvironment>();
}

void TestNumbersBoard::cleanup()
{
    // The board goes first because it was opened on *m_env and may still refer to it; the other
    // order would leave it with a dangling environment.
    m_board.reset();
    m_env.reset();
}

// The dice given are those of the first turn's opening roll, so RollNum is already 1 when this
// returns. Settings are read while the board loads, so a test that wants particular ones stores
// them before calling this. The default 1 2 3 4 6 has no pair and no five, which makes the Fives
// box a sure zero.
frmNumbers& TestNumbersBoard::openBoard(std::initializer_list<int> firstDice)
{
    // The qualification is needed: inside the class the plain name would find this member function
    // instead of the helper in the namespace.
    m_board = kwintop::openBoard<frmNumbers>(*m_env, firstDice);
    return *m_board;
}

void TestNumbersBoard::pressBox(int box, Qt::MouseButton button)
{
    // Sends a press and its release. A left press alone already commits the score and opens the
    // next turn, so the release comes when the box is closed.
    QTest::mouseClick(get<QPushButton>(QLatin1String(BoxButtons[box])), button);
}

// Thirteen commits in box order, with the warning off so that the zeros
// need no answer; no five of a kind, so the extra box never opens.
void TestNumbersBoard::playWholeGame()
{
    // Set directly rather than clicked: a click's release would also write the settings file and
    // could move the focus.
    get<QCheckBox>("chkWarning")->setCheckState(Qt::Unchecked);
    // Box 0 is scored with the dice already on the board, and each later box with the roll queued
    // just before the press that closes the box ahead of it. Thirteen boxes therefore need twelve
    // queued rolls. Every turn has 1 2 3 4 6, so Ones gives 1 and Sixes 6, while Fives and the
    // full house give 0.
    for (int box = 0; box < ScoredBoxCount; ++box) {
        if (box < ScoredBoxCount - 1) // the last commit ends the game: no roll
            m_env->random.queueRoll({1, 2, 3, 4, 6}, noneHeld);
        pressBox(box);
    }
}

// ---- The window and its controls ---------------------------------------------

void TestNumbersBoard::window()
{
    auto& board = openBoard();
    QCOMPARE(board.size(), QSize(434, 482));
    // Equal minimum and maximum sizes are what keep the player from resizing the window.
    QCOMPARE(board.minimumSize(), board.maximumSize());
    QCOMPARE(board.windowTitle(), QStringLiteral("Kwintop by Orlen, version 9.3.3"));
    const Qt::WindowFlags flags = board.windowFlags();
    QVERIFY(!(flags & Qt::WindowCloseButtonHint));
    QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
    QVERIFY(!(flags & Qt::WindowSystemMenuHint));
    QVERIFY(!board.windowIcon().isNull());
    // Centred on the whole screen, not on the area left by panels, and in whole pixels. On a 1920
    // by 1080 screen the expected corner is ((1920 - 434) / 2, (1080 - 482) / 2), or (743, 299).
    const QRect screen = board.screen()->geometry();
    QCOMPARE(board.pos(), QPoint((screen.width() - board.width()) / 2, (screen.height() - board.height()) / 2));
}

// One row per control, named after it, so a failure names the control at once. Places are given in
// twips and converted by twips(). A size of 0 by 0 goes with autoSize, where only the corner is
// compared.
void TestNumbersBoard::controls_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("place"); // in the parent, in pixels
    QTest::addColumn<bool>("autoSize"); // only the top-left corner is fixed
    QTest::addColumn<QString>("caption"); // null: not checked
    QTest::addColumn<QString>("tooltip");

    // Null and empty captions mean different things here. QString() skips the check, while ""
    // becomes an empty but non-null string and demands that the control show nothing. The tooltip
    // has no such exception: "" means there must be none.
    auto row = [](const QString& name, QRect place, bool autoSize, const QString& caption, const char* tooltip) {
        QTest::newRow(qPrintable(name)) << name << place << autoSize << caption << QString::fromLatin1(tooltip);
    };
    // Left edges in twips, 825 apart; with dice 700 wide that leaves a gap of 125. The hold
    // buttons share the same edges, so each stands under its numeral.
    const int lefts[] = {300, 1125, 1950, 2775, 3600};
    for (int i = 0; i < 5; ++i) {
        // The numeral's caption depends on the dice, so only its place is checked; the hold
        // button's caption is fixed and gives the access key, "&3 Hold" for i = 2.
        row(arrayName("lblValue", i), twips(lefts[i], 240, 700, 700), false, QString(), "");
        row(arrayName("cmdHold", i), twips(lefts[i], 1000, 700, 300), false,
            QStringLiteral("&%1 Hold").arg(i + 1), " Click to toggle hold ");
    }
    row("cmdRoll", twips(4680, 240, 1200, 1100), false, "&Roll", " Roll Numbers ");
    row("lblRollNum", twips(4665, 1560, 0, 0), true, "Roll #1", "");
    row("cmdResetHold", twips(1980, 1560, 2320, 360), false, "Reset &Hold", " Deselect Held ");
    row("chkWarning", twips(500, 1560, 1095, 195), false, "Warning", " Warn if value = 0 ");
    row("chkSound", twips(500, 1800, 1095, 195), false, "Sounds", " Play sounds ");

    // Three left and top pairs in twips: the box's button, its score label and its preview label.
    // Sizes are left out because the loop gives all buttons 1000 by 320 and all score labels 495
    // by 360.
    struct Box {
        const char *button, *caption, *tooltip, *label;
        int bl, bt, ll, lt, pl, pt;
    };
    // Kept in the order of BoxButtons. The previews have no names in these rows; they get their
    // index from the position, so moving a row would pair a preview's place with the wrong
    // lblTempScore.
    const Box boxes[] = {
        {"cmdOnes", "Ones", " Sum of all Ones ", "lblOnes", 240, 2640, 1290, 2620, 1800, 2703},
        {"cmdTwos", "Twos", " Sum of all Twos ", "lblTwos", 240, 3120, 1290, 3100, 1800, 3183},
        {"cmdThrees", "Threes", " Sum of all Threes ", "lblThrees", 240, 3600, 1290, 3580, 1800, 3663},
        {"cmdFours", "Fours", " Sum of all Fours ", "lblFours", 240, 4080, 1290, 4060, 1800, 4143},
        {"cmdFives", "Fives", " Sum of all Fives ", "lblFives", 240, 4560, 1290, 4540, 1800, 4623},
        {"cmdSixes", "Sixes", " Sum of all Sixes ", "lblSixes", 240, 5040, 1290, 5020, 1800, 5103},
        {"cmd3ofKind", "3 of Kind", " Sum of all Nums ", "lbl3ofKind", 2520, 2640, 3570, 2625, 4080, 2700},
        {"cmd4ofKind", "4 of Kind", " Sum of all Nums ", "lbl4ofKind", 2520, 3120, 3570, 3105, 4080, 3180},
        {"cmdFullHouse", "Full House", " 25 Points ", "lblFullHouse", 2520, 3600, 3570, 3585, 4080, 3660},
        {"cmdSmlStraight", "Sml Straight", " 30 Points ", "lblSmlStraight", 2520, 4080, 3570, 4065, 4080, 4140},
        {"cmdLgeStraight", "Lge Straight", " 40 Points ", "lblLgeStraight", 2520, 4560, 3570, 4545, 4080, 4620},
        {"cmdKwintop", "Kwintop", " 50 Points for first one ", "lblKwintop", 4560, 2640, 5610, 2620, 6105, 2703},
        {"cmdChance", "Chance", " Sum of all Nums ", "lblChance", 4560, 3120, 5610, 3100, 6105, 3183},
        {"cmdKwintopBonus", "Xtra Kwin", " 100 Points for each ", "lblXtra", 4560, 3600, 5610, 3580, 6105, 3663},
    };
    int b = 0;
    for (const Box& box : boxes) {
        row(box.button, twips(box.bl, box.bt, 1000, 320), false, box.caption, box.tooltip);
        row(box.label, twips(box.ll, box.lt, 495, 360), false, "", "");
        // The counter advances once per row, after use, so the first row is lblTempScore(0) and
        // the last lblTempScore(13).
        row(arrayName("lblTempScore", b++), twips(box.pl, box.pt, 0, 0), true, QString(), "");
    }

    row("Label3", twips(2520, 5040, 0, 0), true, "Bonus", " 35 Points if Pt I total = 63 or more ");
    row("lblBonus", twips(3570, 5040, 495, 360), false, "", "");
    // The leading space belongs to the caption at load only. After a restart the label reads "Part
    // I Total =" without it, which restartMidGameAfterAccessCode() checks.
    row("lblpartone", twips(240, 5940, 1365, 360), false, " Part I Total =", " Used to determine bonus ");
    row("lblPtone", twips(1680, 5940, 375, 360), false, "0", "");
    row("Frame1", twips(4600, 4080, 1455, 1335), false, QString(), " Click to see High Scores ");
    row("lblTotal", twips(285, 240, 0, 0), true, "Total", " Click to see High Scores ");
    row("lblTotalScore", twips(280, 720, 900, 420), false, "", " Click to see High Scores ");
    row("txtPswd", twips(2280, 5910, 1000, 420), false, "", " Enter Pswd then hit TAB ");
    row("cmdPW", twips(3340, 5880, 420, 495), false, "&PW", " Password to unlock Unlimited Rolls ");
    row("cmdRestart", twips(3870, 5880, 1000, 495), false, "Re&start", " Start Over ");
    row("cmdExit", twips(5000, 5880, 1000, 495), false, "&Exit", " Exit Game ");
    row("lblTime", twips(360, 6360, 0, 0), true, "00:00", "");
    row("pbxOne", twips(255, 6720, 6000, 375), false, QString(), "");
    // Placed within the status strip, hence the small coordinates. The wording at load has a
    // leading space and a capital M in "Mode"; after a restart the same line starts "Normal mode".
    // The two expected texts must not be merged.
    row("lblMsg", twips(200, 40, 5600, 225), false, " Normal Mode - 3 Rolls per turn - Score saved", "");
}

void TestNumbersBoard::controls()
{
    QFETCH(QString, name);
    QFETCH(QRect, place);
    QFETCH(bool, autoSize);
    QFETCH(QString, caption);
    QFETCH(QString, tooltip);

    openBoard();
    const QWidget* w = get(name);
    // geometry() is relative to the parent, like the places in the table, so a control inside a
    // frame is measured from that frame's corner and not from the window's.
    QRect shown = w->geometry();
    // The status strip measures its contents from inside its border.
    if (w->parentWidget()->objectName() == QLatin1String("pbxOne"))
        shown.translate(-w->parentWidget()->contentsRect().topLeft());
    // An autosized label's size depends on the fonts installed, so a fixed size in the table would
    // fail on another machine; only the corner is held to the design.
    if (autoSize) {
        QCOMPARE(shown.topLeft(), place.topLeft());
        QCOMPARE(shown.size(), w->sizeHint()); // sized to its text
    } else {
        QCOMPARE(shown, place);
    }
    if (!caption.isNull())
        QCOMPARE(captionOf(w), caption);
    QCOMPARE(w->toolTip(), tooltip);
}

void TestNumbersBoard::looks_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("face");
    QTest::addColumn<double>("points");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<QColor>("back");
    QTest::addColumn<QColor>("text");

    // These two come from the desktop's palette rather than the design, so they are read when the
    // rows are built instead of being written as numbers.
    const QColor highlightText = QPalette().color(QPalette::HighlightedText);
    const QColor windowBack = QPalette().color(QPalette::Base);
    QTest::newRow("numeral") << "lblValue(2)" << "Arial Rounded MT Bold" << 27.75 << true << windowBack << vb(0xC00000);
    // An invalid QColor means the text colour is not checked; the push button rows use it.
    QTest::newRow("roll") << "cmdRoll" << "Arial Rounded MT Bold" << 20.25 << true << vb(0x0080FF) << QColor();
    QTest::newRow("hold") << "cmdHold(0)" << "MS Sans Serif" << 8.25 << false << vb(0x80C0FF) << QColor();
    QTest::newRow("box") << "cmdSixes" << "MS Sans Serif" << 8.25 << false << vb(0x80C0FF) << QColor();
    QTest::newRow("roll label") << "lblRollNum" << "Arial Rounded MT Bold" << 14.25 << true << vb(0xC0E0FF) << vb(0x0000C0);
    QTest::newRow("score") << "lblFours" << "MS Sans Serif" << 12.0 << true << vb(0x0040C0) << highlightText;
    QTest::newRow("extra") << "lblXtra" << "MS Sans Serif" << 9.75 << true << vb(0x0040C0) << highlightText;
    QTest::newRow("preview") << "lblTempScore(4)" << "MS Sans Serif" << 8.25 << false << vb(0xC0E0FF) << vb(0xC00000);
    QTest::newRow("bonus caption") << "Label3" << "MS Sans Serif" << 12.0 << false << vb(0xC0E0FF) << vb(0x000000);
    QTest::newRow("part one") << "lblpartone" << "Times New Roman" << 12.0 << false << vb(0xC0E0FF) << vb(0x000080);
    QTest::newRow("total caption") << "lblTotal" << "Arial Rounded MT Bold" << 18.0 << true << vb(0xC0E0FF) << vb(0x0000FF);
    QTest::newRow("total") << "lblTotalScore" << "MS Sans Serif" << 13.5 << true << vb(0x0040C0) << highlightText;
    QTest::newRow("restart") << "cmdRestart" << "MS Sans Serif" << 12.0 << false << vb(0x80C0FF) << QColor();
    QTest::newRow("warning") << "chkWarning" << "MS Sans Serif" << 8.25 << false << vb(0xC0E0FF) << vb(0x800000);
    QTest::newRow("clock") << "lblTime" << "MS Sans Serif" << 8.25 << false << vb(0xC0E0FF) << vb(0x800000);
    QTest::newRow("status") << "lblMsg" << "Times New Roman" << 9.75 << false << vb(0xC0E0FF) << vb(0x008000);
}

void TestNumbersBoard::looks()
{
    QFETCH(QString, name);
    QFETCH(QString, face);
    QFETCH(double, points);
    QFETCH(bool, bold);
    QFETCH(QColor, back);
    QFETCH(QColor, text);

    openBoard();
    const QWidget* w = get(name);
    // family() gives the name that was asked for, not the font Qt found to draw with, so this
    // holds even where the face is not installed.
    QCOMPARE(w->font().family(), face);
    QCOMPARE(w->font().pointSizeF(), points);
    QCOMPARE(w->font().bold(), bold);
    const bool button = qobject_cast<const QPushButton*>(w) != nullptr;
    // A push button's background is taken from the Button role, that of labels and check boxes
    // from Window. Asking for the wrong role would return a colour the control does not show.
    QCOMPARE(w->palette().color(button ? QPalette::Button : QPalette::Window), back);
    if (text.isValid())
        QCOMPARE(w->palette().color(QPalette::WindowText), text);
}

// Follows the focus rather than reading a list of widgets, so it relies on openBoard() leaving the
// window active; without an active window focusWidget() would be null.
void TestNumbersBoard::tabOrderAndFocus()
{
    auto& board = openBoard();
    QCOMPARE(QApplication::focusWidget(), get("cmdRoll"));

    // Begins after cmdRoll, where the focus starts, and ends with it, so the eleven Tab presses
    // prove that the round closes. The score boxes and cmdPW are absent because they refuse Tab.
    const QStringList expected{"cmdHold(0)", "cmdHold(1)", "cmdHold(2)", "cmdHold(3)", "cmdHold(4)",
                               "cmdResetHold", "cmdRestart", "cmdExit", "chkWarning", "chkSound", "cmdRoll"};
    for (const QString& next : expected) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget()->objectName(), next);
    }

    // The access-code box joins the round while it is shown.
    QTest::mouseClick(get("cmdPW"), Qt::LeftButton);
    QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("txtPswd"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    // Shows where the code box sits in the round: just before chkWarning.
    QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("chkWarning"));
    QVERIFY(get("txtPswd")->isVisible()); // Tab leaves the box open

    // With no focus at all, a click on a score box cannot take the focus away from the roll
    // button, and Space cannot reach a box by way of Tab.
    for (const char* name : BoxButtons)
        QCOMPARE(get(QLatin1String(name))->focusPolicy(), Qt::NoFocus);
    QVERIFY(!(get("cmdPW")->focusPolicy() & Qt::TabFocus));
    Q_UNUSED(board);
}

// ---- Input rules ---------------------------------------------------------------

void TestNumbersBoard::rollButton_data()
{
    QTest::addColumn<QString>("input");
    // The number of rolls the input adds to the opening one: 1 for a mouse press with any button
    // listed, 0 for the keys.
    QTest::addColumn<int>("rolls");
    QTest::newRow("left press") << "left" << 1;
    QTest::newRow("right press") << "right" << 1;
    QTest::newRow("middle press") << "middle" << 1;
    QTest::newRow("Space") << "space" << 0;
    QTest::newRow("Enter") << "enter" << 0;
    QTest::newRow("Alt+R") << "alt+r" << 0;
}

void TestNumbersBoard::rollButton()
{
    QFETCH(QString, input);
    QFETCH(int, rolls);

    auto& board = openBoard();
    auto* roll = get<QPushButton>("cmdRoll");
    // The button is given the focus so that Space and Enter really arrive at it. Their rows then
    // show that the keys are ignored, not that they went elsewhere.
    roll->setFocus();
    // The first die changes from 1 to 6 if this roll is used, which lets the caption check below
    // tell a roll from a mere change of the counter.
    m_env->random.queueRoll({6, 6, 5, 5, 5}, noneHeld);
    if (input == QLatin1String("left"))
        QTest::mousePress(roll, Qt::LeftButton);
    else if (input == QLatin1String("right"))
        QTest::mousePress(roll, Qt::RightButton);
    else if (input == QLatin1String("middle"))
        QTest::mousePress(roll, Qt::MiddleButton);
    else if (input == QLatin1String("space"))
        QTest::keyClick(roll, Qt::Key_Space);
    else if (input == QLatin1String("enter"))
        QTest::keyClick(roll, Qt::Key_Return);
    else
        QTest::keyClick(&board, Qt::Key_R, Qt::AltModifier);
    QTest::qWait(150); // an access key would click a little later

    // The opening roll counts as number 1, so one accepted press gives 2 and an ignored key leaves
    // 1.
    QCOMPARE(state().RollNum, int16_t(1 + rolls));
    QCOMPARE(numeral(0)->caption(), rolls ? QStringLiteral("6") : QStringLiteral("1"));
    QCOMPARE(get<BoardLabel>("lblRollNum")->caption(), QStringLiteral("Roll #%1").arg(1 + rolls));
}

void TestNumbersBoard::boxButtons_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<bool>("commits");
    QTest::newRow("left press") << "left" << true;
    QTest::newRow("right press") << "right" << false;
    QTest::newRow("middle press") << "middle" << false;
    QTest::newRow("Space") << "space" << false;
}

void TestNumbersBoard::boxButtons()
{
    QFETCH(QString, input);
    QFETCH(bool, commits);

    // Three fours make the Fours box worth 12, and the last die, 1, differs from the 6 queued for
    // the next turn, so both the score and the new roll can be recognised.
    openBoard({4, 4, 4, 2, 1});
    auto* fours = get<QPushButton>("cmdFours");
    m_env->random.queueRoll({2, 3, 4, 5, 6}, noneHeld);
    if (input == QLatin1String("left"))
        QTest::mousePress(fours, Qt::LeftButton);
    else if (input == QLatin1String("right"))
        QTest::mousePress(fours, Qt::RightButton);
    else if (input == QLatin1String("middle"))
        QTest::mousePress(fours, Qt::MiddleButton);
    else
        QTest::keyClick(fours, Qt::Key_Space);

    // Committed on the press itself, before any release.
    QCOMPARE(get<BoardLabel>("lblFours")->caption(), commits ? QStringLiteral("12") : QString());
    // A closed box is disabled at once, which is what stops the player from scoring it twice.
    QCOMPARE(fours->isEnabled(), !commits);
    QCOMPARE(get<BoardLabel>("lblTotalScore")->caption(), commits ? QStringLiteral("12") : QString());
    if (commits) {
        // The next turn opened with its own roll.
        QCOMPARE(numeral(4)->caption(), QStringLiteral("6"));
        QCOMPARE(QApplication::focusWidget(), get("cmdRoll"));
    }
    QTest::mouseRelease(fours, Qt::LeftButton);
}

void TestNumbersBoard::zeroScoreQuestion_data()
{
    QTest::addColumn<bool>("warning");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("asked");
    // Separate from "asked" because a zero can be committed in two ways: the question is answered
    // with OK, or the warning is off and no question comes.
    QTest::addColumn<bool>("committed");
    QTest::newRow("ticked, OK") << true << int(QMessageBox::Ok) << true << true;
    QTest::newRow("ticked, Cancel") << true << int(QMessageBox::Cancel) << true << false;
    QTest::newRow("unticked") << false << int(QMessageBox::Ok) << false << true;
}

void TestNumbersBoard::zeroScoreQuestion()
{
    QFETCH(bool, warning);
    QFETCH(int, answer);
    QFETCH(bool, asked);
    QFETCH(bool, committed);

    openBoard({1, 2, 3, 4, 6});
    get<QCheckBox>("chkWarning")->setCheckState(warning ? Qt::Checked : Qt::Unchecked);
    // Used only if the zero is committed and a new turn opens. The first numeral then reads 5;
    // after Cancel it still reads the opening 1.
    m_env->random.queueRoll({5, 5, 5, 5, 2}, noneHeld);
    // Has to be set up before the press, because the question appears while the press is being
    // handled and something must be ready to answer it. Where no question is expected, the same
    // watcher proves that none came.
    const auto seen = answerNextBox(QMessageBox::StandardButton(answer));
    QTest::mousePress(get("cmdFives"), Qt::LeftButton); // the box takes the release

    QCOMPARE(seen->seen, asked);
    if (asked) {
        QCOMPARE(seen->title, QStringLiteral("Zero Score"));
        QCOMPARE(seen->text, QStringLiteral("A score of zero will be assigned, continue?"));
        QCOMPARE(seen->icon, QMessageBox::Question);
        QVERIFY(seen->okAndCancel);
    }
    // 1 stands for OK and 2 for Cancel. The row with the warning off also expects 1: without a
    // question the answer reads as if the player had agreed.
    QCOMPARE(m_env->mod.MsgAnswer, int16_t(answer == QMessageBox::Ok ? 1 : 2));
    QCOMPARE(get<BoardLabel>("lblFives")->caption(), committed ? QStringLiteral("0") : QString());
    QCOMPARE(get("cmdFives")->isEnabled(), !committed);
    QVERIFY(!get<QPushButton>("cmdFives")->isDown()); // not left looking pressed
    // A refused zero leaves the turn as it was: same dice, same roll.
    QCOMPARE(numeral(0)->caption(), committed ? QStringLiteral("5") : QStringLiteral("1"));
    // The same in all rows for different reasons: a commit starts a new turn at roll 1, and a
    // refused zero stays on roll 1 of the old one.
    QCOMPARE(state().RollNum, int16_t(1));
}

void TestNumbersBoard::holds_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<bool>("toggles");
    QTest::newRow("hold button click") << "button" << true;
    QTest::newRow("Alt+3") << "alt" << true;
    QTest::newRow("Space on the hold button") << "space" << true;
    QTest::newRow("numeral click") << "numeral" << true;
    QTest::newRow("numeral right click") << "numeral right" << false;
}

void TestNumbersBoard::holds()
{
    QFETCH(QString, input);
    QFETCH(bool, toggles);

    auto& board = openBoard();
    // Run twice, so that the same input is seen both setting the hold and taking it off.
    auto act = [&] {
        if (input == QLatin1String("button"))
            QTest::mouseClick(hold(2), Qt::LeftButton);
        else if (input == QLatin1String("alt"))
            QTest::keyClick(&board, Qt::Key_3, Qt::AltModifier);
        else if (input == QLatin1String("space"))
            QTest::keyClick(hold(2), Qt::Key_Space);
        else if (input == QLatin1String("numeral"))
            QTest::mouseClick(numeral(2), Qt::LeftButton);
        else
            QTest::mouseClick(numeral(2), Qt::RightButton);
        // An access key clicks its button a little later, so the event loop must run before the
        // state is read; without the wait the Alt+3 row would look as if nothing had happened.
        QTest::qWait(150);
    };
    // Right after load the numeral sits on the desktop's window colour.
    QCOMPARE(numeral(2)->palette().color(QPalette::Window), QPalette().color(QPalette::Base));

    act();
    QCOMPARE(state().HoldFlag[2], toggles);
    QCOMPARE(numeral(2)->palette().color(QPalette::Window), toggles ? vb(0x00FFFF) : QPalette().color(QPalette::Base));
    // The right-click row ends here, since the rest needs die 2 to be held.
    if (!toggles)
        return;

    // A held die keeps its value through a roll.
    m_env->random.queueRoll({6, 6, 0, 6, 6}, state().HoldFlag);
    QTest::mousePress(get("cmdRoll"), Qt::LeftButton);
    // The queue has 0 in the held place, and the numeral still shows the 3 of the opening 1 2 3 4
    // 6. Its neighbour going from 2 to 6 shows that the roll did take place.
    QCOMPARE(numeral(2)->caption(), QStringLiteral("3"));
    QCOMPARE(numeral(1)->caption(), QStringLiteral("6"));

    act();
    QVERIFY(!state().HoldFlag[2]);
    // Letting go gives the numeral a fixed colour, not the desktop's window colour it had right
    // after load, so the two states need different expected values.
    QCOMPARE(numeral(2)->palette().color(QPalette::Window), vb(0xFFFFFF));

    QTest::mouseClick(hold(0), Qt::LeftButton);
    QTest::keyClick(&board, Qt::Key_H, Qt::AltModifier); // Reset &Hold
    // Retried because the access key's click is delayed. A plain check could run before the hold
    // is cleared.
    QTRY_VERIFY(!state().HoldFlag[0]);
}

void TestNumbersBoard::numeralIgnoredWhileChoosing()
{
    openBoard();
    // Two rolls on top of the opening one use up the three a normal turn allows, and the board
    // then accepts only a score.
    for (int i = 0; i < 2; ++i) {
        m_env->random.queueRoll({2, 2, 2, 2, 3}, noneHeld);
        QTest::mousePress(get("cmdRoll"), Qt::LeftButton);
    }
    QCOMPARE(get<BoardLabel>("lblRollNum")->caption(), QStringLiteral("Choose\n\rScore"));
    QCOMPARE(get<BoardLabel>("lblRollNum")->text(), QStringLiteral("Choose\nScore"));
    QVERIFY(!get("cmdRoll")->isEnabled());
    QVERIFY(!hold(1)->isEnabled());
    // The roll button has just been disabled and cannot keep the focus, so it moves to
    // cmdResetHold.
    QCOMPARE(QApplication::focusWidget(), get("cmdResetHold"));

    // A numeral is a second way to hold a die. Disabling the hold buttons does not prove that this
    // way is closed too, so it is tried on its own.
    QTest::mouseClick(numeral(1), Qt::LeftButton);
    QVERIFY(!state().HoldFlag[1]);
    QCOMPARE(numeral(1)->palette().color(QPalette::Window), vb(0xFFFFFF));
}

// ---- Access codes, restart, end of game ----------------------------------------

void TestNumbersBoard::accessCodeButton_data()
{
    QTest::addColumn<QString>("input");
    QTest::newRow("left click") << "left";
    QTest::newRow("right click") << "right";
    QTest::newRow("Alt+P") << "alt";
}

void TestNumbersBoard::accessCodeButton()
{
    QFETCH(QString, input);

    auto& board = openBoard();
    auto* box = get<QLineEdit>("txtPswd");
    QVERIFY(!box->isVisible());
    QCOMPARE(box->echoMode(), QLineEdit::Password);
    // Alt+P needs a wait for its delayed click. The wait also gives a second, unwanted toggle time
    // to show itself, which would leave the box hidden again.
    auto press = [&] {
        if (input == QLatin1String("alt")) {
            QTest::keyClick(&board, Qt::Key_P, Qt::AltModifier);
            QTest::qWait(200);
        } else {
            QTest::mouseClick(get("cmdPW"), input == QLatin1String("left") ? Qt::LeftButton : Qt::RightButton);
        }
    };

    press(); // exactly one toggle per press: shown
    QVERIFY(box->isVisible());
    QCOMPARE(QApplication::focusWidget(), box);
    // Only part of a code, never confirmed, so it changes nothing in the game and serves to show
    // that hiding the box keeps its text.
    QTest::keyClicks(box, "tul");

    QTest::mousePress(get("cmdRoll"), Qt::LeftButton);
    press(); // hidden again, text kept, focus to the release button
    QVERIFY(!box->isVisible());
    QCOMPARE(QApplication::focusWidget(), get("cmdResetHold"));
    // The opening roll and the one just made give 2. With a value other than the starting 1, the
    // check shows that the roll number was really saved.
    QCOMPARE(state().SavedRollNum, int16_t(2));

    press();
    QVERIFY(box->isVisible());
    QCOMPARE(box->text(), QStringLiteral("tul"));
}

void TestNumbersBoard::accessCodeEntry()
{
    openBoard();
    auto* box = get<QLineEdit>("txtPswd");
    auto* status = get<BoardLabel>("lblMsg");

    QTest::mouseClick(get("cmdPW"), Qt::LeftButton);
    QTest::keyClicks(box, "marble");
    QTest::keyClick(box, Qt::Key_Tab); // moves on, evaluates nothing
    QCOMPARE(state().RollsAllowed, int16_t(3));
    QCOMPARE(box->text(), QStringLiteral("marble"));

    // Sent straight to the box, which no longer has the focus after Tab. Return is what evaluates
    // the code.
    QTest::keyClick(box, Qt::Key_Return);
    // 999 is how the unlimited mode is kept in the ordinary roll limit, so code that compares
    // rolls with the limit needs no special case for it.
    QCOMPARE(state().RollsAllowed, int16_t(999));
    QCOMPARE(status->caption(), QStringLiteral("Unlocked mode - Unlimited rolls per turn - Score NOT saved"));
    QCOMPARE(status->palette().color(QPalette::WindowText), vb(0x0000FF));
    QCOMPARE(numeral(0)->palette().color(QPalette::WindowText), vb(0x0000FF));
    QCOMPARE(get<BoardLabel>("lblRollNum")->caption(), QStringLiteral("Unlocked"));
    QVERIFY(!box->isVisible());
    QVERIFY(box->text().isEmpty());

    // Letter case counts: this is the normal entry.
    QTest::mouseClick(get("cmdPW"), Qt::LeftButton);
    QTest::keyClicks(box, "Tulip");
    // Key_Enter is the keypad's key, Key_Return the main one used above; both confirm. "Tulip" is
    // not the code "tulip", so it counts as any other text and brings back three rolls. The game
    // stays unsaved because unlimited rolls were already on in it.
    QTest::keyClick(box, Qt::Key_Enter);
    QCOMPARE(state().RollsAllowed, int16_t(3));
    QCOMPARE(status->caption(), QStringLiteral("Normal mode (after Unlimited) - 3 Rolls per turn - Score NOT saved"));
    QCOMPARE(status->palette().color(QPalette::WindowText), vb(0x008000));
    QCOMPARE(numeral(0)->palette().color(QPalette::WindowText), vb(0xC00000));
}

void TestNumbersBoard::codeBoxIsBounded()
{
    // A code is compared as a digest, so nothing longer than 255 characters
    // is ever right: the box takes no more, and a paste beyond is cut.
    openBoard();
    auto* box = get<QLineEdit>("txtPswd");
    QTest::mouseClick(get("cmdPW"), Qt::LeftButton);
    QTest::keyClicks(box, "ab");
    QGuiApplication::clipboard()->setText(QString(1000, QLatin1Char('x')));
    QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
    // Two typed characters leave room for 253 of the 1000 pasted ones, 255 in all. The paste is
    // shortened, not refused.
    QCOMPARE(box->text(), QStringLiteral("ab") + QString(253, QLatin1Char('x')));
    QTest::keyClick(box, Qt::Key_Return);
    QCOMPARE(state().RollsAllowed, int16_t(3));
    QVERIFY(box->text().isEmpty());
}

void TestNumbersBoard::restartMidGameAfterAccessCode()
{
    // Three threes and two twos are a full house, so the card already has a score for the restart
    // to clear.
    auto& board = openBoard({3, 3, 3, 2, 2});
    pressBox(FullHouseBox); // 25 on the card
    QTest::mouseClick(get("cmdPW"), Qt::LeftButton);
    QTest::keyClicks(get("txtPswd"), "tulip");
    QTest::keyClick(get("txtPswd"), Qt::Key_Return);
    QCOMPARE(m_env->mod.RollMode, std::string("5rolls"));
    QTest::mouseClick(hold(1), Qt::LeftButton);
    // The board reads the environment's clock, and tick() stands for the timer's call, so five
    // minutes pass without waiting for them.
    m_env->now += 5min;
    board.tick();
    QCOMPARE(get<BoardLabel>("lblTime")->caption(), QStringLiteral("05:00"));

    m_env->random.queueRoll({6, 5, 4, 3, 1}, noneHeld);
    // Here the watcher is meant to stay unused: it would catch a confirmation box if the restart
    // ever opened one.
    const auto seen = answerNextBox(QMessageBox::Ok);
    QTest::keyClick(&board, Qt::Key_S, Qt::AltModifier); // Re&start
    // Alt+S clicks later, so the recorded sound call serves as the signal that the restart has
    // run. The checks that follow need no retries of their own.
    QTRY_VERIFY(!m_env->sound.calls.empty());

    QVERIFY(!seen->seen); // never asks
    QCOMPARE(m_env->sound.calls, std::vector<std::string>{"close"});
    auto* status = get<BoardLabel>("lblMsg");
    QCOMPARE(status->caption(), QStringLiteral("Normal mode - 3 Rolls per turn - Score saved"));
    QCOMPARE(status->palette().color(QPalette::WindowText), vb(0x008000));
    QCOMPARE(state().RollsAllowed, int16_t(3));
    QCOMPARE(m_env->mod.RollMode, std::string("3rolls"));
    QCOMPARE(get<BoardLabel>("lblFullHouse")->caption(), QString());
    QCOMPARE(get<BoardLabel>("lblTotalScore")->caption(), QString());
    QVERIFY(get("cmdFullHouse")->isEnabled());
    QCOMPARE(get<BoardLabel>("lblpartone")->caption(), QStringLiteral("Part I Total ="));
    QVERIFY(!state().HoldFlag[1]);
    QCOMPARE(numeral(1)->palette().color(QPalette::Window), vb(0xFFFFFF));
    QCOMPARE(numeral(1)->palette().color(QPalette::WindowText), vb(0xC00000));
    QCOMPARE(numeral(0)->caption(), QStringLiteral("6"));
    QCOMPARE(get<BoardLabel>("lblRollNum")->caption(), QStringLiteral("Roll #1"));
    QCOMPARE(get<BoardLabel>("lblTime")->caption(), QStringLiteral("00:00"));
    // The clock starts from the moment of the restart; with the old start time the next tick would
    // show the five minutes again.
    QVERIFY(m_env->mod.StartTime == m_env->now);
    QVERIFY(get<QTimer>("Timer1")->isActive());
}

void TestNumbersBoard::gameOverThenRestart()
{
    auto& board = openBoard({1, 2, 3, 4, 6});
    int gameOvers = 0;
    // Replaces the handler that runs at the end of a game and must be in place before the last box
    // is closed. It sets StatusText to a text found nowhere else, so seeing that text in lblMsg
    // shows that the board displays what the handler left there.
    board.game().setGameOverHandler([&](const GameResult&) {
        ++gameOvers;
        m_env->mod.StatusText = "Game rated";
    });
    QTest::mouseClick(get("cmdPW"), Qt::LeftButton); // left open: the end must not care
    playWholeGame();

    // Exactly one call: the end of the game must not be reported again by later events, or a
    // result could be recorded twice.
    QCOMPARE(gameOvers, 1);
    QCOMPARE(get<BoardLabel>("lblRollNum")->caption(), QStringLiteral("Game\n\rOver"));
    QCOMPARE(get<BoardLabel>("lblRollNum")->text(), QStringLiteral("Game\nOver"));
    QCOMPARE(get<BoardLabel>("lblMsg")->caption(), QStringLiteral("Game rated"));
    QVERIFY(!get<QTimer>("Timer1")->isActive());
    // Only the display goes back to 0. The values in the state are untouched, so DieVal[4] still
    // has the 6 of the last roll, 1 2 3 4 6.
    for (int i = 0; i < 5; ++i) {
        QCOMPARE(numeral(i)->caption(), QStringLiteral("0"));
        QVERIFY(!hold(i)->isEnabled());
    }
    // Restart and Exit are left out: they are the two ways on from a finished game and must stay
    // enabled.
    for (const char* name : {"cmdRoll", "cmdResetHold", "cmdPW"})
        QVERIFY2(!get(QLatin1String(name))->isEnabled(), name);
    for (const char* name : BoxButtons)
        QVERIFY2(!get(QLatin1String(name))->isEnabled(), name);
    for (int b = 0; b < BoxCount; ++b)
        QVERIFY(!get(arrayName("lblTempScore", b))->isVisible());
    QVERIFY(!get("chkWarning")->isVisible());
    QVERIFY(!get("chkSound")->isVisible());
    QVERIFY(get("cmdRestart")->isEnabled());
    QVERIFY(get("cmdExit")->isEnabled());

    // The dice values stay; a numeral click does nothing now.
    QCOMPARE(state().DieVal[4], int16_t(6));
    QTest::mouseClick(numeral(0), Qt::LeftButton);
    QVERIFY(!state().HoldFlag[0]);

    m_env->random.queueRoll({2, 2, 4, 4, 4}, noneHeld);
    QTest::mouseClick(get("cmdRestart"), Qt::LeftButton);
    QVERIFY(get<QTimer>("Timer1")->isActive());
    QVERIFY(get("cmdRoll")->isEnabled());
    QVERIFY(get("cmdPW")->isEnabled());
    QVERIFY(hold(0)->isEnabled());
    QVERIFY(get("chkWarning")->isVisible());
    QVERIFY(get("chkSound")->isVisible());
    QCOMPARE(numeral(4)->caption(), QStringLiteral("4"));
    QVERIFY(get("lblTempScore(8)")->isVisible()); // full house on offer
    // The extra box does not come back with the others on a restart; a new game starts with it
    // closed.
    QVERIFY(!get("cmdKwintopBonus")->isEnabled());
}

void TestNumbersBoard::clock()
{
    auto& board = openBoard();
    auto* timer = get<QTimer>("Timer1");
    QVERIFY(timer->isActive());
    QCOMPARE(timer->interval(), 1000);
    QCOMPARE(get<BoardLabel>("lblTime")->caption(), QStringLiteral("00:00"));

    // Pins the start to the test's own clock, so the elapsed time is exactly what is added below.
    m_env->mod.StartTime = m_env->now;
    // One hour, 7 minutes and 42 seconds show as "07:42": the hour is dropped. After nine more
    // hours the label reads ":07:42". Both fit h:mm:ss without its first two characters, which
    // leaves the colon once the hours have two digits. The label is meant to be compared with
    // exactly this text.
    m_env->now += 1h + 7min + 42s;
    board.tick();
    QCOMPARE(get<BoardLabel>("lblTime")->caption(), QStringLiteral("07:42"));
    m_env->now += 9h;
    board.tick();
    QCOMPARE(get<BoardLabel>("lblTime")->caption(), QStringLiteral(":07:42"));
}

void TestNumbersBoard::highScoreClicks_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("button");
    QTest::addColumn<int>("opens");
    QTest::newRow("frame") << "Frame1" << int(Qt::LeftButton) << 1;
    QTest::newRow("caption") << "lblTotal" << int(Qt::LeftButton) << 1;
    QTest::newRow("total") << "lblTotalScore" << int(Qt::LeftButton) << 1;
    QTest::newRow("total, right button") << "lblTotalScore" << int(Qt::RightButton) << 0;
}

void TestNumbersBoard::highScoreClicks()
{
    QFETCH(QString, name);
    QFETCH(int, button);
    QFETCH(int, opens);

    auto& board = openBoard();
    int opened = 0;
    // Counting calls instead of setting a flag would also catch a click that opened the list
    // twice, say through both a label and the frame around it.
    board.setHighScoresHandler([&] { ++opened; });
    // The frame's own area: its corner, clear of the labels inside.
    const QPoint where = name == QLatin1String("Frame1") ? QPoint(5, 5) : get(name)->rect().center();
    QTest::mouseClick(get(name), Qt::MouseButton(button), {}, where);
    QCOMPARE(opened, opens);
}

// ---- Settings -------------------------------------------------------------------

void TestNumbersBoard::settingsAtLoad_data()
{
    QTest::addColumn<QString>("warning"); // null: not in the store
    QTest::addColumn<QString>("sound");
    QTest::addColumn<int>("warningState");
    QTest::addColumn<int>("soundState");
    // A setting missing from the store counts as ticked. Stored numbers are not Qt's own check
    // states: "1" is ticked and "2" greyed, whereas Qt::Checked is 2 and Qt::PartiallyChecked is
    // 1, so they cannot simply be cast.
    QTest::newRow("empty store") << QString() << QString() << int(Qt::Checked) << int(Qt::Checked);
    QTest::newRow("0 and 1") << "0" << "1" << int(Qt::Unchecked) << int(Qt::Checked);
    QTest::newRow("greyed") << "2" << "0" << int(Qt::PartiallyChecked) << int(Qt::Unchecked);
}

void TestNumbersBoard::settingsAtLoad()
{
    QFETCH(QString, warning);
    QFETCH(QString, sound);
    QFETCH(int, warningState);
    QFETCH(int, soundState);

    // Stored before openBoard(), because the board reads the store as it loads. A null value is
    // not written at all, which is how the empty store is tested.
    if (!warning.isNull())
        BoardEnvironment::store("Config/Warning", warning);
    if (!sound.isNull())
        BoardEnvironment::store("Config/Sound", sound);
    openBoard();
    QCOMPARE(int(get<QCheckBox>("chkWarning")->checkState()), warningState);
    QCOMPARE(int(get<QCheckBox>("chkSound")->checkState()), soundState);
    // The die colour falls back to W when the store has none.
    QCOMPARE(m_env->mod.DieColor, std::string("W"));
    // The numbers board does not write the settings file when it loads.
    QVERIFY(m_env->configFile().isEmpty());
    // Only a tick counts as "warn": a greyed box commits a zero silently.
    QCOMPARE(m_board->warningTicked(), warningState == Qt::Checked);
}

void TestNumbersBoard::settingsBoxRelease()
{
    BoardEnvironment::store("Config/Sound", QStringLiteral("2"));
    openBoard();
    auto* sound = get<QCheckBox>("chkSound");
    QCOMPARE(sound->checkState(), Qt::PartiallyChecked);

    QTest::mouseClick(sound, Qt::LeftButton); // a click never greys the box
    QCOMPARE(sound->checkState(), Qt::Checked);
    QCOMPARE(m_env->mod.SoundOn, int16_t(1));
    // The line holds the die colour, the warning and the sound, in that order. The warning click
    // below changes only the middle number, giving "W",0,1.
    QCOMPARE(m_env->configFile(), QByteArray("\"W\",1,1\r\n"));
    QCOMPARE(QApplication::focusWidget(), get("cmdRoll"));

    QTest::mouseClick(get("chkWarning"), Qt::LeftButton);
    QCOMPARE(m_env->mod.WarnOnZero, int16_t(0));
    QCOMPARE(m_env->configFile(), QByteArray("\"W\",0,1\r\n"));

    // Any button's release saves, though only the left one toggles. With
    // the rolls used up, the focus stays on the box the player clicked.
    for (int i = 0; i < 2; ++i) {
        m_env->random.queueRoll({2, 3, 4, 5, 5}, noneHeld);
        QTest::mousePress(get("cmdRoll"), Qt::LeftButton);
    }
    // The content would be the same before and after the right click, so the file is removed
    // first; finding it again proves that the release wrote it.
    m_env->removeConfigFile();
    QTest::mouseClick(sound, Qt::RightButton);
    QCOMPARE(sound->checkState(), Qt::Checked);
    QCOMPARE(m_env->configFile(), QByteArray("\"W\",0,1\r\n"));
    QCOMPARE(QApplication::focusWidget(), sound);
}

// Space toggles the box without a mouse release, and the release is what saves. Until the board
// closes, the box and WarnOnZero therefore disagree.
void TestNumbersBoard::settingsBoxFromKeyboard()
{
    openBoard();
    auto* warning = get<QCheckBox>("chkWarning");
    warning->setFocus();
    QTest::keyClick(warning, Qt::Key_Space);
    QCOMPARE(warning->checkState(), Qt::Unchecked); // the box changes ...
    QCOMPARE(m_env->mod.WarnOnZero, int16_t(1));    // ... and nothing else
    QVERIFY(m_env->configFile().isEmpty());

    m_board->close(); // but the store gets the box's state on unload
    QCOMPARE(BoardEnvironment::stored("Config/Warning"), QStringLiteral("0"));
}

void TestNumbersBoard::unloadWritesTheBoxes()
{
    // A value the board does not set itself, so getting it back shows that unloading writes the
    // colour as it was read and not the default W.
    BoardEnvironment::store("Config/DieColor", QStringLiteral("Q"));
    openBoard();
    // Changed without a click, so nothing was saved on a release. The 0 found afterwards can only
    // come from reading the box while closing; the untouched warning is written as 1 although it
    // was never stored.
    get<QCheckBox>("chkSound")->setCheckState(Qt::Unchecked);
    QVERIFY(m_board->close());
    QCOMPARE(BoardEnvironment::stored("Config/DieColor"), QStringLiteral("Q"));
    QCOMPARE(BoardEnvironment::stored("Config/Warning"), QStringLiteral("1"));
    QCOMPARE(BoardEnvironment::stored("Config/Sound"), QStringLiteral("0"));
}

// The tests work on real widgets, so they need the full QApplication this macro creates.
QTEST_MAIN(TestNumbersBoard)
#include "tst_numbersboard.moc"
