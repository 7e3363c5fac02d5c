#include "BoxPoints.h"
#include "ChanceEngine.h"
#include "StrategyTable.h"

#include <QtTest>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <set>
#include <tuple>
#include <unordered_map>

using namespace kwintop;

namespace {

using Boxes = QList<int>;

int openOnly(const Boxes& boxes)
{
    int filled = StrategyTable::AllFilled;
    for (int b : boxes)
        filled &= ~(1 << b);
    return filled;
}

FaceCounts countsOf(const QList<int>& dice)
{
    FaceCounts c{};
    for (int d : dice)
        ++c[d - 1];
    return c;
}

// The greatest chance worked out the plain way, for endgames of a box or
// two: every set of dice to keep, every outcome of the dice rolled with its
// multinomial chance, and the points still needed carried down as they
// are. The Part I total is kept whole (no stand-ins), the bonus paid when
// it first reaches 63, and the open extra box's five alike asks the same
// state again for 100 points less.
class BruteForce {
public:
    explicit BruteForce(int rolls)
        : m_rolls(rolls)
    {
        // The outcomes of rolling n dice, as counts with their chance.
        for (int n = 0; n <= DiceCount; ++n) {
            std::map<FaceCounts, double> outcomes;
            std::vector<int> faces(n, 1);
            const double each = 1.0 / std::pow(6.0, n);
            for (;;) {
                FaceCounts c{};
                for (int f : faces)
                    ++c[f - 1];
                outcomes[c] += each;
                int i = 0;
                while (i < n && faces[i] == 6)
                    faces[i++] = 1;
                if (i == n)
                    break;
                ++faces[i];
            }
            m_outcomes[n].assign(outcomes.begin(), outcomes.end());
        }
    }

    // Before a turn's first roll.
    double start(int filled, bool extra, int upper, int need)
    {
        if (need <= 0)
            return 1.0;
        if (filled == StrategyTable::AllFilled && !extra)
            return 0.0;
        const auto key = std::make_tuple(filled, extra, upper, need);
        if (const auto it = m_start.find(key); it != m_start.end())
            return it->second;
        const double p = rollRest(turnOf(filled, extra, upper, need), FaceCounts{}, m_rolls - 1);
        m_start[key] = p;
        return p;
    }

    // In a turn: filling `box` with these dice.
    double commit(int filled, bool extra, int upper, int need, const FaceCounts& c, int box)
    {
        const int points = boxPoints(box, c);
        if (box == ExtraBox)
            return points > 0 ? start(filled, true, upper, need - points) : start(filled, false, upper, need);
        const int after = filled | (1 << box);
        if (box == KwintopBox)
            return start(after, points > 0, upper, need - points);
        if (box <= Sixes) {
            const int bonus = upper < 63 && upper + points >= 63 ? 35 : 0;
            return start(after, extra, upper + points, need - points - bonus);
        }
        return start(after, extra, upper, need - points);
    }

    // In a turn: keeping these dice and rolling the others, `rollsLeft`
    // rolls to come counting this one.
    double keep(int filled, bool extra, int upper, int need, const FaceCounts& kept, int rollsLeft)
    {
        return rollRest(turnOf(filled, extra, upper, need), kept, rollsLeft - 1);
    }

private:
    struct Turn {
        int filled;
        bool extra;
        int upper;
        int need;
        std::unordered_map<int, double> values; // by the dice's counts and the rolls left
    };

    Turn& turnOf(int filled, bool extra, int upper, int need)
    {
        const auto key = std::make_tuple(filled, extra, upper, need);
        auto it = m_turns.find(key);
        if (it == m_turns.end())
            it = m_turns.emplace(key, Turn{filled, extra, upper, need, {}}).first;
        return it->second;
    }

    double rollRest(Turn& turn, const FaceCounts& kept, int rollsLeftAfter)
    {
        int held = 0;
        for (auto n : kept)
            held += n;
        double sum = 0;
        for (const auto& [outcome, chance] : m_outcomes[DiceCount - held]) {
            FaceCounts c = kept;
            for (int f = 0; f < 6; ++f)
                c[f] = static_cast<std::uint8_t>(c[f] + outcome[f]);
            sum += chance * value(turn, c, rollsLeftAfter);
        }
        return sum;
    }

