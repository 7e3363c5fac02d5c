/*
 * Plays turns and whole games through the game object of a Table and checks the outcome in three
 * places: the game's state, the shared values in mod, and what the board was told to show. Dice
 * come from the table's scripted random source, so a test queues its faces before the call that
 * draws them, be it load, a roll, a commit or a restart. Tests build their own Table, so nothing
 * carries over from one to the next. Several write state fields directly to reach a late or rare
 * position without playing up to it.
 */
#include "Table.h"

#include <QtTest>

using namespace kwintop;

namespace {
// The holds passed to queueRoll for the automatic roll that opens a new turn or a new game, when
// no die is held. The empty braces set all five to false.
const std::array<bool, 5> noneHeld{};
}

class TestTurn : public QObject {
    Q_OBJECT
private slots:
    void freshBoard();
    void holdRollToTheEndOfATurn();
    void rollDrawsEachFreeDieTenTimes();
    void dieClicksOnlyWhileRolling();
    void zeroScoreQuestion_data();
    void zeroScoreQuestion();
    void otherMouseButtonsDoNotCommit();
    void commitOneRollBeforeTheLimit();
    void wholeGameWithoutKwintop();
    void kwintopLastThenExtraBox();
    void zeroInKwintopKeepsExtraClosed();
    void totalsStopAtTheLimit();
    void restartMidGame();
    void restartAfterGameOver();
};

void TestTurn::freshBoard()
{
    Table t;
    // Queued before load, because load itself draws the opening dice: these five faces are the
    // ones the board shows afterwards.
    t.rng.queueFaces({2, 4, 6, 1, 3});
    t.load();

    QCOMPARE(t.state().RollNum, int16_t(1));
    QCOMPARE(t.board.rollLabel, std::string("Roll #1"));
    QCOMPARE(t.board.dieText, (std::array<std::string, 5>{"2", "4", "6", "1", "3"}));
    QCOMPARE(t.board.dieWrites, 5); // one draw per die, not a ten-round roll
    QCOMPARE(t.board.clock, std::string("00:00"));
    for (int b = 0; b < 13; ++b)
        QVERIFY(t.state().BoxOpen[b]);
    QVERIFY(!t.state().BoxOpen[ExtraBox]);
    QCOMPARE(t.mod.TotalScore, int16_t(0));
    QVERIFY(t.board.previewVisible[SmallStraight]); // 1 2 3 4 6 shows at once
}

// Follows one turn through all three rolls: holds are set and taken back, a roll leaves held dice
// alone, and the third roll clears the holds and asks for a choice of score.
void TestTurn::holdRollToTheEndOfATurn()
{
    Table t;
    t.load();
    t.roll({5, 5, 2, 3, 5}); // as if the turn's first roll
    // load leaves the roll number at 1 and the roll above raised it to 2. Setting it back leaves
    // two rolls in the turn, so the next one is labelled Roll #2.
    t.state().RollNum = 1;

    // ToggleHold and dieClicked lead to the same hold. Dice 0, 1 and 4, which all show a five, end
    // up held, and die 3 is free again after two toggles.
    t.game.ToggleHold(0);
    t.game.dieClicked(1);
    t.game.ToggleHold(4);
    t.game.ToggleHold(3);
    t.game.ToggleHold(3); // twice: free again
    QCOMPARE(t.board.holdMark, (std::array<bool, 5>{true, true, false, false, true}));

    // The zeros stand at the held dice and never reach the board: 5 5 2 3 5 with dice 0, 1 and 4
    // held becomes 5 5 5 1 5.
    t.roll({0, 0, 5, 1, 0});
    QCOMPARE(t.board.dieText, (std::array<std::string, 5>{"5", "5", "5", "1", "5"}));
    QCOMPARE(t.board.rollLabel, std::string("Roll #2"));
    QCOMPARE(t.board.rollLabelPoints, 14);
    QVERIFY(t.board.rollEnabled);
    QVERIFY(!t.state().ChooseFlag);
    QVERIFY(t.board.previewVisible[FourOfAKind]);

    // Every die held: the roll changes no die but still counts, and being
    // the third, ends the rolls of the turn.
    t.game.ToggleHold(2);
    t.game.ToggleHold(3);
    // Dice 0, 1 and 4 are still held from before, so with 2 and 3 none is free. The count is taken
    // before the roll so that an equal count afterwards proves no die was written.
    const int writes = t.board.dieWrites;
    t.game.Roll();
    QCOMPARE(t.board.dieWrites, writes);
    QCOMPARE(t.state().RollNum, int16_t(3));
    QCOMPARE(t.board.rollLabel, std::string("Choose\n\rScore"));
    QVERIFY(t.state().ChooseFlag);
    QVERIFY(!t.board.rollEnabled);
    QVERIFY(!t.board.holdsEnabled);
    QCOMPARE(t.board.holdMark, (std::array<bool, 5>{}));
    QCOMPARE(t.state().HoldFlag, (std::array<bool, 5>{}));
    QCOMPARE(t.board.focus, std::string("cmdResetHold"));
    QVERIFY(t.board.previewVisible[FourOfAKind]); // the final dice's previews stay for the choice
    // Four of a kind scores all five dice, not just the four that match: 5 + 5 + 5 + 1 + 5 = 21.
    QCOMPARE(t.board.preview[FourOfAKind], std::string("21"));
}

