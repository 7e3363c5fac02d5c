#include "BoxPoints.h"
#include "StrategyTable.h"
#include "Table.h"
#include "TurnAdvisor.h"

#include <QtTest>

#include <cmath>
#include <map>
#include <memory>
#include <tuple>

using namespace kwintop;

namespace {

constexpr int AllBoxes = StrategyTable::AllFilled;

int openOnly(std::initializer_list<int> boxes)
{
    int filled = AllBoxes;
    for (int b : boxes)
        filled &= ~(1 << b);
    return filled;
}

// The best play worked out the plain way, for games with few boxes left:
// every way to hold the five dice by position, every ordered outcome of the
// dice rolled, every state after a commit explored in turn. The open extra
// box's loop back to its own state is solved by repeating the turn until
// its value stops moving. Scores come from the Game's own procedures.
class BruteForce {
public:
    explicit BruteForce(int rolls)
        : m_rolls(rolls)
    {
        // Dice are keyed by how many show each face, as base-6 digits.
        for (int n = 0; n <= 5; ++n) {
            int outcomes = 1;
            for (int i = 0; i < n; ++i)
                outcomes *= 6;
            for (int o = 0; o < outcomes; ++o) {
                int key = 0;
                for (int i = 0, rest = o; i < n; ++i, rest /= 6)
                    key += power(rest % 6);
                m_outcomeKeys[n].push_back(key);
            }
        }
        for (int o = 0; o < 7776; ++o) {
            std::array<int, 5> dice{};
            for (int i = 0, rest = o; i < 5; ++i, rest /= 6)
                dice[i] = rest % 6 + 1;
            const int key = m_outcomeKeys[5][o];
            if (m_points.count(key))
                continue;
            std::sort(dice.begin(), dice.end());
            m_rolls5.push_back({key, dice});
            for (int box = 0; box < BoxCount; ++box)
                m_points[key][box] = scoreOf(box, dice);
        }
    }

    double value(int filled, int upper, bool extraOpen)
    {
        if (filled == AllBoxes && !extraOpen)
            return 0.0;
        const auto id = std::make_tuple(filled, upper, extraOpen);
        if (auto it = m_memo.find(id); it != m_memo.end())
            return it->second;
        double v = 0;
        if (!extraOpen) {
            v = turn(filled, upper, false, 0.0);
        } else {
            v = value(filled, upper, false);
            for (int i = 0; i < 500; ++i) {
                const double next = turn(filled, upper, true, v);
                const bool still = std::fabs(next - v) > 1e-13 * std::fabs(v);
                v = next;
                if (!still)
                    break;
            }
        }
        m_memo[id] = v;
        return v;
    }

private:
    static int power(int face0) // 6^face0
    {
        int p = 1;
        for (int i = 0; i < face0; ++i)
            p *= 6;
        return p;
    }

    double commit(int filled, int upper, bool extraOpen, double self, int key, const std::array<int, 5>& dice)
    {
        double best = -1e300;
        const auto& points = m_points[key];
        for (int box = 0; box < ScoredBoxCount; ++box) {
            if (filled & (1 << box))
                continue;
            const int pts = points.at(box);
            double v = 0;
            if (box <= Sixes) {
                const int total = std::min(upper + pts, 63);
                v = pts + (upper < 63 && upper + pts >= 63 ? 35 : 0) + value(filled | (1 << box), total, extraOpen);
            } else if (box == KwintopBox) {
                v = pts + value(filled | (1 << box), upper, pts == 50);
            } else {
                v = pts + value(filled | (1 << box), upper, extraOpen);
            }
            best = std::max(best, v);
        }
        if (extraOpen) {
            const bool five = dice[0] == dice[4];
            best = std::max(best, five ? 100 + self : value(filled, upper, false));
        }
        return best;
    }

