#include "GameOver.h"
#include "GameReview.h"
#include "HighScoreFile.h"
#include "HistoryKeeper.h"
#include "NamePrompt.h"
#include "RecordingSound.h"
#include "StrategyTable.h"
#include "Table.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <cstdlib>
#include <ctime>

#include <sys/resource.h>

using namespace kwintop;

namespace {

// The codes the test table knows.
constexpr const char* FiveRollsCode = "tulip";
constexpr const char* UnlimitedCode = "marble";

// Answers the name prompt with a name, or cancels with an empty one.
class AnsweringPrompt final : public NamePrompt {
public:
    explicit AnsweringPrompt(std::string answer)
        : m_answer(std::move(answer))
    {
    }
    std::string ask(const std::string&, const std::string&, const std::string&) override
    {
        ++asked;
        return m_answer;
    }
    int asked = 0;

private:
    std::string m_answer;
};

// Each table is worked out once for the whole test, when first needed.
const StrategyTable* tableFor(int rolls)
{
    if (rolls == 3) {
        static const auto three = StrategyTable::solve(3);
        return three.get();
    }
    if (rolls == 5) {
        static const auto five = StrategyTable::solve(5);
        return five.get();
    }
    return nullptr;
}

const std::chrono::system_clock::time_point Finished =
    std::chrono::system_clock::from_time_t(1797503301); // 2026-12-17 10:28:21 UTC

// One board's game on the board double, ended the way the program ends it:
// the end of the game, then the top twenty, then the history.
struct Played : Table {
    HighScoreFile highScores;
    RecordingSound sound;
    AnsweringPrompt prompt;
    HistoryKeeper& keeper;
    std::string boardName;

    Played(HistoryKeeper& k, const QDir& dir, const std::string& name, const std::string& answer)
        : highScores(dir)
        , prompt(answer)
        , keeper(k)
        , boardName(name)
    {
        board.warning = false;
        game.setClock([] { return Finished; });
        game.setGameOverHandler([this](const GameResult& result) {
            GameOver over(mod, highScores, sound, prompt, [] {});
            over.run(result);
            keeper.gameEnded(result, game, mod, board, boardName, over.saveFailed());
        });
        load();
    }

    // A whole game: every box, the bonus, a Kwintop with one more in the
    // extra box, and a roll with dice held; `code` typed before the first
    // turn or, with `late`, halfway.
    void wholeGame(const char* code, bool late, bool hinted)
    {
        if (code && !late)
            enter(code);
        if (hinted)
            game.noteHintShown();
        game.ToggleHold(0);
        game.ToggleHold(1);
        roll({1, 1, 2, 3, 4});
        play(Ones, {1, 1, 2, 3, 4});
        play(Twos, {2, 2, 2, 5, 6});
        play(Threes, {3, 3, 3, 3, 1});
        play(Fours, {4, 4, 4, 1, 2});
        play(Fives, {5, 5, 5, 1, 2});
        play(Sixes, {6, 6, 6, 1, 2});
        if (code && late)
            enter(code);
        play(ThreeOfAKind, {3, 3, 3, 4, 5});
        play(FourOfAKind, {2, 2, 2, 2, 6});
        play(FullHouseBox, {2, 2, 3, 3, 3});
        play(SmallStraight, {1, 2, 3, 4, 6});
        play(LargeStraight, {2, 3, 4, 5, 6});
        play(KwintopBox, {6, 6, 6, 6, 6});
        play(ExtraBox, {4, 4, 4, 4, 4});
        play(ChanceBox, {6, 5, 4, 3, 2});
        board.clock = "12:34";
        play(ExtraBox, {1, 2, 3, 4, 6});
    }
};

// What that game shows, but for the mode, the hint and the figure.
const char* const GameColumns = "397,2,6,12,12,15,18,35,18,14,25,30,40,50,20,100,12:34";

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestHistory : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void finishedGameAddsOneLine_data();
    void finishedGameAddsOneLine();
    void aLineWaitsForItsTable();
    void aFailedWriteLeavesTheResultAlone();
    void theFailureThatMattersIsShown_data();
    void theFailureThatMattersIsShown();
    void localTimeWithItsOffset_data();
    void localTimeWithItsOffset();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_oldCwd;
};

void TestHistory::initTestCase()
{
    // Local times in a zone of our own choosing, written out so that no
    // zone database is needed.
    qputenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3");
    tzset();
}

void TestHistory::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_oldCwd = QDir::currentPath();
    QDir::setCurrent(m_dir->path());
}

void TestHistory::cleanup()
{
    QDir::setCurrent(m_oldCwd);
    m_dir.reset();
}

