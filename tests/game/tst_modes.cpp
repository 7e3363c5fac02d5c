/*
 * Drives the entry box that changes the number of rolls per turn, and checks what each entry does
 * to the game state, the board double and the mode record. A Table is loaded, then text goes in
 * through enter(), or step by step through pwPressed(), the board's entry field and
 * evaluateEntry(). Two codes raise the limit to 5 or 999 rolls, and other text sets it back to 3.
 * Later tests cover entries in the middle of a turn, after the game is over and with a code
 * switched off.
 */
#include "Table.h"

#include <QtTest>

using namespace kwintop;

namespace {
const char* NormalText = "Normal mode - 3 Rolls per turn - Score saved";
}

class TestModes : public QObject {
    Q_OBJECT
private slots:
    void entries_data();
    void entries();
    void normalEntryTakesRollFromSavedRoll_data();
    void normalEntryTakesRollFromSavedRoll();
    void fiveRollCodeAfterRollsUsedUp();
    void turnPastItsLimitEndsAtNextRoll();
    void pwToggleKeepsText();
    void entryAfterGameOverChangesNothing();
    void switchedOffCodeMatchesNothing();
};

void TestModes::entries_data()
{
    QTest::addColumn<QStringList>("typed"); // entries in order
    QTest::addColumn<int>("rollsAllowed");
    // Not the current limit: it stays "3rolls" when unlocked, and "5rolls" once the five-roll code
    // has been used, even after a return to 3 rolls.
    QTest::addColumn<QString>("rollMode");
    // Stays set once the unlock code has been used, so a later normal or five-roll entry still
    // reports the score as not saved.
    QTest::addColumn<bool>("unlimited");
    QTest::addColumn<QString>("status");
    QTest::addColumn<uint>("statusColor");
    QTest::addColumn<uint>("numeralColor");
    QTest::addColumn<QString>("rollLabel");

    QTest::newRow("unlock") << QStringList{"marble"} << 999 << "3rolls" << true
                            << "Unlocked mode - Unlimited rolls per turn - Score NOT saved" << 0x0000FFu << 0x0000FFu << "Unlocked";
    QTest::newRow("five rolls") << QStringList{"tulip"} << 5 << "5rolls" << false
                                << "Cheating mode - 5 Rolls per turn - Score saved" << 0xFF0000u << 0x0040C0u << "More Rolls";
    // Text that matches no code is no error: it selects normal mode. The next two rows show that
    // codes are compared exactly, with neither case nor blanks ignored.
    QTest::newRow("empty text") << QStringList{""} << 3 << "3rolls" << false
                                << NormalText << 0x008000u << 0xC00000u << "Roll #1";
    QTest::newRow("letter case") << QStringList{"Marble"} << 3 << "3rolls" << false
                                 << NormalText << 0x008000u << 0xC00000u << "Roll #1";
    QTest::newRow("trailing blank") << QStringList{"tulip "} << 3 << "3rolls" << false
                                    << NormalText << 0x008000u << 0xC00000u << "Roll #1";
    QTest::newRow("unlock then normal") << QStringList{"marble", "x"} << 3 << "3rolls" << true
                                        << "Normal mode (after Unlimited) - 3 Rolls per turn - Score NOT saved" << 0x008000u << 0xC00000u << "Roll #1";
    QTest::newRow("unlock then five") << QStringList{"marble", "tulip"} << 5 << "5rolls" << true
                                      << "Cheating mode (after Unlimited) - 5 Rolls per turn - Score NOT saved" << 0xFF0000u << 0x0040C0u << "More Rolls";
    QTest::newRow("five then normal") << QStringList{"tulip", ""} << 3 << "5rolls" << false
                                      << NormalText << 0x008000u << 0xC00000u << "Roll #1";
    QTest::newRow("five then unlock") << QStringList{"tulip", "marble"} << 999 << "5rolls" << true
                                      << "Unlocked mode - Unlimited rolls per turn - Score NOT saved" << 0x0000FFu << 0x0000FFu << "Unlocked";
}