    double turn(int filled, int upper, bool extraOpen, double self)
    {
        std::vector<double> now(46656, 0.0), before(46656, 0.0);
        for (const auto& [key, dice] : m_rolls5)
            now[key] = commit(filled, upper, extraOpen, self, key, dice);
        const std::vector<double> fill = now;
        for (int r = 1; r < m_rolls; ++r) {
            before = now;
            for (const auto& [key, dice] : m_rolls5) {
                double best = fill[key];
                for (int held = 0; held < 32; ++held) {
                    int heldKey = 0, free = 0;
                    for (int i = 0; i < 5; ++i) {
                        if (held & (1 << i))
                            heldKey += power(dice[i] - 1);
                        else
                            ++free;
                    }
                    double sum = 0;
                    for (int add : m_outcomeKeys[free])
                        sum += before[heldKey + add];
                    best = std::max(best, sum / m_outcomeKeys[free].size());
                }
                now[key] = best;
            }
        }
        double sum = 0;
        for (int add : m_outcomeKeys[5])
            sum += now[add];
        return sum / 7776.0;
    }

    int m_rolls;
    std::array<std::vector<int>, 6> m_outcomeKeys;
    std::vector<std::pair<int, std::array<int, 5>>> m_rolls5;
    std::map<int, std::map<int, int>> m_points;
    std::map<std::tuple<int, int, bool>, double> m_memo;
};

// The chance of five alike within a turn when chasing them alone: hold the
// most common face and roll the rest. A chain over how many dice match.
double fiveAlikeChance(int rolls)
{
    // After the first roll: the most of a kind among five dice.
    std::array<double, 6> p{};
    for (int o = 0; o < 7776; ++o) {
        std::array<int, 6> c{};
        for (int i = 0, rest = o; i < 5; ++i, rest /= 6)
            ++c[rest % 6];
        ++p[*std::max_element(c.begin(), c.end())];
    }
    for (double& x : p)
        x /= 7776.0;
    for (int r = 1; r < rolls; ++r) {
        std::array<double, 6> next{};
        for (int have = 1; have <= 5; ++have) {
            const int free = 5 - have;
            if (free == 0) {
                next[5] += p[5];
                continue;
            }
            // Rolling `free` dice: either some match the held face, or, when
            // only one is held, the new dice may make a larger group.
            int outcomes = 1;
            for (int i = 0; i < free; ++i)
                outcomes *= 6;
            for (int o = 0; o < outcomes; ++o) {
                std::array<int, 6> c{};
                c[0] = have; // the held face
                for (int i = 0, rest = o; i < free; ++i, rest /= 6)
                    ++c[rest % 6];
                next[*std::max_element(c.begin(), c.end())] += p[have] / outcomes;
            }
        }
        p = next;
    }
    return p[5];
}

} // namespace

class TestStrategy : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void scoringMatchesTheGame();
    void matchesBruteForce_data();
    void matchesBruteForce();
    void closedForms_data();
    void closedForms();
    void singleTurnFacts_data();
    void singleTurnFacts();
    void turnAdviceAveragesToTheTable_data();
    void turnAdviceAveragesToTheTable();
    void adviceNamesEqualsAndADifferentNextBest_data();
    void adviceNamesEqualsAndADifferentNextBest();
    void cancelStopsTheSolve();

private:
    const StrategyTable& table(int rolls) { return rolls == 5 ? *m_five : *m_three; }
    std::unique_ptr<StrategyTable> m_three, m_five;
};

void TestStrategy::initTestCase()
{
    m_three = StrategyTable::solve(3);
    m_five = StrategyTable::solve(5);
    QVERIFY(m_three && m_five);
}

void TestStrategy::scoringMatchesTheGame()
{
    // Every ordered roll, so every multiset in every order the Game may see.
    for (int o = 0; o < 7776; ++o) {
        std::array<int, 5> dice{};
        FaceCounts counts{};
        for (int i = 0, rest = o; i < 5; ++i, rest /= 6) {
            dice[i] = rest % 6 + 1;
            ++counts[rest % 6];
        }
        for (int box = 0; box < BoxCount; ++box) {
            if (boxPoints(box, counts) != scoreOf(box, dice))
                QFAIL(qPrintable(QStringLiteral("box %1, dice %2 %3 %4 %5 %6")
                                     .arg(box).arg(dice[0]).arg(dice[1]).arg(dice[2]).arg(dice[3]).arg(dice[4])));
        }
    }
}

