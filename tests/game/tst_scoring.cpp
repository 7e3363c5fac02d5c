/*
 * Checks the points for each box and what scoring does to the running totals. The box tests call
 * scoreOf, first with hand-worked rows in every dice order, then with all 7776 ordered rolls
 * against definitions written out separately here. The remaining tests drive a Table and its game
 * to check the upper total, the bonus and the flag for five alike.
 */
#include "Table.h"

#include <QtTest>

#include <algorithm>
#include <map>

using namespace kwintop;

namespace {

// The text must hold at least five numbers separated by single spaces, since the loop indexes five
// parts without checking.
std::array<int, 5> parseDice(const QString& text)
{
    std::array<int, 5> d{};
    const auto parts = text.split(' ');
    for (int i = 0; i < 5; ++i)
        d[i] = parts[i].toInt();
    return d;
}

} // namespace

class TestScoring : public QObject {
    Q_OBJECT
private slots:
    void everyBox_data();
    void everyBox();
    void matchesPlainDefinitionsForAllRolls();
    void partOneBonus();
    void partOneFrozenOnceBonusEarned();
    void fiveOfAKindSetsKwintopFlagOnlyOnScore();
};

void TestScoring::everyBox_data()
{
    QTest::addColumn<QString>("dice");
    QTest::addColumn<QString>("upper"); // Ones to Sixes
    QTest::addColumn<QString>("lower"); // 3K 4K FH SS LS Kwintop Chance Extra

    QTest::newRow("small run low, odd six") << "1 2 3 4 6" << "1 2 3 4 0 6" << "0 0 0 30 0 0 16 0";
    QTest::newRow("small run, pair of ones") << "1 1 2 3 4" << "2 2 3 4 0 0" << "0 0 0 30 0 0 11 0";
    QTest::newRow("small run, pair inside") << "1 2 2 3 4" << "1 4 3 4 0 0" << "0 0 0 30 0 0 12 0";
    QTest::newRow("small run high, pair of fours") << "3 4 4 5 6" << "0 0 3 8 5 6" << "0 0 0 30 0 0 22 0";
    QTest::newRow("small run high, odd one") << "1 3 4 5 6" << "1 0 3 4 5 6" << "0 0 0 30 0 0 19 0";
    QTest::newRow("gap, no run") << "1 2 4 5 6" << "1 2 0 4 5 6" << "0 0 0 0 0 0 18 0";
    QTest::newRow("large run") << "2 3 4 5 6" << "0 2 3 4 5 6" << "0 0 0 30 40 0 20 0";
    // Five alike also counts as three and four of a kind and as a full house, so 3 3 3 3 3 scores
    // 15, 15 and 25 there besides 50 and 100.
    QTest::newRow("five threes") << "3 3 3 3 3" << "0 0 15 0 0 0" << "15 15 25 0 0 50 15 100";
    QTest::newRow("full house") << "2 2 3 3 3" << "0 4 9 0 0 0" << "13 0 25 0 0 0 13 0";
    QTest::newRow("four sixes") << "6 6 6 6 1" << "1 0 0 0 0 24" << "25 25 0 0 0 0 25 0";
    QTest::newRow("two pairs") << "1 1 2 2 3" << "2 4 3 0 0 0" << "0 0 0 0 0 0 9 0";
    QTest::newRow("two pairs in a short run") << "2 2 3 3 4" << "0 4 6 4 0 0" << "0 0 0 0 0 0 14 0";
    QTest::newRow("run with duplicate at top") << "3 4 5 6 6" << "0 0 3 4 5 12" << "0 0 0 30 0 0 24 0";
}

void TestScoring::everyBox()
{
    QFETCH(QString, dice);
    QFETCH(QString, upper);
    QFETCH(QString, lower);

    // Indexed by box: the six upper numbers fill 0 to 5 and the eight lower ones 6 to 13, so the
    // first lower number lands at index 6.
    std::array<int, 14> expected{};
    const auto u = upper.split(' ');
    const auto l = lower.split(' ');
    for (int b = 0; b < 6; ++b)
        expected[b] = u[b].toInt();
    for (int b = 6; b < 14; ++b)
        expected[b] = l[b - 6].toInt();

    // The order the dice lie in must not matter: try every arrangement.
    auto d = parseDice(dice);
    // next_permutation stops after the highest order, so starting unsorted would skip
    // arrangements. Equal dice are not swapped for each other: 6 6 6 6 1 is tried in 5 orders, not
    // 120.
    std::sort(d.begin(), d.end());
    do {
        for (int b = 0; b < 14; ++b)
            QCOMPARE(scoreOf(b, d), expected[b]);
    } while (std::next_permutation(d.begin(), d.end()));
}