void TestHistory::finishedGameAddsOneLine_data()
{
    QTest::addColumn<QString>("board");
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("late");
    QTest::addColumn<bool>("hinted");
    QTest::addColumn<bool>("entered");
    QTest::addColumn<QString>("rolls");
    QTest::addColumn<int>("reviewedAt");

    QTest::newRow("numbers board, 3 rolls, not entered") << "numbers" << "" << false << false << false << "3" << 3;
    QTest::newRow("dice board, 3 rolls, entered") << "dice" << "" << false << false << true << "3" << 3;
    QTest::newRow("5 rolls from the start, entered") << "numbers" << FiveRollsCode << false << false << true << "5" << 5;
    QTest::newRow("5 rolls from halfway: no figure") << "dice" << FiveRollsCode << true << false << true << "5" << 0;
    QTest::newRow("unlimited rolls: no figure") << "dice" << UnlimitedCode << false << false << false << "unlimited" << 0;
    QTest::newRow("hinted, so not entered") << "numbers" << "" << false << true << false << "3" << 3;
}

void TestHistory::finishedGameAddsOneLine()
{
    QFETCH(QString, board);
    QFETCH(QString, code);
    QFETCH(bool, late);
    QFETCH(bool, hinted);
    QFETCH(bool, entered);
    QFETCH(QString, rolls);
    QFETCH(int, reviewedAt);

    const GameHistory file;
    HistoryKeeper keeper(file, tableFor);
    const QByteArray codeBytes = code.toUtf8();
    {
        Played played(keeper, QDir(m_dir->path()), board.toStdString(), entered ? "Tester" : "");
        played.wholeGame(code.isEmpty() ? nullptr : codeBytes.constData(), late, hinted);
        QVERIFY(played.game.state().GameOverFlag);
        QCOMPARE(played.mod.TotalScore, int16_t(397));
        QCOMPARE(keeper.waiting(), std::size_t(0));

        // Entered in the top twenty or not, the game is in the history.
        const QByteArray list = readAll(m_dir->filePath("kwintop.dat"));
        QCOMPARE(list.startsWith("397,\"Tester\","), entered);

        QString lost;
        if (reviewedAt) {
            const GameReview review = GameReview::of(played.game.decisions(), tableFor);
            QVERIFY(review.ready && review.reviewed > 13 && review.totalCost > 0);
            lost = QString::number(review.totalCost, 'f', 2);
        }
        const QString line = QStringLiteral("2026-12-17T11:28:21+01:00,%1,%2,%3,%4,%5")
                                 .arg(board, rolls, QLatin1String(GameColumns), hinted ? "1" : "0", lost);
        QCOMPARE(readAll(m_dir->filePath("kwintop-history.csv")),
                 QByteArray(GameHistory::Header) + '\n' + line.toUtf8() + '\n');
    }
    QCOMPARE(GameHistory().read().size(), std::size_t(1));
}

void TestHistory::aLineWaitsForItsTable()
{
    // Until the table is ready the line waits, and the game's end does
    // not; then it is written with its figure. A line still waiting when
    // the program ends is written without it.
    bool ready = false;
    auto tables = [&ready](int rolls) { return ready ? tableFor(rolls) : nullptr; };
    {
        const GameHistory file;
        HistoryKeeper keeper(file, tables);
        Played played(keeper, QDir(m_dir->path()), "numbers", "");
        played.wholeGame(nullptr, false, false);
        QVERIFY(played.game.state().GameOverFlag);
        QCOMPARE(keeper.waiting(), std::size_t(1));
        QVERIFY(!QFile::exists(m_dir->filePath("kwintop-history.csv")));
        QTest::qWait(3 * HistoryKeeper::WaitMs);
        QCOMPARE(keeper.waiting(), std::size_t(1));

        ready = true;
        QTRY_COMPARE(keeper.waiting(), std::size_t(0));
        const auto lines = GameHistory().read();
        QCOMPARE(lines.size(), std::size_t(1));
        QVERIFY(lines[0].pointsLost && *lines[0].pointsLost > 0);

        ready = false;
        played.game.restart();
        played.wholeGame(nullptr, false, false);
        QCOMPARE(keeper.waiting(), std::size_t(1));
    }
    const auto lines = GameHistory().read();
    QCOMPARE(lines.size(), std::size_t(2));
    QVERIFY(!lines[1].pointsLost);
    QCOMPARE(lines[1].total, 397);

    // A table that will never come: written at once, without the figure.
    const GameHistory file;
    HistoryKeeper keeper(file, tables, [](int) { return true; });
    Played played(keeper, QDir(m_dir->path()), "dice", "");
    played.wholeGame(nullptr, false, false);
    QCOMPARE(keeper.waiting(), std::size_t(0));
    QCOMPARE(GameHistory().read().size(), std::size_t(3));
    QVERIFY(!GameHistory().read()[2].pointsLost);
}