void TestStrategy::matchesBruteForce_data()
{
    QTest::addColumn<int>("rolls");
    QTest::addColumn<int>("filled");
    QTest::addColumn<int>("upper");
    QTest::addColumn<bool>("extraOpen");

    QTest::newRow("Chance alone") << 3 << openOnly({ChanceBox}) << 0 << false;
    QTest::newRow("Sixes, bonus three sixes away") << 3 << openOnly({Sixes}) << 45 << false;
    QTest::newRow("Fives and Sixes, bonus in reach") << 3 << openOnly({Fives, Sixes}) << 33 << false;
    QTest::newRow("Ones, Lge Straight, Kwintop") << 3 << openOnly({Ones, LargeStraight, KwintopBox}) << 61 << false;
    QTest::newRow("3 of Kind, Full House, Chance") << 3 << openOnly({ThreeOfAKind, FullHouseBox, ChanceBox}) << 63
                                                   << false;
    QTest::newRow("Kwintop and Chance") << 3 << openOnly({KwintopBox, ChanceBox}) << 20 << false;
    QTest::newRow("extra box alone") << 3 << AllBoxes << 63 << true;
    QTest::newRow("extra box, Sml Straight, Twos") << 3 << openOnly({Twos, SmallStraight}) << 50 << true;
    QTest::newRow("five rolls: 4 of Kind, Kwintop") << 5 << openOnly({FourOfAKind, KwintopBox}) << 0 << false;
    QTest::newRow("five rolls: extra box, Threes") << 5 << openOnly({Threes}) << 60 << true;
}

void TestStrategy::matchesBruteForce()
{
    QFETCH(int, rolls);
    QFETCH(int, filled);
    QFETCH(int, upper);
    QFETCH(bool, extraOpen);
    QVERIFY(StrategyTable::reachable(filled, upper));

    BruteForce brute(rolls);
    const double expected = brute.value(filled, upper, extraOpen);
    const double got = table(rolls).expected(filled, upper, extraOpen);
    if (std::fabs(got - expected) > 1e-9)
        QFAIL(qPrintable(QStringLiteral("engine %1, enumeration %2").arg(got, 0, 'g', 17).arg(expected, 0, 'g', 17)));
}

void TestStrategy::closedForms_data()
{
    QTest::addColumn<int>("rolls");
    QTest::newRow("three rolls") << 3;
    QTest::newRow("five rolls") << 5;
}

void TestStrategy::closedForms()
{
    QFETCH(int, rolls);

    // Chance alone: each die on its own, kept when it beats what one more
    // roll of it is worth.
    double die = 3.5;
    for (int r = 1; r < rolls; ++r) {
        double next = 0;
        for (int f = 1; f <= 6; ++f)
            next += std::max<double>(f, die) / 6;
        die = next;
    }
    QCOMPARE(table(rolls).expected(openOnly({ChanceBox}), 10, false), 5 * die);
    if (rolls == 3)
        QCOMPARE(table(rolls).expected(openOnly({ChanceBox}), 10, false), 70.0 / 3.0);

    // The extra box alone: each turn scores 100 with the chance p of five
    // alike and comes back; else it closes for nothing. x = p (100 + x).
    const double p = fiveAlikeChance(rolls);
    const double x = table(rolls).expected(AllBoxes, 0, true);
    QVERIFY2(std::fabs(x - 100 * p / (1 - p)) < 1e-11, qPrintable(QString::number(x, 'g', 17)));
}