void TestTurn::rollDrawsEachFreeDieTenTimes()
{
    Table t;
    t.load();
    t.game.ToggleHold(1);
    t.game.ToggleHold(3);
    // Far more draws than one roll needs, so that the number left over tells how many were taken.
    // Three free dice with ten draws each use 30 of the 100 and leave 70; a draw made for a held
    // die would leave fewer.
    t.rng.queue.assign(100, ScriptedRandom::faceR(2));
    const int reseeds = t.rng.reseeds;
    t.game.Roll();
    QCOMPARE(t.rng.queue.size(), size_t(100 - 3 * 10));
    // The random source is reseeded once for the whole roll, not once for each die or each of the
    // ten rounds.
    QCOMPARE(t.rng.reseeds, reseeds + 1);
    QCOMPARE(t.board.redraws, 1);

    // r just below 1 is still a six, r = 0 a one.
    Table u;
    u.rng.queueFaces({});
    // Raw random values in place of faces, one for each die in order. The expected faces fit the
    // whole part of 6r, plus one: 0.5 gives 3 + 1 = 4. The last two values lie on either side of
    // one sixth, where the face changes from one to two.
    u.rng.queue = {0.0f, 0.99999994f, 0.5f, 0.1666666f, 0.16666667f};
    u.game.drawFirstDice();
    QCOMPARE(u.board.dieText, (std::array<std::string, 5>{"1", "6", "4", "1", "2"}));
}

void TestTurn::dieClicksOnlyWhileRolling()
{
    Table t;
    t.load();
    t.roll({1, 2, 3, 4, 5});
    // The second roll after load is the third of the turn, which sets ChooseFlag. From then on a
    // click must not hold a die.
    t.roll({1, 2, 3, 4, 5});
    QVERIFY(t.state().ChooseFlag);
    t.game.dieClicked(2);
    QVERIFY(!t.state().HoldFlag[2]);

    // ChooseFlag is cleared so that GameOverFlag alone has to stop the click.
    t.state().ChooseFlag = false;
    t.state().GameOverFlag = true;
    t.game.dieClicked(2);
    QVERIFY(!t.state().HoldFlag[2]);
}

// Rows for zeroScoreQuestion, where answer 1 is OK and 2 is Cancel. The last row has a Cancel
// ready although no question is due: if one were asked after all, the box would stay open and the
// row would fail.
void TestTurn::zeroScoreQuestion_data()
{
    QTest::addColumn<bool>("warning");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("committed");

    QTest::newRow("warning on, Cancel") << true << 2 << true << false;
    QTest::newRow("warning on, OK") << true << 1 << true << true;
    QTest::newRow("warning off") << false << 2 << false << true;
}