void TestScoring::matchesPlainDefinitionsForAllRolls()
{
    // Each code is read as five base-6 digits, lowest first, one per die. Code 7 gives digits 1 1
    // 0 0 0, so the dice are 2 2 1 1 1, and 6^5 = 7776 codes cover every ordered roll once.
    for (int code = 0; code < 7776; ++code) {
        std::array<int, 5> d{};
        int c = code;
        std::map<int, int> counts;
        int sum = 0;
        for (int i = 0; i < 5; ++i) {
            d[i] = c % 6 + 1;
            c /= 6;
            ++counts[d[i]];
            sum += d[i];
        }
        int most = 0;
        for (auto [face, n] : counts)
            most = std::max(most, n);
        auto has = [&](std::initializer_list<int> run) {
            return std::all_of(run.begin(), run.end(), [&](int f) { return counts.count(f) > 0; });
        };
        // These three flags must be worked out before the face loop below. There counts[face]
        // inserts a zero entry for each missing face, after which counts.size() would be 6 and
        // has() would find every run.
        const bool pairAndThree = counts.size() == 2 && most == 3;
        const bool small = has({1, 2, 3, 4}) || has({2, 3, 4, 5}) || has({3, 4, 5, 6});
        const bool large = has({1, 2, 3, 4, 5}) || has({2, 3, 4, 5, 6});

        const QString what = QStringLiteral("dice %1 %2 %3 %4 %5").arg(d[0]).arg(d[1]).arg(d[2]).arg(d[3]).arg(d[4]);
        for (int face = 1; face <= 6; ++face)
            QVERIFY2(scoreOf(face - 1, d) == face * counts[face], qPrintable(what));
        QVERIFY2(scoreOf(ThreeOfAKind, d) == (most >= 3 ? sum : 0), qPrintable(what));
        QVERIFY2(scoreOf(FourOfAKind, d) == (most >= 4 ? sum : 0), qPrintable(what));
        QVERIFY2(scoreOf(FullHouseBox, d) == (pairAndThree || most == 5 ? 25 : 0), qPrintable(what));
        QVERIFY2(scoreOf(SmallStraight, d) == (small ? 30 : 0), qPrintable(what));
        QVERIFY2(scoreOf(LargeStraight, d) == (large ? 40 : 0), qPrintable(what));
        QVERIFY2(scoreOf(KwintopBox, d) == (most == 5 ? 50 : 0), qPrintable(what));
        QVERIFY2(scoreOf(ChanceBox, d) == sum, qPrintable(what));
        QVERIFY2(scoreOf(ExtraBox, d) == (most == 5 ? 100 : 0), qPrintable(what));
    }
}

void TestScoring::partOneBonus()
{
    Table t;
    t.load();
    t.state().PartOneTotal = 60;
    t.mod.TotalScore = 100;
    // Three ones lift the upper total from 60 to exactly 63, which is enough for the bonus.
    t.play(Ones, {1, 1, 1, 4, 5});

    QCOMPARE(t.state().PartOneTotal, int16_t(63));
    QVERIFY(t.state().BonusFlag);
    QCOMPARE(t.board.bonus, std::string("35"));
    QCOMPARE(t.mod.TotalScore, int16_t(100 + 3 + 35));
    QCOMPARE(t.board.total, std::string("138")); // bonus and score show together
    QVERIFY(!t.board.partOneVisible);
    QCOMPARE(t.board.partOneCaption, std::string("Bonus Earned!"));
}

void TestScoring::partOneFrozenOnceBonusEarned()
{
    Table t;
    t.load();
    t.state().PartOneTotal = 70;
    t.state().BonusFlag = true;
    t.mod.TotalScore = 200;
    // Three sixes add 18 to the grand total, 200 to 218, while the upper total stays at 70 and no
    // second 35 is paid.
    t.play(Sixes, {6, 6, 6, 1, 2});

    QCOMPARE(t.state().PartOneTotal, int16_t(70));
    QCOMPARE(t.mod.TotalScore, int16_t(218));
    QCOMPARE(t.board.boxScore[Sixes], std::string("18"));
}

void TestScoring::fiveOfAKindSetsKwintopFlagOnlyOnScore()
{
    Table t;
    t.setDice({4, 4, 4, 4, 3});
    // Four alike must leave the flag unset. The second half uses KwintopBonus on five fours to
    // show that scoring the extra box sets the same flag.
    t.game.Kwintop();
    QVERIFY(!t.state().KwintopFlag);
    t.setDice({4, 4, 4, 4, 4});
    t.game.KwintopBonus();
    QCOMPARE(t.state().Points, int16_t(100));
    QVERIFY(t.state().KwintopFlag);
}

QTEST_APPLESS_MAIN(TestScoring)
#include "tst_scoring.moc"