    double value(Turn& turn, const FaceCounts& c, int rollsLeft)
    {
        int key = rollsLeft;
        for (auto n : c)
            key = key * 6 + n;
        if (const auto it = turn.values.find(key); it != turn.values.end())
            return it->second;
        double best = 0;
        for (int box = 0; box < BoxCount; ++box) {
            const bool open = box == ExtraBox ? turn.extra : (turn.filled & (1 << box)) == 0;
            if (open)
                best = std::max(best, commit(turn.filled, turn.extra, turn.upper, turn.need, c, box));
        }
        if (rollsLeft > 0) {
            // Every set of the dice to keep, all of them included.
            FaceCounts kept{};
            for (;;) {
                best = std::max(best, rollRest(turn, kept, rollsLeft - 1));
                int f = 0;
                while (f < 6 && kept[f] == c[f])
                    kept[f++] = 0;
                if (f == 6)
                    break;
                ++kept[f];
            }
        }
        turn.values[key] = best;
        return best;
    }

    int m_rolls;
    std::array<std::vector<std::pair<FaceCounts, double>>, DiceCount + 1> m_outcomes;
    std::map<std::tuple<int, bool, int, int>, double> m_start;
    std::map<std::tuple<int, bool, int, int>, Turn> m_turns;
};

constexpr double Close = 1e-12;

} // namespace

// The chance engine against plain enumeration and closed forms on small
// endgames, the bonus and the extra box among them; and the chance of the
// best play for the expected score beside it.
class TestChance : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();

    void matchesEnumeration_data();
    void matchesEnumeration();
    void closedForms_data();
    void closedForms();
    void bestScorePlay();
    void answersOnlyLateInTheGame();
    void laterPositionsReuseTheStates();

private:
    std::unique_ptr<StrategyTable> m_three;
};

void TestChance::initTestCase()
{
    m_three = StrategyTable::solve(3);
    QVERIFY(m_three);
}

void TestChance::matchesEnumeration_data()
{
    QTest::addColumn<int>("rolls");
    QTest::addColumn<Boxes>("open");
    QTest::addColumn<int>("upper");
    QTest::addColumn<bool>("extra");
    QTest::addColumn<QList<int>>("needs");
    QTest::addColumn<QList<int>>("dice"); // a position in the turn, one roll left

    QTest::newRow("chance") << 3 << Boxes{ChanceBox} << 0 << false << QList<int>{1, 5, 20, 26, 29, 30, 31}
                            << QList<int>{6, 5, 2, 4, 1};
    QTest::newRow("full house, chance") << 3 << Boxes{FullHouseBox, ChanceBox} << 0 << false
                                        << QList<int>{30, 45, 50, 55} << QList<int>{3, 3, 5, 5, 1};
    QTest::newRow("sixes towards the bonus") << 3 << Boxes{Sixes} << 45 << false << QList<int>{12, 18, 19, 53, 54, 60}
                                             << QList<int>{6, 6, 2, 6, 3};
    QTest::newRow("fives and chance, bonus in reach") << 3 << Boxes{Fives, ChanceBox} << 50 << false
                                                      << QList<int>{40, 58, 70} << QList<int>{5, 5, 2, 6, 6};
    QTest::newRow("kwintop, then the extra box") << 3 << Boxes{KwintopBox} << 0 << false
                                                 << QList<int>{1, 50, 51, 150, 151} << QList<int>{4, 4, 4, 2, 1};
    QTest::newRow("extra box open, chance") << 3 << Boxes{ChanceBox} << 70 << true << QList<int>{25, 100, 125, 230}
                                            << QList<int>{2, 2, 2, 2, 6};
    QTest::newRow("large straight, kwintop") << 3 << Boxes{LargeStraight, KwintopBox} << 0 << false
                                             << QList<int>{40, 90} << QList<int>{2, 3, 4, 6, 6};
    QTest::newRow("five rolls, chance") << 5 << Boxes{ChanceBox} << 0 << false << QList<int>{25, 28}
                                        << QList<int>{6, 6, 1, 1, 3};
    QTest::newRow("five rolls, kwintop") << 5 << Boxes{KwintopBox} << 0 << false << QList<int>{50, 150}
                                         << QList<int>{1, 1, 1, 2, 3};
}