void TestTurn::zeroScoreQuestion()
{
    QFETCH(bool, warning);
    QFETCH(int, answer);
    QFETCH(bool, asked);
    QFETCH(bool, committed);

    Table t;
    t.load();
    // Totals other than zero, so that a zero score which leaves them alone can be told from one
    // that resets them.
    t.state().PartOneTotal = 20;
    t.mod.TotalScore = 40;
    // No six among the dice, so committing Sixes scores zero and raises the question. The hold on
    // die 4 gives Cancel something to preserve and a commit something to clear.
    t.roll({2, 3, 4, 5, 5});
    t.state().RollNum = 2;
    t.game.ToggleHold(4);
    t.board.warning = warning;
    t.board.answers = {answer};

    t.commit(Sixes);

    QCOMPARE(t.board.questions.size(), size_t(asked ? 1 : 0));
    if (asked) {
        QCOMPARE(t.board.questions[0].first, std::string("A score of zero will be assigned, continue?"));
        QCOMPARE(t.board.questions[0].second, std::string("Zero Score"));
    }
    // When no question is asked MsgAnswer still reads 1, the same as after OK.
    QCOMPARE(t.mod.MsgAnswer, int16_t(asked ? answer : 1));
    QCOMPARE(t.state().BoxOpen[Sixes], !committed);
    QCOMPARE(t.board.boxEnabled[Sixes], !committed);
    QCOMPARE(t.state().PartOneTotal, int16_t(20));
    QCOMPARE(t.mod.TotalScore, int16_t(40));
    if (committed) {
        QCOMPARE(t.board.boxScore[Sixes], std::string("0"));
        QCOMPARE(t.state().TurnsDone, int16_t(1));
        QCOMPARE(t.state().RollNum, int16_t(1));
        QVERIFY(!t.state().HoldFlag[4]);
    } else {
        // The turn goes on as it was: same dice, roll, hold and score.
        QCOMPARE(t.board.boxScore[Sixes], std::string());
        QCOMPARE(t.state().TurnsDone, int16_t(0));
        QCOMPARE(t.state().RollNum, int16_t(2));
        QCOMPARE(t.board.dieText, (std::array<std::string, 5>{"2", "3", "4", "5", "5"}));
        QVERIFY(t.state().HoldFlag[4]);
    }
}

void TestTurn::otherMouseButtonsDoNotCommit()
{
    Table t;
    t.load();
    // Five of a kind would score in this box, so a commit by mistake would show in the total and
    // in KwintopFlag as well as in the closed box.
    t.setDice({6, 6, 6, 6, 6});
    t.game.boxMouseDown(KwintopBox, MouseButton::Right);
    t.game.boxMouseDown(KwintopBox, MouseButton::Middle);
    QVERIFY(t.state().BoxOpen[KwintopBox]);
    QCOMPARE(t.mod.TotalScore, int16_t(0));
    QVERIFY(!t.state().KwintopFlag);
}

void TestTurn::commitOneRollBeforeTheLimit()
{
    // The new turn's automatic roll counts on from the old turn's roll 2 and
    // so reaches the limit; the new turn must still open as an ordinary roll 1.
    Table t;
    t.load();
    t.roll({1, 1, 2, 2, 3});
    t.state().RollNum = 2;
    // The commit rolls for the next turn by itself, so that turn's dice have to be queued first.
    t.rng.queueRoll({6, 6, 6, 2, 2}, noneHeld);
    t.commit(ChanceBox);

    QCOMPARE(t.state().RollNum, int16_t(1));
    QCOMPARE(t.board.rollLabel, std::string("Roll #1"));
    QVERIFY(t.board.rollEnabled);
    QVERIFY(t.board.holdsEnabled);
    QVERIFY(!t.state().ChooseFlag);
    QCOMPARE(t.board.focus, std::string("cmdRoll"));
    QVERIFY(t.board.previewVisible[FullHouseBox]);
    QVERIFY(!t.board.previewVisible[ChanceBox]); // committed
}