void TestStrategy::singleTurnFacts_data()
{
    QTest::addColumn<int>("filled");
    QTest::addColumn<QString>("dice");
    QTest::addColumn<int>("rollsLeft");
    QTest::addColumn<QString>("best"); // "hold 1 0 1 ..." by die, or "fill <box>"
    QTest::addColumn<double>("value"); // expected points to come, or -1 for no check

    const int chance = openOnly({ChanceBox});
    // One roll left, a die is worth keeping when it beats 3.5.
    QTest::newRow("Chance, last roll: keep 4 to 6") << chance << "4 3 6 1 5" << 1 << "hold 1 0 1 0 1" << 4 + 6 + 5 + 7.0;
    QTest::newRow("Chance, last roll: keep no die under 4") << chance << "1 2 3 3 2" << 1 << "hold 0 0 0 0 0"
                                                            << 17.5;
    // Two rolls left, a die must beat 4.25.
    QTest::newRow("Chance, two rolls: keep 5 and 6") << chance << "4 5 6 4 1" << 2 << "hold 0 1 1 0 0"
                                                     << 11 + 3 * 4.25;
    QTest::newRow("Chance, no roll left") << chance << "1 1 2 2 3" << 0 << "fill 12" << 9.0;
    QTest::newRow("Chance, sixes need no roll") << chance << "6 6 6 6 6" << 2 << "fill 12" << 30.0;
    // Lge Straight alone, one roll left: four in a row and one die for the
    // missing end, 40/6; rolling two dice for it does worse.
    QTest::newRow("Lge Straight, last roll") << openOnly({LargeStraight}) << "1 2 3 4 4" << 1 << "hold 1 1 1 1 0"
                                             << 40.0 / 6;
    QTest::newRow("Lge Straight made") << openOnly({LargeStraight}) << "3 2 5 4 6" << 2 << "fill 10" << 40.0;
    // Kwintop alone: keep the largest group.
    QTest::newRow("Kwintop alone, three alike") << openOnly({KwintopBox}) << "2 5 5 1 5" << 2 << "hold 0 1 1 0 1"
                                                << -1.0;
    // No joker: five alike in an upper box scores its face five times, but
    // here the extra box pays 100 and keeps the game going.
    QTest::newRow("five alike go to the extra box") << openOnly({Fours, LargeStraight}) << "4 4 4 4 4" << 2
                                                    << "fill 13" << -1.0;
}

void TestStrategy::singleTurnFacts()
{
    QFETCH(int, filled);
    QFETCH(QString, dice);
    QFETCH(int, rollsLeft);
    QFETCH(QString, best);
    QFETCH(double, value);

    TurnPosition p;
    p.filled = filled;
    p.upperTotal = 63;
    p.extraOpen = best == QLatin1String("fill 13");
    const QStringList faces = dice.split(' ');
    for (int i = 0; i < 5; ++i)
        p.dice[i] = faces[i].toInt();
    p.rollsLeft = rollsLeft;

    TurnAdvisor advisor(table(3));
    const std::vector<Choice> choices = advisor.choices(p);
    QVERIFY(!choices.empty());
    const Choice& top = choices.front();
    QString got;
    if (top.kind == Choice::Kind::Fill) {
        got = QStringLiteral("fill %1").arg(top.box);
    } else {
        got = QStringLiteral("hold");
        for (bool h : top.hold)
            got += h ? QStringLiteral(" 1") : QStringLiteral(" 0");
    }
    QCOMPARE(got, best);
    if (value >= 0)
        QVERIFY2(std::fabs(top.expected - value) < 1e-9, qPrintable(QString::number(top.expected, 'g', 17)));
    QVERIFY(choices.size() < 2 || choices[1].expected <= top.expected);
}

void TestStrategy::turnAdviceAveragesToTheTable_data()
{
    QTest::addColumn<int>("rolls");
    QTest::addColumn<int>("filled");
    QTest::addColumn<int>("upper");
    QTest::addColumn<bool>("extraOpen");

    QTest::newRow("start of a game") << 3 << 0 << 0 << false;
    QTest::newRow("mid-game, extra open") << 3 << openOnly({Twos, Fives, FullHouseBox, LargeStraight, ChanceBox}) << 25
                                          << true;
    QTest::newRow("five rolls, bonus in reach") << 5 << openOnly({Fours, Fives, Sixes, ThreeOfAKind}) << 20 << false;
}

void TestStrategy::turnAdviceAveragesToTheTable()
{
    QFETCH(int, rolls);
    QFETCH(int, filled);
    QFETCH(int, upper);
    QFETCH(bool, extraOpen);

    // What the best choice after each first roll is worth, weighed by the
    // roll's chance, is what the table says the turn is worth.
    const StrategyTable& t = table(rolls);
    TurnAdvisor advisor(t);
    double sum = 0;
    for (int row = 0; row < DiceSets::RollCount; ++row) {
        TurnPosition p;
        p.filled = filled;
        p.upperTotal = upper;
        p.extraOpen = extraOpen;
        p.rollsLeft = rolls - 1;
        p.total = 100;
        int i = 0;
        for (int f = 0; f < 6; ++f)
            for (int n = 0; n < t.dice().counts(row)[f]; ++n)
                p.dice[i++] = f + 1;
        sum += t.dice().probability(row) * (advisor.choices(p).front().expected - 100);
    }
    QVERIFY(std::fabs(sum - t.expected(filled, upper, extraOpen)) < 1e-9);
}

