/*
 * Checks the dice board, which shows its dice as pictures in one of three colours: its layout, the
 * choice and storage of the colour, holding dice by pressing the pictures, and the end and restart
 * of a game. A test opens the board with scripted opening dice, drives it with simulated mouse and
 * key events, and then reads the widgets, the game state and the stored settings. Settings have to
 * be stored before the board is opened, and dice queued before the click that rolls them. The
 * board is opened on m_env and must be gone before it.
 */
#include "BoardEnvironment.h"
#include "BoardLabel.h"
#include "frmDice.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QtTest>

using namespace kwintop;

namespace {

// All false: the hold flags handed to queueRoll() when no die is held.
const std::array<bool, 5> noneHeld{};
const char* const Faces[] = {"One", "Two", "Three", "Four", "Five", "Six"};

// Builds the name of a die's picture from the colour letter and the face: "B" and 5 give imgBFive.
// The face must be from 1 to 6, as it indexes the table less one.
QString pictureName(const char* set, int face)
{
    return QStringLiteral("img%1%2").arg(QLatin1String(set), QLatin1String(Faces[face - 1]));
}

} // namespace

// Each row gets a fresh environment from init(), but opens the board itself, since some tests must
// first put settings in the store.
class TestDiceBoard : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void controls_data();
    void controls();
    void picturesAtTheirOwnSize();
    void loadSelectsStoredColour_data();
    void loadSelectsStoredColour();
    void colourChangeMidTurn_data();
    void colourChangeMidTurn();
    void colourReleaseFocus();
    void picturePress_data();
    void picturePress();
    void picturePressWhileChoosing();
    void gameOverThenRestart();
    void unloadWritesTheColour();
    void unknownColourStaysAsStored_data();
    void unknownColourStaysAsStored();

private:
    frmDice& openBoard(std::initializer_list<int> firstDice = {1, 2, 3, 4, 6});
    // Looks a control up by object name in the open board, so openBoard() must have been called.
    // Array controls carry their index in the name, as in imgVal(3).
    template<typename T = QWidget>
    T* get(const QString& name) { return control<T>(m_board.get(), name); }
    // The picture's name is read from a property on the label, so tests compare names instead of
    // pixels.
    QString picture(int die) { return get(arrayName("imgVal", die))->property("picture").toString(); }
    // A reference to the live state: each call sees what the latest click or roll has done.
    GameState& state() { return m_board->game().state(); }

    std::unique_ptr<BoardEnvironment> m_env;
    std::unique_ptr<frmDice> m_board;
};

void TestDiceBoard::init()
{
    m_env = std::make_unique<BoardEnvironment>();
}

void TestDiceBoard::cleanup()
{
    // The board goes first because it was opened on the environment.
    m_board.reset();
    m_env.reset();
}

frmDice& TestDiceBoard::openBoard(std::initializer_list<int> firstDice)
{
    // Replaces any board opened earlier in the test. The reference returned holds until the next
    // call or cleanup().
    m_board = kwintop::openBoard<frmDice>(*m_env, firstDice);
    return *m_board;
}