void TestTurn::wholeGameWithoutKwintop()
{
    Table t;
    t.load();
    // Texts the game could not produce by itself here. The handler below finds them in mod, which
    // shows that they are copied from the board before it is called.
    t.board.status = "Normal mode - 3 Rolls per turn - Score saved";
    t.board.clock = "12:34";

    int calls = 0;
    // Runs inside the last commit. A failed check here leaves only the lambda, though the test is
    // still marked as failed; the call is counted first so that the count holds either way.
    t.game.setGameOverHandler([&](const GameResult&) {
        ++calls;
        // Everything is shut down before the evaluation runs.
        QCOMPARE(t.board.rollLabel, std::string("Game\n\rOver"));
        QVERIFY(!t.board.clockRunning);
        QVERIFY(!t.board.rollEnabled);
        QVERIFY(t.board.diceCleared);
        QVERIFY(!t.board.holdsEnabled);
        QCOMPARE(t.board.visiblePreviews(), 0);
        QVERIFY(!t.board.resetHoldEnabled);
        QVERIFY(!t.board.pwEnabled);
        QVERIFY(!t.board.settingsVisible);
        QVERIFY(t.state().GameOverFlag);
        QCOMPARE(t.mod.StatusText, std::string("Normal mode - 3 Rolls per turn - Score saved"));
        QCOMPARE(t.mod.GameTime, std::string("12:34"));
        t.mod.StatusText = "Sorry, you need to score at least 200 to make the Top Twenty list.";
    });

    t.play(Ones, {1, 1, 1, 2, 3});        // 3
    t.play(Twos, {2, 2, 2, 2, 3});        // 8
    t.play(Threes, {3, 3, 3, 1, 2});      // 9
    t.play(Fours, {4, 4, 4, 1, 2});       // 12
    t.play(Fives, {5, 5, 5, 1, 2});       // 15
    t.play(Sixes, {6, 6, 6, 1, 2});       // 18 -> 65, bonus 35
    t.play(ThreeOfAKind, {6, 6, 6, 5, 4}); // 27
    t.play(FourOfAKind, {1, 2, 3, 4, 6});  // 0, asked, OK
    t.play(FullHouseBox, {2, 2, 5, 5, 5}); // 25
    t.play(SmallStraight, {3, 4, 5, 6, 6}); // 30
    t.play(LargeStraight, {1, 2, 3, 4, 5}); // 40
    t.play(ChanceBox, {6, 6, 5, 5, 4});    // 26
    QCOMPARE(calls, 0);
    QVERIFY(t.board.boxEnabled[KwintopBox]);
    t.play(KwintopBox, {1, 2, 3, 4, 5});   // 0, asked, OK: the thirteenth turn

    QCOMPARE(calls, 1);
    QCOMPARE(t.board.questions.size(), size_t(2));
    QCOMPARE(t.mod.TotalScore, int16_t(65 + 35 + 27 + 25 + 30 + 40 + 26));
    QCOMPARE(t.board.total, std::to_string(t.mod.TotalScore));
    // The thirteenth commit ends the game without being counted, so the counter stops at 12.
    QCOMPARE(t.state().TurnsDone, int16_t(12));
    for (int b = 0; b < BoxCount; ++b)
        QVERIFY(!t.board.boxEnabled[b]);
    QCOMPARE(t.board.dieText[0], std::string("0"));
    QCOMPARE(t.state().DieVal[0], int16_t(1)); // the last roll is kept behind the cleared dice
    // This is the text the handler put into StatusText, so the board's status is written after the
    // handler returns.
    QCOMPARE(t.board.status, std::string("Sorry, you need to score at least 200 to make the Top Twenty list."));
}

