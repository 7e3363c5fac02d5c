/*
 * Opens the two boards with scripted dice and checks the names and descriptions that Qt's
 * accessibility interface gives for the dice. Each test starts with a new BoardEnvironment, opens
 * one board with its five first dice, drives it with mouse events and reads the texts after each
 * step. A roll has to be queued in the environment before the event that uses it, together with
 * the hold flags in force at that moment.
 */
#include "BoardEnvironment.h"
#include "BoardLabel.h"
#include "frmDice.h"
#include "frmNumbers.h"

#include <QAccessible>
#include <QCheckBox>
#include <QPushButton>
#include <QtTest>

using namespace kwintop;

namespace {

// Value-initialised, so all five flags are false.
const std::array<bool, 5> noneHeld{};
// playToTheEnd() clicks these in this order. Its count of queued rolls is one less than the number
// of boxes, so the two change together.
const char* const Boxes[] = {"cmdOnes", "cmdTwos", "cmdThrees", "cmdFours", "cmdFives", "cmdSixes",
                             "cmd3ofKind", "cmd4ofKind", "cmdFullHouse", "cmdSmlStraight",
                             "cmdLgeStraight", "cmdKwintop", "cmdChance"};

// What a screen reader gets from a control, through Qt's accessibility
// interface rather than the widget's own properties.
QString readName(QWidget* w)
{
    // A widget without an interface gives null; the marker text then makes the comparison fail
    // with a readable message instead of a crash.
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(w);
    return iface ? iface->text(QAccessible::Name) : QStringLiteral("<not accessible>");
}

QString readDescription(QWidget* w)
{
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(w);
    return iface ? iface->text(QAccessible::Description) : QStringLiteral("<not accessible>");
}

// Commits a box in each of the thirteen turns, no questions asked, so that
// the game ends; each new turn rolls 1, 2, 3, 4, 6.
void playToTheEnd(BoardEnvironment& env, QWidget* board)
{
    // Twelve rolls serve thirteen boxes: the first click commits the dice already on the board,
    // and the last one ends the game, so no turn follows it.
    for (int turn = 0; turn < 12; ++turn)
        env.random.queueRoll({1, 2, 3, 4, 6}, noneHeld);
    control<QCheckBox>(board, QStringLiteral("chkWarning"))->setCheckState(Qt::Unchecked);
    for (const char* box : Boxes)
        QTest::mouseClick(control(board, QLatin1String(box)), Qt::LeftButton);
}

} // namespace

// QtTest calls init() and cleanup() around each test function and around each data row, so no
// queued roll or board carries over.
class TestScreenReader : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void diceSayWhatTheyShow_data();
    void diceSayWhatTheyShow();
    void diceFollowHoldsRollsAndTheEnd();
    void numeralsSayHeld();

private:
    // The tests keep their boards in local variables, which are gone before cleanup() destroys the
    // environment they were opened with.
    std::unique_ptr<BoardEnvironment> m_env;
};

void TestScreenReader::init()
{
    m_env = std::make_unique<BoardEnvironment>();
}

void TestScreenReader::cleanup()
{
    m_env.reset();
}

void TestScreenReader::diceSayWhatTheyShow_data()
{
    // The lists need five entries each, since the test reads indexes 0 to 4.
    QTest::addColumn<QString>("colour");
    QTest::addColumn<QList<int>>("dice");
    QTest::addColumn<QStringList>("names");

    QTest::newRow("white") << "W" << QList<int>{1, 2, 3, 4, 6}
                           << QStringList{"Die 1: one", "Die 2: two", "Die 3: three", "Die 4: four", "Die 5: six"};
    QTest::newRow("red") << "R" << QList<int>{6, 6, 5, 5, 2}
                         << QStringList{"Die 1: six", "Die 2: six", "Die 3: five", "Die 4: five", "Die 5: two"};
    // An unknown colour shows the dice in white; the names tell what the
    // player sees.
    QTest::newRow("unknown colour") << "G" << QList<int>{6, 6, 6, 2, 2}
                                    << QStringList{"Die 1: six", "Die 2: six", "Die 3: six", "Die 4: two",
                                                   "Die 5: two"};
}

void TestScreenReader::diceSayWhatTheyShow()
{
    QFETCH(QString, colour);
    QFETCH(QList<int>, dice);
    QFETCH(QStringList, names);

    // Stored before the board opens, so that the setting is there when the board loads.
    BoardEnvironment::store("Config/DieColor", colour);
    auto board = kwintop::openBoard<frmDice>(*m_env, {dice[0], dice[1], dice[2], dice[3], dice[4]});
    // Control indexes start at 0 and spoken numbers at 1: imgVal 0 speaks as "Die 1".
    for (int i = 0; i < 5; ++i)
        QCOMPARE(readName(control(board.get(), arrayName("imgVal", i))), names[i]);
}