// The controls that only this board has, and those that stand elsewhere or
// read differently than on the numbers board.
void TestDiceBoard::controls_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("place"); // in the parent, in pixels
    QTest::addColumn<bool>("autoSize");
    QTest::addColumn<bool>("visible");
    QTest::addColumn<QString>("caption"); // null: not checked
    QTest::addColumn<QString>("tooltip");

    // The control's name serves twice, as the row's title and as the name controls() looks up.
    auto row = [](const QString& name, QRect place, bool autoSize, bool visible, const QString& caption,
                  const char* tooltip) {
        QTest::newRow(qPrintable(name)) << name << place << autoSize << visible << caption
                                        << QString::fromLatin1(tooltip);
    };
    const int imageLefts[] = {285, 1177, 2062, 2947, 3832};
    const int frameLefts[] = {160, 1050, 1935, 2820, 3705};
    const int holdLefts[] = {250, 1142, 2027, 2912, 3797};
    const int valueLefts[] = {4560, 4935, 5310, 5685, 6060};
    for (int i = 0; i < 5; ++i) {
        // The first die has measurements of its own: its picture starts at 340 twips where the
        // others start at 345, and its frame is 880 by 850 where theirs are 885 by 855.
        row(arrayName("imgVal", i), twips(imageLefts[i], i ? 345 : 340, 630, 630), false, true, QString(), "");
        // Hidden at the start, as no die is held yet.
        row(arrayName("lblHold", i), i ? twips(frameLefts[i], 225, 885, 855) : twips(160, 230, 880, 850), false,
            false, "", "");
        // The number counts from 1, so index 0 reads "&1 Hold"; the ampersand makes that digit the
        // shortcut key.
        row(arrayName("cmdHold", i), twips(holdLefts[i], 1200, 700, 300), false, true,
            QStringLiteral("&%1 Hold").arg(i + 1), " Click to toggle hold ");
        row(arrayName("lblValue", i), twips(valueLefts[i], 2220, 375, 195), false, false, QString(), "");
    }
    row("cmdRoll", twips(4800, 240, 1200, 1100), false, true, "&Roll", " Roll Numbers ");
    // A size of 0, 0 goes with autoSize: controls() then takes the corner alone from the table and
    // the size from the label's own hint.
    row("lblRollNum", twips(4785, 1560, 0, 0), true, true, "Roll #1", "");
    row("cmdResetHold", twips(2027, 1800, 700, 360), false, true, "Rst &Hld", " Deselect Held ");
    row("chkWarning", twips(3150, 1800, 1095, 195), false, true, "Warnings", " Warn if value = 0 ");
    row("chkSound", twips(3150, 2040, 1095, 195), false, true, "Sounds", " Play sounds ");
    row("lblDiceColor", twips(250, 1733, 0, 0), true, true, "Dice Color", "");
    row("optRed", twips(240, 2000, 500, 285), false, true, "R", "");
    row("optWhite", twips(770, 2000, 500, 285), false, true, "W", "");
    row("optBlue", twips(1320, 2000, 500, 285), false, true, "B", "");

    // The scorecard and the bottom row stand 120 twips lower.
    row("cmdOnes", twips(240, 2760, 1000, 320), false, true, "Ones", " Sum of all Ones ");
    row("lblOnes", twips(1290, 2740, 495, 360), false, true, "", "");
    // Which previews show follows from the opening dice 1, 2, 3, 4, 6. The run 1 to 4 makes a
    // small straight, so index 9 shows; there is no run of five, so index 10 is hidden; Chance,
    // index 12, shows with a sum of 16.
    row("lblTempScore(0)", twips(1800, 2823, 0, 0), true, true, QString(), "");
    row("cmd3ofKind", twips(2520, 2760, 1000, 320), false, true, "3 of Kind", " Sum of all Dice ");
    row("cmd4ofKind", twips(2520, 3240, 1000, 320), false, true, "4 of Kind", " Sum of all Dice ");
    row("cmdLgeStraight", twips(2520, 4680, 1000, 320), false, true, "Lge Straight", " 40 Points ");
    row("lblTempScore(9)", twips(4080, 4260, 0, 0), true, true, QString(), "");
    row("lblTempScore(10)", twips(4080, 4740, 0, 0), true, false, QString(), "");
    row("cmdChance", twips(4560, 3240, 1000, 320), false, true, "Chance", " Sum of all Dice ");
    row("lblTempScore(11)", twips(6100, 2823, 0, 0), true, false, QString(), "");
    row("lblTempScore(12)", twips(6100, 3303, 0, 0), true, true, QString(), "");
    row("lblTempScore(13)", twips(6100, 3783, 0, 0), true, false, QString(), "");
    row("cmdKwintopBonus", twips(4560, 3720, 1000, 320), false, true, "Xtra Kwin", " 100 Points for each ");
    row("lblXtra", twips(5610, 3700, 495, 360), false, true, "", "");
    row("Label3", twips(2520, 5160, 0, 0), true, true, "Bonus", " 35 Points if Pt I total = 63 or more ");
    row("lblBonus", twips(3570, 5160, 495, 360), false, true, "", "");
    row("Frame1", twips(4600, 4200, 1455, 1335), false, true, QString(), " Click to see High Scores ");
    row("lblTotalScore", twips(280, 720, 900, 420), false, true, "", " Click to see High Scores ");
    row("lblpartone", twips(240, 6060, 1365, 360), false, true, " Part I Total =", " Used to determine bonus ");
    row("lblPtone", twips(1680, 6060, 375, 360), false, true, "0", "");
    row("txtPswd", twips(2280, 6030, 1000, 420), false, false, "", " Enter Pswd then hit TAB ");
    row("cmdPW", twips(3340, 6000, 420, 495), false, true, "&PW", " Password to unlock Unlimited Rolls ");
    row("cmdRestart", twips(3870, 6000, 1000, 495), false, true, "Re&start", " Start Over ");
    row("cmdExit", twips(5000, 6000, 1000, 495), false, true, "&Exit", " Exit Game ");
    row("lblTime", twips(360, 6405, 0, 0), true, true, "00:00", "");
    row("pbxStatus", twips(255, 6720, 6000, 375), false, true, QString(), "");
    row("lblMsg", twips(200, 40, 5600, 225), false, true, "Normal mode - 3 Rolls per turn - Score saved", "");
}