void TestHistory::aFailedWriteLeavesTheResultAlone()
{
    // Something the game may not write stands at the name: the game is
    // still entered in the top twenty and the status line says what failed.
    QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("kwintop-history.csv")));
    const GameHistory file;
    HistoryKeeper keeper(file, tableFor);
    Played played(keeper, QDir(m_dir->path()), "dice", "Tester");
    played.wholeGame(nullptr, false, false);
    QVERIFY(readAll(m_dir->filePath("kwintop.dat")).startsWith("397,\"Tester\","));
    QCOMPARE(played.prompt.asked, 1);
    QCOMPARE(played.mod.StatusText, std::string(HistoryKeeper::WriteFailedText));
    QCOMPARE(played.board.statusText(), std::string(HistoryKeeper::WriteFailedText));
}

void TestHistory::theFailureThatMattersIsShown_data()
{
    QTest::addColumn<QStringList>("blocked"); // folders standing where these files go
    QTest::addColumn<bool>("noFileMayGrow");  // under a file-size limit of 0
    QTest::addColumn<bool>("tableLate");      // the line waits for its table
    QTest::addColumn<QString>("status");
    QTest::addColumn<int>("unwritten");

    const QString history = QString::fromLatin1(HistoryKeeper::WriteFailedText);
    const QString score = QString::fromLatin1(GameOver::WriteFailedText);
    QTest::newRow("the history alone") << QStringList{"kwintop-history.csv"} << false << false << history << 1;
    QTest::newRow("the top twenty alone") << QStringList{"kwintop.dat"} << false << false << score << 0;
    QTest::newRow("both") << QStringList{"kwintop.dat", "kwintop-history.csv"} << false << false << score << 1;
    QTest::newRow("both, the entry failing after the name")
        << QStringList{"kwintop.bak", "kwintop-history.csv"} << false << false << score << 1;
    QTest::newRow("both, the line written late") << QStringList{"kwintop.dat", "kwintop-history.csv"} << false << true
                                                 << score << 1;
    QTest::newRow("the history alone, written late") << QStringList{"kwintop-history.csv"} << false << true << history
                                                     << 1;
    QTest::newRow("no file may grow") << QStringList() << true << false << score << 1;
}

void TestHistory::theFailureThatMattersIsShown()
{
    QFETCH(QStringList, blocked);
    QFETCH(bool, noFileMayGrow);
    QFETCH(bool, tableLate);
    QFETCH(QString, status);
    QFETCH(int, unwritten);

    for (const QString& name : blocked)
        QVERIFY(QDir(m_dir->path()).mkdir(name));
    bool ready = !tableLate;
    const GameHistory file;
    HistoryKeeper keeper(file, [&ready](int rolls) { return ready ? tableFor(rolls) : nullptr; });
    Played played(keeper, QDir(m_dir->path()), "dice", "Tester");

    rlimit before{};
    ::getrlimit(RLIMIT_FSIZE, &before);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    if (noFileMayGrow) {
        rlimit none = before;
        none.rlim_cur = 0;
        QVERIFY(::setrlimit(RLIMIT_FSIZE, &none) == 0);
    }
    played.wholeGame(nullptr, false, false);
    ready = true;
    QTRY_COMPARE(keeper.waiting(), std::size_t(0));
    ::setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, oldHandler);

    // The status line names the failure that matters; the other is still
    // there for the player to find, in the count the statistics show.
    QCOMPARE(QString::fromStdString(played.board.statusText()), status);
    QCOMPARE(keeper.unwritten(), unwritten);
    QCOMPARE(GameHistory().read().size(), std::size_t(unwritten ? 0 : 1));
}

void TestHistory::localTimeWithItsOffset_data()
{
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<qint64>("utc");
    QTest::addColumn<QString>("local");
    QTest::newRow("winter, east of UTC") << QByteArray("CET-1CEST,M3.5.0,M10.5.0/3") << qint64(1797503301)
                                         << "2026-12-17T11:28:21+01:00";
    QTest::newRow("summer, east of UTC") << QByteArray("CET-1CEST,M3.5.0,M10.5.0/3") << qint64(1781684901)
                                         << "2026-06-17T10:28:21+02:00";
    QTest::newRow("half an hour west") << QByteArray("NST3:30") << qint64(1797503301) << "2026-12-17T06:58:21-03:30";
    QTest::newRow("UTC itself") << QByteArray("UTC0") << qint64(1797503301) << "2026-12-17T10:28:21+00:00";
}

void TestHistory::localTimeWithItsOffset()
{
    QFETCH(QByteArray, zone);
    QFETCH(qint64, utc);
    QFETCH(QString, local);
    const QByteArray before = qgetenv("TZ");
    qputenv("TZ", zone);
    tzset();
    const std::string text = isoLocalTime(std::chrono::system_clock::from_time_t(static_cast<std::time_t>(utc)));
    qputenv("TZ", before);
    tzset();
    QCOMPARE(QString::fromStdString(text), local);
}

QTEST_GUILESS_MAIN(TestHistory)
#include "tst_history.moc"