void TestScreenReader::diceFollowHoldsRollsAndTheEnd()
{
    auto board = kwintop::openBoard<frmDice>(*m_env, {1, 2, 3, 4, 6});
    const auto die = [&board](int i) { return control(board.get(), arrayName("imgVal", i)); };
    // One is the value that needs the singular "pip"; the three below covers the plural.
    QCOMPARE(readDescription(die(0)), QStringLiteral("Die 1 shows one pip and is not held."));

    // The press alone toggles the hold; no release is sent.
    QTest::mousePress(die(2), Qt::LeftButton);
    QCOMPARE(readName(die(2)), QStringLiteral("Die 3: three, held"));
    QCOMPARE(readDescription(die(2)), QStringLiteral("Die 3 shows three pips and is held."));

    // The flags are read after the press, so die 3 counts as held. Its entry repeats the 3 it
    // already shows, while the other four go to five.
    m_env->random.queueRoll({5, 5, 3, 5, 5}, board->game().state().HoldFlag);
    QTest::mousePress(control(board.get(), QStringLiteral("cmdRoll")), Qt::LeftButton);
    QCOMPARE(readName(die(0)), QStringLiteral("Die 1: five"));
    QCOMPARE(readName(die(2)), QStringLiteral("Die 3: three, held"));

    QTest::mousePress(die(2), Qt::LeftButton);
    QCOMPARE(readName(die(2)), QStringLiteral("Die 3: three"));

    // The first box takes the dice now showing, 5, 5, 3, 5, 5; the queued rolls start with the
    // second turn.
    playToTheEnd(*m_env, board.get());
    QVERIFY(board->game().state().GameOverFlag);
    for (int i = 0; i < 5; ++i) {
        QCOMPARE(readName(die(i)), QStringLiteral("Die %1: game over").arg(i + 1));
        QCOMPARE(readDescription(die(i)), QStringLiteral("The game is over; Restart begins a new one."));
    }

    // Restart throws all five dice for the new game, so this roll is queued before the click and
    // with no holds.
    m_env->random.queueRoll({3, 3, 5, 5, 5}, noneHeld);
    QTest::mouseClick(control(board.get(), QStringLiteral("cmdRestart")), Qt::LeftButton);
    QCOMPARE(readName(die(4)), QStringLiteral("Die 5: five"));
}

// The numerals show their values as text; what only their colour shows,
// being held, is in their names.
void TestScreenReader::numeralsSayHeld()
{
    auto board = kwintop::openBoard<frmNumbers>(*m_env, {1, 2, 3, 4, 6});
    const auto numeral = [&board](int i) { return control(board.get(), arrayName("lblValue", i)); };
    QCOMPARE(readName(numeral(1)), QStringLiteral("Die 2: 2"));
    QCOMPARE(readDescription(numeral(1)), QStringLiteral("Die 2 shows 2 and is not held."));

    QTest::mouseClick(control(board.get(), QStringLiteral("cmdHold(1)")), Qt::LeftButton);
    QCOMPARE(readName(numeral(1)), QStringLiteral("Die 2: 2, held"));
    QCOMPARE(readDescription(numeral(1)), QStringLiteral("Die 2 shows 2 and is held."));

    // Index 1 holds its 2 through the roll, so the queued values change only the other four dice
    // to 6.
    m_env->random.queueRoll({6, 2, 6, 6, 6}, board->game().state().HoldFlag);
    QTest::mousePress(control(board.get(), QStringLiteral("cmdRoll")), Qt::LeftButton);
    QCOMPARE(readName(numeral(0)), QStringLiteral("Die 1: 6"));
    QCOMPARE(readName(numeral(1)), QStringLiteral("Die 2: 2, held"));

    // Clears the hold without a roll: the value stays 2 and only ", held" goes.
    QTest::mouseClick(control(board.get(), QStringLiteral("cmdResetHold")), Qt::LeftButton);
    QCOMPARE(readName(numeral(1)), QStringLiteral("Die 2: 2"));

    playToTheEnd(*m_env, board.get());
    QVERIFY(board->game().state().GameOverFlag);
    // On this board the end of the game reads as the value 0, not as "game over".
    QCOMPARE(readName(numeral(4)), QStringLiteral("Die 5: 0"));
}

QTEST_MAIN(TestScreenReader)
#include "tst_screenreader.moc"