void TestDiceBoard::controls()
{
    QFETCH(QString, name);
    QFETCH(QRect, place);
    QFETCH(bool, autoSize);
    QFETCH(bool, visible);
    QFETCH(QString, caption);
    QFETCH(QString, tooltip);

    openBoard({1, 2, 3, 4, 6}); // previews: Ones to Fours, Sml Straight, Chance
    const QWidget* w = get(name);
    QRect shown = w->geometry();
    // A control inside the status box is measured from the box's contents, so the width of the
    // box's frame is taken off first.
    if (w->parentWidget()->objectName() == QLatin1String("pbxStatus"))
        shown.translate(-w->parentWidget()->contentsRect().topLeft());
    if (autoSize) {
        QCOMPARE(shown.topLeft(), place.topLeft());
        QCOMPARE(shown.size(), w->sizeHint());
    } else {
        QCOMPARE(shown, place);
    }
    QCOMPARE(w->isVisible(), visible);
    // A null caption skips the check, while an empty one demands an empty text. The cast to
    // QAbstractButton covers push buttons, check boxes and radio buttons together.
    if (!caption.isNull()) {
        if (auto* l = qobject_cast<const BoardLabel*>(w))
            QCOMPARE(l->caption(), caption);
        else if (auto* b = qobject_cast<const QAbstractButton*>(w))
            QCOMPARE(b->text(), caption);
        else if (auto* e = qobject_cast<const QLineEdit*>(w))
            QCOMPARE(e->text(), caption);
    }
    QCOMPARE(w->toolTip(), tooltip);
}

void TestDiceBoard::picturesAtTheirOwnSize()
{
    openBoard();
    for (int i = 0; i < 5; ++i) {
        auto* image = get<QLabel>(arrayName("imgVal", i));
        const QPixmap shown = image->pixmap();
        QVERIFY(!shown.isNull());
        // Measured in device-independent pixels, so the expected 40 by 40 holds on a scaled
        // display as well.
        QCOMPARE(shown.deviceIndependentSize().toSize(), QSize(40, 40));
        QVERIFY(!image->hasScaledContents());
        // Behind the picture, and larger all round: a frame when visible.
        auto* frame = get(arrayName("lblHold", i));
        QVERIFY(frame->geometry().contains(image->geometry()));
        // Qt paints sibling widgets in the order of the children list, so the lower index puts the
        // frame behind the picture.
        QVERIFY(m_board->children().indexOf(frame) < m_board->children().indexOf(image));
    }
    for (const char* name : {"imgOver", "imgWBlank", "imgRSix", "imgBOne"})
        QVERIFY2(!m_board->picture(QLatin1String(name)).isNull(), name);
}