void TestChance::matchesEnumeration()
{
    QFETCH(int, rolls);
    QFETCH(Boxes, open);
    QFETCH(int, upper);
    QFETCH(bool, extra);
    QFETCH(QList<int>, needs);
    QFETCH(QList<int>, dice);
    const int filled = openOnly(open);
    BruteForce brute(rolls);
    ChanceEngine engine(rolls);
    TurnPosition p;
    p.filled = filled;
    p.upperTotal = std::min(upper, 63);
    p.extraOpen = extra;
    std::copy(dice.begin(), dice.end(), p.dice.begin());
    p.rollsLeft = 1;
    const FaceCounts d = countsOf(dice);

    for (int need : needs) {
        const auto before = engine.beforeTurn(filled, upper, extra, need);
        QVERIFY(before);
        const double expected = brute.start(filled, extra, upper, need);
        QVERIFY2(std::fabs(before->best - expected) < Close,
                 qPrintable(QStringLiteral("need %1: %2, enumerated %3").arg(need).arg(before->best, 0, 'g', 15)
                                .arg(expected, 0, 'g', 15)));

        // Every move in the turn, and the best of them first.
        const auto in = engine.inTurn(p, need);
        QVERIFY(in);
        QVERIFY(!in->moves.empty());
        QCOMPARE(in->best, in->moves.front().chance);
        for (const ChanceMove& m : in->moves) {
            const double e = m.kind == ChanceMove::Kind::Box ? brute.commit(filled, extra, upper, need, d, m.box)
                                                             : brute.keep(filled, extra, upper, need, m.keep, 1);
            QVERIFY2(std::fabs(m.chance - e) < Close,
                     qPrintable(QStringLiteral("need %1, move %2/%3: %4, enumerated %5")
                                    .arg(need)
                                    .arg(m.box)
                                    .arg(int(m.kind))
                                    .arg(m.chance, 0, 'g', 15)
                                    .arg(e, 0, 'g', 15)));
            QVERIFY(m.chance <= in->best + Close);
        }
    }
}

void TestChance::closedForms_data()
{
    // Five alike in a turn of three rolls, keeping the most common face:
    // a chain over how many dice match, worked out by hand.
    // From k matching, rolling the 5 - k others: P(k -> j).
    auto chain = [] {
        double m[6][6] = {};
        // The first roll: how many show the most common face.
        // 1: all different (6*5*4*3*2 = 720), 2..5 by counting.
        m[0][1] = 720.0 / 7776;
        m[0][2] = 5400.0 / 7776;
        m[0][3] = 1500.0 / 7776;
        m[0][4] = 150.0 / 7776;
        m[0][5] = 6.0 / 7776;
        // Four dice rerolled around one kept: the best of the kept face or
        // a new most common among the four (ties to the kept face).
        m[1][1] = 120.0 / 1296;
        m[1][2] = 900.0 / 1296;
        m[1][3] = 250.0 / 1296;
        m[1][4] = 25.0 / 1296;
        m[1][5] = 1.0 / 1296;
        m[2][2] = 120.0 / 216;
        m[2][3] = 80.0 / 216;
        m[2][4] = 15.0 / 216;
        m[2][5] = 1.0 / 216;
        m[3][3] = 25.0 / 36;
        m[3][4] = 10.0 / 36;
        m[3][5] = 1.0 / 36;
        m[4][4] = 5.0 / 6;
        m[4][5] = 1.0 / 6;
        m[5][5] = 1.0;
        double p[6] = {1, 0, 0, 0, 0, 0};
        for (int roll = 0; roll < 3; ++roll) {
            double q[6] = {};
            for (int i = 0; i < 6; ++i)
                for (int j = 0; j < 6; ++j)
                    q[j] += p[i] * m[i][j];
            std::copy(q, q + 6, p);
        }
        return p[5];
    };
    const double five = chain();
    // Each die kept once it shows a six: a six within three rolls.
    const double six = 1 - std::pow(5.0 / 6, 3);
    auto atLeast = [six](int k) {
        double sum = 0;
        for (int j = k; j <= 5; ++j)
            sum += std::tgamma(6) / (std::tgamma(j + 1) * std::tgamma(6 - j)) * std::pow(six, j)
                * std::pow(1 - six, 5 - j);
        return sum;
    };

    QTest::addColumn<Boxes>("open");
    QTest::addColumn<int>("upper");
    QTest::addColumn<bool>("extra");
    QTest::addColumn<int>("need");
    QTest::addColumn<double>("chance");

    QTest::newRow("five alike in a turn") << Boxes{KwintopBox} << 0 << false << 50 << five;
    QTest::newRow("three such turns for 250") << Boxes{KwintopBox} << 0 << false << 250 << five * five * five;
    QTest::newRow("one more than that") << Boxes{KwintopBox} << 0 << false << 251 << std::pow(five, 4);
    QTest::newRow("extra box alone, 100") << Boxes{} << 63 << true << 100 << five;
    QTest::newRow("extra box alone, 101") << Boxes{} << 63 << true << 101 << five * five;
    QTest::newRow("three sixes for the bonus") << Boxes{Sixes} << 45 << false << 53 << atLeast(3);
    QTest::newRow("four sixes, bonus or not") << Boxes{Sixes} << 45 << false << 54 << atLeast(4);
    QTest::newRow("four sixes, no bonus in reach") << Boxes{Sixes} << 0 << false << 24 << atLeast(4);
    QTest::newRow("more than sixes can score") << Boxes{Sixes} << 45 << false << 66 << 0.0;
}