void TestModes::entries()
{
    QFETCH(QStringList, typed);
    QFETCH(int, rollsAllowed);
    QFETCH(QString, rollMode);
    QFETCH(bool, unlimited);
    QFETCH(QString, status);
    QFETCH(uint, statusColor);
    QFETCH(uint, numeralColor);
    QFETCH(QString, rollLabel);

    // A new table for each row, since the marks left by earlier codes would carry over.
    Table t;
    t.load();
    for (const QString& text : typed)
        t.enter(text.toStdString());

    QCOMPARE(int(t.state().RollsAllowed), rollsAllowed);
    QCOMPARE(QString::fromStdString(t.mod.RollMode), rollMode);
    QCOMPARE(t.mod.UnlimitedUsed, unlimited);
    QCOMPARE(QString::fromStdString(t.board.status), status);
    QCOMPARE(t.board.statusColor, statusColor);
    QCOMPARE(t.board.numeralColor, numeralColor);
    QCOMPARE(QString::fromStdString(t.board.rollLabel), rollLabel);
    // An evaluated entry closes the box and empties it.
    QVERIFY(!t.board.entryVisible);
    QCOMPARE(t.board.entry, std::string());
}

void TestModes::normalEntryTakesRollFromSavedRoll_data()
{
    QTest::addColumn<int>("saved");
    QTest::addColumn<int>("rollNum");
    QTest::addColumn<QString>("label");

    QTest::newRow("1") << 1 << 1 << "Roll #1";
    QTest::newRow("2") << 2 << 2 << "Roll #2";
    QTest::newRow("3") << 3 << 3 << "Choose Score";
    // Saved rolls from 1 to 3 are kept; a number outside the three-roll turn, such as 5 or 0,
    // falls back to 1.
    QTest::newRow("5") << 5 << 1 << "Roll #1";
    QTest::newRow("0") << 0 << 1 << "Roll #1";
}

void TestModes::normalEntryTakesRollFromSavedRoll()
{
    QFETCH(int, saved);
    QFETCH(int, rollNum);
    QFETCH(QString, label);

    Table t;
    t.load();
    // Has to be set before pwPressed(), which stores the roll number as the box opens.
    t.state().RollNum = static_cast<int16_t>(saved);
    t.game.pwPressed();
    t.state().RollNum = 4; // whatever happened while the box was open
    t.board.entry = "nothing";
    // Both values are set by hand so that a normal entry that touched either of them would show
    // below.
    t.board.rollEnabled = false;
    t.state().ChooseFlag = true;
    t.game.evaluateEntry();

    QCOMPARE(int(t.state().RollNum), rollNum);
    QCOMPARE(QString::fromStdString(t.board.rollLabel), label);
    QCOMPARE(t.state().RollsAllowed, int16_t(3));
    // A normal entry leaves the roll button and the choosing state alone.
    QVERIFY(!t.board.rollEnabled);
    QVERIFY(t.state().ChooseFlag);
}

void TestModes::fiveRollCodeAfterRollsUsedUp()
{
    Table t;
    t.load();
    // The roll number starts at 1 after loading, so two rolls bring it to 3, the limit, and the
    // choosing state begins.
    t.roll({1, 2, 3, 4, 5});
    t.roll({1, 2, 3, 4, 5});
    QVERIFY(t.state().ChooseFlag);
    t.enter("tulip");
    // The code has to undo the end of the turn: rolling and holding are possible again and the
    // choosing state is cleared.
    QVERIFY(t.board.rollEnabled);
    QVERIFY(t.board.holdsEnabled);
    QVERIFY(!t.state().ChooseFlag);
    QCOMPARE(t.board.rollLabel, std::string("More Rolls"));

    t.roll({1, 2, 3, 4, 5});
    QCOMPARE(t.board.rollLabel, std::string("Roll #4"));
    // The fifth roll reaches the new limit and ends the turn again.
    t.roll({1, 2, 3, 4, 5});
    QVERIFY(t.state().ChooseFlag);
    QVERIFY(!t.board.rollEnabled);
}