void TestDiceBoard::loadSelectsStoredColour_data()
{
    QTest::addColumn<QString>("stored"); // null: nothing in the store
    QTest::addColumn<QString>("selected"); // empty: no option
    QTest::addColumn<QStringList>("pictures");
    QTest::addColumn<QByteArray>("configFile");

    // With nothing stored the board settles on white. Loading writes the file too: the first field
    // is the colour, and the second follows the warning box, as colourChangeMidTurn() shows when
    // it clears that box.
    QTest::newRow("empty store") << QString() << "optWhite"
                                 << QStringList{"imgWSix", "imgWSix", "imgWSix", "imgWTwo", "imgWTwo"}
                                 << QByteArray("\"W\",1,1\r\n");
    QTest::newRow("red") << "R" << "optRed"
                         << QStringList{"imgRSix", "imgRSix", "imgRSix", "imgRTwo", "imgRTwo"}
                         << QByteArray("\"R\",1,1\r\n");
    QTest::newRow("blue") << "B" << "optBlue"
                          << QStringList{"imgBSix", "imgBSix", "imgBSix", "imgBTwo", "imgBTwo"}
                          << QByteArray("\"B\",1,1\r\n");
    // An unknown colour selects nothing and writes nothing, and the dice
    // show in white.
    QTest::newRow("unknown") << "G" << ""
                             << QStringList{"imgWSix", "imgWSix", "imgWSix", "imgWTwo", "imgWTwo"}
                             << QByteArray();
    // The stored letter is matched with regard to case, so "r" counts as unknown.
    QTest::newRow("lower case") << "r" << ""
                                << QStringList{"imgWSix", "imgWSix", "imgWSix", "imgWTwo", "imgWTwo"}
                                << QByteArray();
}

void TestDiceBoard::loadSelectsStoredColour()
{
    QFETCH(QString, stored);
    QFETCH(QString, selected);
    QFETCH(QStringList, pictures);
    QFETCH(QByteArray, configFile);

    // Must come before the board opens, because the colour is read on load. The first row leaves
    // the store empty.
    if (!stored.isNull())
        BoardEnvironment::store("Config/DieColor", stored);
    openBoard({6, 6, 6, 2, 2});

    // With an empty name in selected no option matches, so the loop then demands that all three
    // are unchecked.
    for (const char* name : {"optRed", "optWhite", "optBlue"})
        QCOMPARE(get<QRadioButton>(QLatin1String(name))->isChecked(), selected == QLatin1String(name));
    for (int i = 0; i < 5; ++i)
        QCOMPARE(picture(i), pictures[i]);
    QCOMPARE(m_env->configFile(), configFile);
    // The hidden numerals hold the true dice, and the scoring uses them.
    QCOMPARE(get<BoardLabel>("lblValue(0)")->caption(), QStringLiteral("6"));
    // Three sixes and two twos make a full house, worth 25 points at index 8, whatever colour the
    // pictures have.
    QCOMPARE(get<BoardLabel>("lblTempScore(8)")->caption(), QStringLiteral("25"));
    QVERIFY(get("lblTempScore(8)")->isVisible());
}

void TestDiceBoard::colourChangeMidTurn_data()
{
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("set");
    QTest::newRow("red") << "optRed" << "R";
    QTest::newRow("blue") << "optBlue" << "B";
}