void TestTurn::kwintopLastThenExtraBox()
{
    Table t;
    t.load();
    // 2 3 4 5 6 is worth nothing in boxes such as Ones or FullHouseBox; with the warning off those
    // zeros are committed without a question.
    t.board.warning = false;
    int calls = 0;
    t.game.setGameOverHandler([&](const GameResult&) { ++calls; });

    const int order[] = {Ones, Twos, Threes, Fours, Fives, Sixes, ThreeOfAKind, FourOfAKind,
                         FullHouseBox, SmallStraight, LargeStraight, ChanceBox};
    for (int box : order)
        t.play(box, {2, 3, 4, 5, 6});
    // Taken after twelve boxes, so the final check depends only on the 50 for Kwintop and the 200
    // from the extra box.
    const int16_t before = t.mod.TotalScore;

    // Kwintop as the last of the thirteen boxes: the game goes on with the
    // extra box alone.
    t.play(KwintopBox, {4, 4, 4, 4, 4});
    QCOMPARE(calls, 0);
    QVERIFY(t.state().KwintopFlag);
    QCOMPARE(t.board.boxScore[KwintopBox], std::string("50"));
    for (int b = 0; b < 13; ++b)
        QVERIFY(!t.board.boxEnabled[b]);
    QVERIFY(t.board.boxEnabled[ExtraBox]);
    QCOMPARE(t.state().RollNum, int16_t(1));

    // Each further five of a kind adds 100 and leaves the extra box open, so it can be used turn
    // after turn. Only a zero closes it and ends the game.
    t.play(ExtraBox, {5, 5, 5, 5, 5});
    t.play(ExtraBox, {1, 1, 1, 1, 1});
    QCOMPARE(calls, 0);
    QCOMPARE(t.state().XtraTotal, int16_t(200));
    QCOMPARE(t.board.boxScore[ExtraBox], std::string("200"));
    QVERIFY(t.board.boxEnabled[ExtraBox]);

    t.board.warning = true;
    t.board.answers = {1};
    t.play(ExtraBox, {1, 1, 1, 1, 2}); // the closing zero, after the question
    QCOMPARE(t.board.questions.size(), size_t(1));
    QCOMPARE(calls, 1);
    QVERIFY(!t.board.boxEnabled[ExtraBox]);
    // The closing zero does not overwrite the points gathered: the box still shows 200.
    QCOMPARE(t.board.boxScore[ExtraBox], std::string("200"));
    QCOMPARE(t.mod.TotalScore, int16_t(before + 50 + 200));
}

void TestTurn::zeroInKwintopKeepsExtraClosed()
{
    Table t;
    t.load();
    t.board.warning = false;
    t.play(KwintopBox, {1, 2, 3, 4, 4});
    QVERIFY(!t.state().BoxOpen[ExtraBox]);
    // Five of a kind now, yet the extra box stays shut because Kwintop was given a zero. ToolTips
    // must show no preview for it, and the commit must be ignored, leaving one turn done.
    t.setDice({6, 6, 6, 6, 6});
    t.game.ToolTips();
    QVERIFY(!t.board.previewVisible[ExtraBox]);
    t.commit(ExtraBox);
    QCOMPARE(t.state().XtraTotal, int16_t(0));
    QCOMPARE(t.state().TurnsDone, int16_t(1));
}

void TestTurn::totalsStopAtTheLimit()
{
    Table t;
    t.load();
    t.state().BoxOpen[ExtraBox] = true;
    // Another 100 points would make 32800 and 32850, both above 32767, the largest int16_t. The
    // sums must stop there and not wrap round to negative values.
    t.state().XtraTotal = 32700;
    t.mod.TotalScore = 32750;
    t.play(ExtraBox, {3, 3, 3, 3, 3});
    QCOMPARE(t.state().XtraTotal, int16_t(32767));
    QCOMPARE(t.mod.TotalScore, int16_t(32767));
    QCOMPARE(t.board.total, std::string("32767"));
}