void TestModes::turnPastItsLimitEndsAtNextRoll()
{
    // Six rolls in unlocked mode, then the five-roll code: the turn stands
    // past its new limit and must end at its very next roll.
    Table t;
    t.load();
    t.enter("marble");
    for (int i = 0; i < 5; ++i)
        t.roll({1, 2, 3, 4, 5});
    QCOMPARE(t.state().RollNum, int16_t(6));
    QVERIFY(t.board.rollEnabled);
    t.enter("tulip");
    // The roll number goes from 6 to 7, past the limit of 5. A check for equality with the limit
    // would miss it and let the turn run on.
    t.roll({1, 2, 3, 4, 5});
    QVERIFY(t.state().ChooseFlag);
    QVERIFY(!t.board.rollEnabled);
    QCOMPARE(t.board.rollLabel, std::string("Choose\n\rScore"));

    // Unlocked mode ends the rolls at the 999th.
    Table u;
    u.load();
    u.enter("marble");
    // Starting from 1, 997 rolls lead to 998, one short of the limit, so the next roll must end
    // the turn.
    for (int i = 0; i < 997; ++i)
        u.game.Roll();
    QVERIFY(u.board.rollEnabled);
    QCOMPARE(u.state().RollNum, int16_t(998));
    u.game.Roll();
    QVERIFY(u.state().ChooseFlag);
}

void TestModes::pwToggleKeepsText()
{
    Table t;
    t.load();
    t.roll({1, 2, 3, 4, 5});
    t.game.pwPressed();
    QVERIFY(t.board.entryVisible);
    QCOMPARE(t.board.focus, std::string("txtPswd"));
    // One roll after loading makes the current number 2, and opening the box stores it.
    QCOMPARE(t.state().SavedRollNum, int16_t(2));
    t.board.entry = "tul";
    // A second press closes the box without evaluating it, so the half-typed text stays for the
    // next opening.
    t.game.pwPressed();
    QVERIFY(!t.board.entryVisible);
    QCOMPARE(t.board.focus, std::string("cmdResetHold"));
    QCOMPARE(t.board.entry, std::string("tul"));
    // The leading blank and the capital M set this text, present since loading, apart from the one
    // a normal entry writes.
    QCOMPARE(t.board.status, std::string(" Normal Mode - 3 Rolls per turn - Score saved")); // nothing evaluated
}

void TestModes::entryAfterGameOverChangesNothing()
{
    Table t;
    t.load();
    t.game.pwPressed();
    t.board.entry = "marble";
    // Twelve turns count as done, so filling Chance is the thirteenth and ends the game while the
    // box is still open with a valid code in it.
    t.state().TurnsDone = 12;
    t.play(ChanceBox, {1, 2, 3, 4, 5});
    QVERIFY(t.state().GameOverFlag);

    // Without a check for the finished game, the code would allow 999 rolls and mark the game as
    // unlimited.
    t.game.evaluateEntry();
    QVERIFY(!t.board.rollEnabled);
    QVERIFY(!t.board.holdsEnabled);
    QVERIFY(!t.mod.UnlimitedUsed);
    QCOMPARE(t.state().RollsAllowed, int16_t(3));
}

void TestModes::switchedOffCodeMatchesNothing()
{
    Table t;
    t.load();
    // An empty code means switched off. A plain comparison would find it equal to the empty entry
    // and unlock the game.
    t.mod.UnlockPassword.clear();
    t.enter("");
    QCOMPARE(t.state().RollsAllowed, int16_t(3));
    QVERIFY(!t.mod.UnlimitedUsed);
}

QTEST_APPLESS_MAIN(TestModes)
#include "tst_modes.moc"