void TestDiceBoard::colourChangeMidTurn()
{
    QFETCH(QString, option);
    QFETCH(QString, set);

    openBoard({1, 2, 3, 4, 6});
    QTest::mouseClick(get("cmdHold(1)"), Qt::LeftButton);
    // Die 1 is held at 2, so its entry in the queued roll is just a filler 0. The dice after the
    // roll are 5, 2, 5, 3, 6.
    m_env->random.queueRoll({5, 0, 5, 3, 6}, state().HoldFlag);
    // A press alone is enough to roll; no release is sent.
    QTest::mousePress(get("cmdRoll"), Qt::LeftButton);
    // Keyboard changes the warning box only; the colour click copies it.
    get("chkWarning")->setFocus();
    QTest::keyClick(get("chkWarning"), Qt::Key_Space);
    // With the file gone, whatever is read from it further down was written by the colour click.
    m_env->removeConfigFile();

    QTest::mouseClick(get(option), Qt::LeftButton);

    const int expected[] = {5, 2, 5, 3, 6};
    for (int i = 0; i < 5; ++i) {
        // Changing the colour swaps the pictures and leaves the values, the hold and the roll
        // count as they were.
        QCOMPARE(state().DieVal[i], int16_t(expected[i]));
        QCOMPARE(picture(i), pictureName(qPrintable(set), expected[i]));
    }
    QVERIFY(state().HoldFlag[1]);
    QVERIFY(get("lblHold(1)")->isVisible());
    // The opening dice count as roll 1 and the press above as roll 2.
    QCOMPARE(state().RollNum, int16_t(2));
    QCOMPARE(m_env->mod.DieColor, set.toStdString());
    // The middle field is 0 because the space key cleared the warning box before the click.
    QCOMPARE(m_env->configFile(), QByteArray("\"") + set.toLatin1() + "\",0,1\r\n");
    QCOMPARE(QApplication::focusWidget(), get("cmdRoll"));

    // Every later roll draws in the new colour.
    m_env->random.queueRoll({4, 0, 4, 4, 4}, state().HoldFlag);
    QTest::mousePress(get("cmdRoll"), Qt::LeftButton);
    QCOMPARE(picture(0), pictureName(qPrintable(set), 4));
    // Still held, so die 1 keeps its 2 and shows it in the new colour.
    QCOMPARE(picture(1), pictureName(qPrintable(set), 2));
}

void TestDiceBoard::colourReleaseFocus()
{
    openBoard();
    // The opening roll and these two use up the three rolls of a turn, which disables the Roll
    // button.
    for (int i = 0; i < 2; ++i) {
        m_env->random.queueRoll({2, 3, 4, 5, 5}, noneHeld);
        QTest::mousePress(get("cmdRoll"), Qt::LeftButton);
    }
    QVERIFY(!get("cmdRoll")->isEnabled());
    QTest::mouseClick(get("optBlue"), Qt::LeftButton);
    QCOMPARE(picture(4), QStringLiteral("imgBFive"));
    // colourChangeMidTurn() sees the focus go to the Roll button after a colour click; with that
    // button disabled it must not.
    QVERIFY(QApplication::focusWidget() != get("cmdRoll"));
}

void TestDiceBoard::picturePress_data()
{
    QTest::addColumn<int>("button");
    QTest::newRow("left") << int(Qt::LeftButton);
    QTest::newRow("right") << int(Qt::RightButton);
    QTest::newRow("middle") << int(Qt::MiddleButton);
}

void TestDiceBoard::picturePress()
{
    QFETCH(int, button);

    openBoard();
    auto* image = get(QStringLiteral("imgVal(3)"));
    QTest::mousePress(image, Qt::MouseButton(button));
    QVERIFY(state().HoldFlag[3]); // on the press, before any release
    QVERIFY(get("lblHold(3)")->isVisible());
    // The release must not toggle the hold a second time.
    QTest::mouseRelease(image, Qt::MouseButton(button));
    QVERIFY(state().HoldFlag[3]);

    // A full click holds one press, so it toggles once and lets the die go.
    QTest::mouseClick(image, Qt::MouseButton(button));
    QVERIFY(!state().HoldFlag[3]);
    QVERIFY(!get("lblHold(3)")->isVisible());
}