void TestChance::closedForms()
{
    QFETCH(Boxes, open);
    QFETCH(int, upper);
    QFETCH(bool, extra);
    QFETCH(int, need);
    QFETCH(double, chance);
    ChanceEngine engine(3, m_three.get());
    const auto a = engine.beforeTurn(openOnly(open), upper, extra, need);
    QVERIFY(a);
    QVERIFY2(std::fabs(a->best - chance) < Close,
             qPrintable(QStringLiteral("%1, closed form %2").arg(a->best, 0, 'g', 15).arg(chance, 0, 'g', 15)));
    // Here the best play for the score plays for the same thing.
    QVERIFY2(std::fabs(a->bestScore - chance) < 1e-9,
             qPrintable(QStringLiteral("best-score play %1").arg(a->bestScore, 0, 'g', 15)));
}

void TestChance::bestScorePlay()
{
    // With 3 3 5 5 1 and one roll left, Full House and Chance open: best
    // play for the score never beats the best chance, and for 45 more
    // points both hold out for the full house.
    ChanceEngine engine(3, m_three.get());
    TurnPosition p;
    p.filled = openOnly({FullHouseBox, ChanceBox});
    p.dice = {3, 3, 5, 5, 1};
    p.rollsLeft = 1;
    for (int need = 1; need <= 56; ++need) {
        const auto a = engine.inTurn(p, need);
        QVERIFY(a);
        QVERIFY(a->scored);
        QVERIFY2(a->bestScore <= a->best + Close, qPrintable(QString::number(need)));
        QCOMPARE(a->bestScore, a->bestScoreMove.chance);
    }
    const auto a = engine.inTurn(p, 45);
    QVERIFY(a->bestScoreMove.kind == ChanceMove::Kind::Keep);
    QCOMPARE(a->bestScoreMove.keep, (FaceCounts{0, 0, 2, 0, 2, 0}));
    QVERIFY(a->moves.front().sameAs(a->bestScoreMove));

    // Before a turn with only Chance open, best play keeps what beats the
    // average of a reroll, which falls short of 29 more often than play
    // for the 29 does.
    const auto c = engine.beforeTurn(openOnly({ChanceBox}), 0, false, 29);
    QVERIFY(c);
    QVERIFY(c->bestScore < c->best - 1e-3);
}

void TestChance::answersOnlyLateInTheGame()
{
    ChanceEngine engine(3);
    QVERIFY(engine.beforeTurn(openOnly({Ones, Twos, Threes, Fours, Fives, Sixes, ChanceBox}), 0, false, 100));
    QVERIFY(!engine.beforeTurn(openOnly({Ones, Twos, Threes, Fours, Fives, Sixes, ChanceBox, KwintopBox}), 0, false,
                               100));
    QVERIFY(!engine.beforeTurn(StrategyTable::AllFilled, 63, false, 1)); // the game is over
    QVERIFY(!engine.beforeTurn(openOnly({ChanceBox, KwintopBox}), 0, true, 1)); // extra box with Kwintop open
    QVERIFY(!engine.beforeTurn(openOnly({ChanceBox}), 0, false, ChanceEngine::MaxNeed + 1));
    TurnPosition p;
    p.filled = openOnly({ChanceBox});
    p.dice = {1, 2, 3, 4, 7};
    QVERIFY(!engine.inTurn(p, 10));
    // Nothing needed: certain.
    QCOMPARE(engine.beforeTurn(openOnly({ChanceBox}), 0, false, 0)->best, 1.0);
}

void TestChance::laterPositionsReuseTheStates()
{
    ChanceEngine engine(3);
    const int first = openOnly({Fours, Fives, Sixes, FullHouseBox, LargeStraight, KwintopBox, ChanceBox});
    const double at = engine.beforeTurn(first, 20, false, 150)->best;
    const std::size_t states = engine.states();
    // A later position of the same game: nothing new to work out.
    const int later = first | (1 << FullHouseBox);
    const double after = engine.beforeTurn(later, 20, false, 125)->best;
    QCOMPARE(engine.states(), states);
    ChanceEngine fresh(3);
    QCOMPARE(fresh.beforeTurn(later, 20, false, 125)->best, after);
    QCOMPARE(fresh.beforeTurn(first, 20, false, 150)->best, at);
}

QTEST_APPLESS_MAIN(TestChance)
#include "tst_chance.moc"