void TestTurn::restartMidGame()
{
    Table t;
    t.load();
    t.play(Sixes, {6, 6, 6, 6, 2});
    t.play(KwintopBox, {3, 3, 3, 3, 3});
    t.enter("tulip");
    t.game.pwPressed();
    t.game.ToggleHold(1);
    const int16_t saved = t.state().SavedRollNum;
    // The start time is wiped, the clock stopped and its text changed, so that the checks below
    // can only pass if restart sets all three anew.
    t.mod.StartTime = {};
    t.board.clockRunning = false;
    t.board.clock = "03:21";

    // restart makes the new game's first roll itself, so these dice must be waiting before it is
    // called.
    t.rng.queueRoll({2, 3, 4, 5, 5}, noneHeld);
    t.game.restart();

    QCOMPARE(t.board.clock, std::string("00:00"));
    QVERIFY(t.board.clockRunning);
    QVERIFY(t.mod.StartTime.time_since_epoch().count() != 0);
    QCOMPARE(t.board.status, std::string("Normal mode - 3 Rolls per turn - Score saved"));
    QCOMPARE(t.board.statusColor, VbColor(0x00008000));
    QCOMPARE(t.board.numeralColor, VbColor(0x00C00000));
    QCOMPARE(t.state().RollsAllowed, int16_t(3));
    QCOMPARE(t.mod.RollMode, std::string("3rolls"));
    QVERIFY(!t.mod.UnlimitedUsed);
    QCOMPARE(t.mod.TotalScore, int16_t(0));
    QCOMPARE(t.state().BoxScore, (std::array<int16_t, 13>{}));
    QCOMPARE(t.state().PartOneTotal, int16_t(0));
    QVERIFY(!t.state().KwintopFlag);
    QCOMPARE(t.state().TurnsDone, int16_t(0));
    for (int b = 0; b < BoxCount; ++b) {
        QCOMPARE(t.board.boxScore[b], std::string());
        // The Kwintop scored above had earned the extra box; a new game shuts it again and opens
        // all the others.
        QCOMPARE(t.board.boxEnabled[b], b != ExtraBox);
    }
    QCOMPARE(t.board.total, std::string());
    QCOMPARE(t.board.partOne, std::string("0"));
    QCOMPARE(t.board.partOneCaption, std::string("Part I Total ="));
    QCOMPARE(t.board.holdMark, (std::array<bool, 5>{}));
    QCOMPARE(t.board.dieText, (std::array<std::string, 5>{"2", "3", "4", "5", "5"}));
    QCOMPARE(t.state().RollNum, int16_t(1));
    QCOMPARE(t.board.rollLabel, std::string("Roll #1"));
    QVERIFY(t.board.previewVisible[SmallStraight]);
    // What restart leaves alone (Points is scratch: the restart's own roll
    // previews and so rewrites it).
    QCOMPARE(t.state().SavedRollNum, saved);
    QVERIFY(t.board.entryVisible);
}

void TestTurn::restartAfterGameOver()
{
    Table t;
    t.load();
    // Twelve turns counted by hand make the next commit the thirteenth, which ends the game.
    t.state().TurnsDone = 12;
    t.play(ChanceBox, {1, 2, 3, 4, 5});
    QVERIFY(t.state().GameOverFlag);

    t.game.restart();
    QVERIFY(!t.state().GameOverFlag);
    QVERIFY(t.board.rollEnabled);
    QVERIFY(t.board.holdsEnabled);
    QVERIFY(t.board.resetHoldEnabled);
    QVERIFY(t.board.pwEnabled);
    QVERIFY(t.board.settingsVisible);
    QVERIFY(t.board.clockRunning);
    QCOMPARE(t.board.dieText[0], std::string("1")); // numerals again
    QCOMPARE(t.board.bonus, std::string());
}

// This main creates no application object, so the tests must not rely on an event loop. The moc
// output is included below because a class with Q_OBJECT is defined in this source file.
QTEST_APPLESS_MAIN(TestTurn)
#include "tst_turn.moc"