void TestDiceBoard::picturePressWhileChoosing()
{
    openBoard();
    for (int i = 0; i < 2; ++i) {
        m_env->random.queueRoll({2, 3, 4, 5, 5}, noneHeld);
        QTest::mousePress(get("cmdRoll"), Qt::LeftButton);
    }
    // The rolls are used up and a box must be chosen, so a press on a picture no longer holds the
    // die.
    QVERIFY(state().ChooseFlag);
    QTest::mousePress(get("imgVal(0)"), Qt::RightButton);
    QVERIFY(!state().HoldFlag[0]);
    QVERIFY(!get("lblHold(0)")->isVisible());
}

void TestDiceBoard::gameOverThenRestart()
{
    BoardEnvironment::store("Config/DieColor", QStringLiteral("B"));
    // Warnings are off because several boxes score zero with these dice, Fives for one. The
    // question that would then come up is modal and would block the test.
    BoardEnvironment::store("Config/Warning", QStringLiteral("0"));
    openBoard({1, 2, 3, 4, 6});
    const char* const boxes[] = {"cmdOnes", "cmdTwos", "cmdThrees", "cmdFours", "cmdFives", "cmdSixes",
                                 "cmd3ofKind", "cmd4ofKind", "cmdFullHouse", "cmdSmlStraight",
                                 "cmdLgeStraight", "cmdKwintop", "cmdChance"};
    // Choosing a box starts the next turn with a roll, so the dice are queued before each click.
    // The opening dice serve the first box and twelve queued rolls the others; the thirteenth
    // click ends the game and needs none.
    for (const char* box : boxes) {
        if (box != boxes[12])
            m_env->random.queueRoll({1, 2, 3, 4, 6}, noneHeld);
        QTest::mouseClick(get(QLatin1String(box)), Qt::LeftButton);
    }

    QVERIFY(state().GameOverFlag);
    for (int i = 0; i < 5; ++i) {
        QCOMPARE(picture(i), QStringLiteral("imgOver"));
        QCOMPARE(get<BoardLabel>(arrayName("lblValue", i))->caption(), QString());
    }
    for (const char* name : {"optRed", "optWhite", "optBlue", "lblDiceColor", "chkWarning", "chkSound"})
        QVERIFY2(!get(QLatin1String(name))->isVisible(), name);
    QVERIFY(!get<QTimer>("Timer1")->isActive());
    QCOMPARE(get<BoardLabel>("lblRollNum")->caption(), QStringLiteral("Game\n\rOver"));
    // Once the game is over, pressing a picture must hold nothing.
    QTest::mousePress(get("imgVal(2)"), Qt::LeftButton);
    QVERIFY(!state().HoldFlag[2]);

    // Removed so that the check for an empty file below shows whether the restart wrote it. The
    // roll is queued first because restarting rolls at once.
    m_env->removeConfigFile();
    m_env->random.queueRoll({3, 3, 5, 5, 5}, noneHeld);
    QTest::mouseClick(get("cmdRestart"), Qt::LeftButton);
    for (const char* name : {"optRed", "optWhite", "optBlue", "lblDiceColor", "chkWarning", "chkSound"})
        QVERIFY2(get(QLatin1String(name))->isVisible(), name);
    QVERIFY(get<QRadioButton>("optBlue")->isChecked());
    // The player's blue survives the restart, so the new dice 3, 3, 5, 5, 5 appear in it.
    const QStringList expected{"imgBThree", "imgBThree", "imgBFive", "imgBFive", "imgBFive"};
    for (int i = 0; i < 5; ++i)
        QCOMPARE(picture(i), expected[i]);
    QCOMPARE(get<BoardLabel>("lblValue(2)")->caption(), QStringLiteral("5"));
    QVERIFY(m_env->configFile().isEmpty()); // the option was still selected: no click
    // Compares the whole record: one "close" and no other sound call from the opening to the
    // restart.
    QCOMPARE(m_env->sound.calls, std::vector<std::string>{"close"});
}