void TestStrategy::adviceNamesEqualsAndADifferentNextBest_data()
{
    // Choices best first: "F<box>=<expected>" fills a box, "H<dice held,
    // by position>=<expected>" holds them ("H-" none). The dice lie 4 4 3 1 6.
    QTest::addColumn<QStringList>("choices");
    QTest::addColumn<int>("equallyGood"); // how many the hint calls best or equally good
    QTest::addColumn<int>("nextBest");    // index of the next best; -1: none

    QTest::newRow("0.01 apart are equally good")
        << QStringList{"F12=250.00", "F6=249.99", "H12=249.00"} << 2 << 2;
    QTest::newRow("0.011 apart are not")
        << QStringList{"F12=250.000", "F6=249.989"} << 1 << 1;
    QTest::newRow("a die more held is the same decision")
        << QStringList{"H12=250", "H123=249", "H-=247.5"} << 1 << 2;
    QTest::newRow("a die fewer held is the same decision")
        << QStringList{"H12=250", "H1=249.5", "F3=248"} << 1 << 2;
    QTest::newRow("two dice more held is the same decision")
        << QStringList{"H13=250", "H1234=249", "H5=248"} << 1 << 2;
    QTest::newRow("rolling all five is a different decision")
        << QStringList{"H1=250", "H-=249"} << 1 << 1;
    QTest::newRow("a die swapped for another is the same decision")
        << QStringList{"H12=250", "H14=249", "H-=246"} << 1 << 2;
    QTest::newRow("sharing less than half is a different decision")
        << QStringList{"H3=250", "H1234=249"} << 1 << 1;
    QTest::newRow("other dice held are a different decision")
        << QStringList{"H12=250", "H35=249"} << 1 << 1;
    QTest::newRow("the same values on other dice are the same decision")
        << QStringList{"H13=250", "H1=249.5", "H2=249"} << 1 << -1;
    QTest::newRow("a fill against a roll") << QStringList{"F3=250", "H12=246"} << 1 << 1;
    QTest::newRow("more than a few points behind") << QStringList{"F3=250", "H12=244.9"} << 1 << -1;
    QTest::newRow("only copies of the best within reach")
        << QStringList{"H12=250", "H123=249", "H124=248", "H-=240"} << 1 << -1;
}

void TestStrategy::adviceNamesEqualsAndADifferentNextBest()
{
    QFETCH(QStringList, choices);
    QFETCH(int, equallyGood);
    QFETCH(int, nextBest);

    const std::array<int, DiceCount> dice{4, 4, 3, 1, 6};
    std::vector<Choice> list;
    for (const QString& text : choices) {
        const QStringList parts = text.split('=');
        Choice c;
        c.expected = parts[1].toDouble();
        if (parts[0].startsWith('F')) {
            c.kind = Choice::Kind::Fill;
            c.box = parts[0].mid(1).toInt();
        } else {
            c.kind = Choice::Kind::Roll;
            for (QChar d : parts[0].mid(1))
                if (d.isDigit())
                    c.hold[d.digitValue() - 1] = true;
        }
        list.push_back(c);
    }
    const Advice advice = Advice::of(list, dice);
    QCOMPARE(int(advice.best.size()), equallyGood);
    for (int i = 0; i < equallyGood; ++i)
        QCOMPARE(advice.best[i].expected, list[i].expected);
    QCOMPARE(advice.nextBest.has_value(), nextBest >= 0);
    if (nextBest >= 0)
        QCOMPARE(advice.nextBest->expected, list[nextBest].expected);
}

void TestStrategy::cancelStopsTheSolve()
{
    std::atomic<bool> cancel{true};
    QVERIFY(!StrategyTable::solve(3, &cancel));
}

QTEST_APPLESS_MAIN(TestStrategy)
#include "tst_strategy.moc"