void TestDiceBoard::unloadWritesTheColour()
{
    openBoard();
    QTest::mouseClick(get("optRed"), Qt::LeftButton);
    QTest::mouseClick(get("chkSound"), Qt::LeftButton);
    QCOMPARE(BoardEnvironment::stored("Config/DieColor"), QString()); // not before unload
    // Closing the board is what puts the settings in the store. The warning box was never touched
    // and is saved as 1, while the click on the sound box makes that one 0.
    QVERIFY(m_board->close());
    QCOMPARE(BoardEnvironment::stored("Config/DieColor"), QStringLiteral("R"));
    QCOMPARE(BoardEnvironment::stored("Config/Warning"), QStringLiteral("1"));
    QCOMPARE(BoardEnvironment::stored("Config/Sound"), QStringLiteral("0"));
}

void TestDiceBoard::unknownColourStaysAsStored_data()
{
    QTest::addColumn<QByteArray>("line"); // as the player's settings file holds it

    QTest::newRow("unknown letter") << QByteArray("DieColor=X");
    // QSettings reads an unquoted comma in an INI file as a separator, so this value comes back as
    // a list and not as one string.
    QTest::newRow("a list, unquoted") << QByteArray("DieColor=R, B");
    QTest::newRow("bytes that are no text") << QByteArray("DieColor=\x80\xff\x01\x7f");
}

void TestDiceBoard::unknownColourStaysAsStored()
{
    QFETCH(QByteArray, line);
    // The file is written by hand, as saving through QSettings would quote or escape the value and
    // lose the very form under test.
    const QString file = m_env->dir.filePath(QStringLiteral("config/Kwintop/Kwintop.conf"));
    QVERIFY(QDir().mkpath(QFileInfo(file).path()));
    {
        // The inner scope closes the file, and so flushes it, before QSettings or the board reads
        // it.
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[Config]\n" + line + "\nWarning=1\n");
    }
    // Kept as a QVariant so that a list stays a list; turning it into a string could hide a
    // change.
    const QVariant before = QSettings(QStringLiteral("Kwintop"), QStringLiteral("Kwintop")).value("Config/DieColor");

    // The pictures follow the dice, in white, from the first dice on.
    openBoard({6, 6, 6, 2, 2});
    // The opening dice are three sixes and two twos, hence 6 for the first three pictures and 2
    // for the rest.
    for (int i = 0; i < 5; ++i)
        QCOMPARE(picture(i), pictureName("W", i < 3 ? 6 : 2));
    QTest::mousePress(get("cmdRoll"), Qt::LeftButton);
    // No dice were queued for this roll, so the expected faces come from the game state.
    for (int i = 0; i < 5; ++i)
        QCOMPARE(picture(i), pictureName("W", state().DieVal[i]));

    // Unload leaves the stored colour as it was, a change of the sound box
    // notwithstanding.
    QTest::mouseClick(get("chkSound"), Qt::LeftButton);
    QVERIFY(m_board->close());
    QCOMPARE(QSettings(QStringLiteral("Kwintop"), QStringLiteral("Kwintop")).value("Config/DieColor"), before);
    // The sound setting did reach the store, which shows that the unload saved and passed over the
    // colour alone.
    QCOMPARE(BoardEnvironment::stored("Config/Sound"), QStringLiteral("0"));

    // A colour the player picks replaces it.
    openBoard();
    // This second board loads the same unknown colour, so no option is selected and the click on
    // blue is a real change. Its first die is 1 again, which gives imgBOne.
    QTest::mouseClick(get("optBlue"), Qt::LeftButton);
    QCOMPARE(picture(0), pictureName("B", 1));
    QVERIFY(m_board->close());
    QCOMPARE(BoardEnvironment::stored("Config/DieColor"), QStringLiteral("B"));
}

QTEST_MAIN(TestDiceBoard)
#include "tst_diceboard.moc"
