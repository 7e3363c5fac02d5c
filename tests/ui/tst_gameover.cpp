/*
 * Plays out the end of a game against a high-score list in a temporary folder and compares the
 * status line, prompt, sounds, rating and files that come out of it. Except for rating() and
 * inputBox(), each test fills a Run: prepare() makes the folder, the starting list and a scripted
 * prompt, the test sets the score and options, and execute() then drives GameOver once over them.
 * The folder lives as long as its Run, so the files can still be read afterwards. Starting and
 * expected lists come from the same line helpers, which lets them be compared byte for byte. Some
 * tests let another game change or hold the list while the first one is asking for the name or
 * waiting.
 */
#include "GameOver.h"
#include "HighScoreFile.h"
#include "InputBox.h"
#include "ModKwintop.h"
#include "NamePrompt.h"
#include "OtherGameHolds.h"
#include "RecordingSound.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <chrono>
#include <functional>
#include <memory>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

using namespace kwintop;

namespace {

// Answers the name prompt with a scripted text and remembers how it was
// asked, and which sounds had played by then.
class FakePrompt final : public NamePrompt {
public:
    explicit FakePrompt(const RecordingSound& sound)
        : m_sound(sound)
    {
    }

    // Stands in for the modal dialog and returns at once. The arguments and the sounds so far are
    // stored before whileOpen runs, so nothing that happens "while typing" can alter what is
    // recorded about the moment the prompt came up.
    std::string ask(const std::string& prompt, const std::string& title, const std::string& defaultText) override
    {
        ++asked;
        this->prompt = prompt;
        this->title = title;
        this->defaultText = defaultText;
        soundsBefore = m_sound.calls;
        if (whileOpen)
            whileOpen();
        return answer;
    }

    // Left empty, this acts as Cancel: the real InputBox also returns an empty string when its
    // dialog is rejected. A name of blanks is not empty and counts as an answer.
    std::string answer;
    std::function<void()> whileOpen; // what happens while the player types
    int asked = 0;
    std::string prompt, title, defaultText;
    std::vector<std::string> soundsBefore;

private:
    // Only a reference, so the sound must outlive the prompt. Run therefore declares its sound
    // before its prompt, and members are destroyed in reverse order.
    const RecordingSound& m_sound;
};

// One line of the file as the game writes it.
QByteArray line(int score, const char* name, int rolls, const char* date, const char* time)
{
    // For example line(7, "Ann", 3, "06/15/01", "12:34") gives 7,"Ann",3,"06/15/01","12:34" and CR
    // LF. Numbers stand bare and texts are quoted; the name is put in as it is, without escaping,
    // so test names must not contain a quote.
    return QByteArray::number(score) + ",\"" + name + "\"," + QByteArray::number(rolls) + ",\"" + date + "\",\""
        + time + "\"\r\n";
}

// The last field has no quotes here and has them in QuotedEmpty. That difference lets a test tell
// a list that was only sorted, as after Cancel, from one that was read and written again to save
// an entry.
const QByteArray SortedEmpty = "0,\"\",0,\"\",\r\n";   // a slot the sort makes for a missing file
const QByteArray QuotedEmpty = "0,\"\",0,\"\",\"\"\r\n"; // the same slot written back by the game

QByteArray repeat(const QByteArray& l, int n)
{
    QByteArray out;
    for (int i = 0; i < n; ++i)
        out += l;
    return out;
}

// A full, ordered list as the game writes it; rank 20 holds 100, and two
// records share 250. The 212 at rank 7 was a five-roll game.
QList<QByteArray> rankedLines()
{
    // The gaps and ties are used by the tests: 101 fits only at rank 20, 250 ties with ranks 3 and
    // 4, and 245 falls between 250 and 240 at rank 5. Changing a score here shifts the expected
    // ranks and messages in the rows below.
    const int scores[20] = {300, 280, 250, 250, 240, 230, 212, 200, 190, 180,
                            170, 160, 150, 140, 130, 120, 110, 105, 102, 100};
    QList<QByteArray> lines;
    for (int i = 0; i < 20; ++i) {
        const QByteArray name = "Player " + QByteArray::number(i + 1);
        // Index 6 is rank 7, the one line with 5 in the rolls field; the other nineteen have 3.
        lines << line(scores[i], name.constData(), i == 6 ? 5 : 3, "01/02/03", "10:00");
    }
    return lines;
}

QByteArray join(const QList<QByteArray>& lines)
{
    QByteArray out;
    for (const QByteArray& l : lines)
        out += l;
    return out;
}

// The ranked list with a new record at `rank` and the old rank 20 gone.
QByteArray rankedWith(int rank, const QByteArray& entry)
{
    QList<QByteArray> lines = rankedLines();
    // Dropping the last line first leaves 19, so rank 20 becomes insert(19), which appends. With
    // the steps the other way round, a new rank 20 would be pushed out again or the wrong line
    // lost.
    lines.removeLast();
    lines.insert(rank - 1, entry);
    return join(lines);
}

const QByteArray Ranked = join(rankedLines());

// The lines of the ranked list with records put in their places by score,
// each above older equal scores, the lowest dropping out.
QByteArray rankedWithAll(const QList<QPair<int, QByteArray>>& entries)
{
    QList<QByteArray> lines = rankedLines();
    for (const auto& [score, entry] : entries) {
        qsizetype at = 0;
        // Stops at the first score that is not greater, which puts a tie above the older record.
        // For 245 the loop passes 300, 280, 250 and 250 and stops at 240, index 4, so rank 5.
        // Entries are applied in the order given, so among equal scores the later one ends up on
        // top.
        while (at < lines.size() && lines[at].left(lines[at].indexOf(',')).toInt() > score)
            ++at;
        lines.insert(at, entry);
        // Each insertion drops one line, which keeps the list at twenty. A score below all the
        // others is appended and removed again at once, leaving the list as it was.
        lines.removeLast();
    }
    return join(lines);
}
// prepare() puts this text in the status line before the game ends. A row that expects it
// afterwards therefore checks that GameOver left, or put back, the earlier status.
const char* const StatusIn = "Game over";

} // namespace

// Qt Test calls the private slots as tests and runs each one once for every row its _data partner
// adds. Run and its helpers sit in a plain private section, so they are not taken for tests. A new
// test must be a private slot, and a new data function must carry its test's name plus _data.
class TestGameOver : public QObject {
    Q_OBJECT
private slots:
    void evaluation_data();
    void evaluation();
    void hintedGameIsNotSaved_data();
    void hintedGameIsNotSaved();
    void promptText_data();
    void promptText();
    void rating_data();
    void rating();
    void nameIsCutByCharacters();
    void writeFailures_data();
    void writeFailures();
    void anotherGameDuringThePrompt_data();
    void anotherGameDuringThePrompt();
    void damagedListIsKept_data();
    void damagedListIsKept();
    void waitsForTheListWithoutBlocking_data();
    void waitsForTheListWithoutBlocking();
    void inputBox();

private:
    struct Run {
        // Held by pointer so that prepare() can create it; the folder and its files are deleted
        // when the Run goes out of scope, so anything to be checked must be read before then.
        std::unique_ptr<QTemporaryDir> dir;
        ModKwintop mod;
        RecordingSound sound;
        std::unique_ptr<FakePrompt> prompt;
        int shown = 0;
        // A copy of the list taken inside the callback that would show the high scores. It proves
        // the file was already complete at that moment, which a look at the file after the run
        // could not.
        QByteArray datWhenShown;
        bool hinted = false;
        std::chrono::milliseconds patience = GameOver::ListPatience;
        std::vector<std::string> statusShown; // on the board while the game waits
        bool saveFailed = false;
    };
    static void prepare(Run& run, const QByteArray& before);
    static void execute(Run& run);
    static QByteArray contents(const Run& run, const char* name);
};

// Makes the folder, the optional list and the prompt; the test then sets scores and options, and
// only after that calls execute(). A null `before` means that no list file exists, while an empty
// array that is not null would create an empty file.
void TestGameOver::prepare(Run& run, const QByteArray& before)
{
    run.dir = std::make_unique<QTemporaryDir>();
    QVERIFY(run.dir->isValid());
    if (!before.isNull()) {
        // The file object is local to this block, so its destructor closes the file and flushes
        // the bytes before the game reads the list.
        QFile f(run.dir->filePath(QStringLiteral("kwintop.dat")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(before);
    }
    run.prompt = std::make_unique<FakePrompt>(run.sound);
    run.mod.StatusText = StatusIn;
    run.mod.GameTime = "12:34";
}

void TestGameOver::execute(Run& run)
{
    const HighScoreFile file{QDir(run.dir->path())};
    GameOver gameOver(run.mod, file, run.sound, *run.prompt,
                      [&run] {
                          ++run.shown;
                          run.datWhenShown = contents(run, "kwintop.dat");
                      },
                      [] { return QDate(2001, 6, 15); });
    gameOver.setListPatience(run.patience);
    gameOver.setStatusShown([&run](const std::string& text) { run.statusShown.push_back(text); });
    gameOver.run(GameResult::of(GameState{}, run.mod, run.hinted, {}));
    run.saveFailed = gameOver.saveFailed();
}

// The bytes of a file in the run's folder; a null array when it is missing.
QByteArray TestGameOver::contents(const Run& run, const char* name)
{
    QFile f(run.dir->filePath(QString::fromLatin1(name)));
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    QByteArray bytes = f.readAll();
    // An empty file can come back from readAll() as a null array. Turning it into an empty array
    // that is not null keeps null for a file that could not be opened.
    if (bytes.isNull())
        bytes = QByteArray("");
    return bytes;
}

void TestGameOver::evaluation_data()
{
    // A row reads from left to right as the starting list, the game's settings, the scripted
    // answer, and then what is expected of prompt, sounds, status, rating, both files and the
    // score window.
    QTest::addColumn<QByteArray>("before");  // null: no file
    QTest::addColumn<int>("total");
    QTest::addColumn<QString>("rollMode");
    QTest::addColumn<bool>("unlimited");
    QTest::addColumn<int>("soundOn");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("title");      // empty: no prompt
    QTest::addColumn<QString>("defaultText");
    QTest::addColumn<QStringList>("sounds");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("rating");
    QTest::addColumn<QByteArray>("datAfter");
    QTest::addColumn<QByteArray>("bakAfter"); // null: no file
    QTest::addColumn<bool>("shown");

    const QStringList none;
    const QByteArray noFile;

    // With no file the sort first writes twenty empty slots of score 0, and 7 beats the 0 at rank
    // 1, hence "New High Score". Saving then puts the list as it stood, twenty empty slots, in the
    // backup, and Ann plus nineteen slots in the list.
    QTest::newRow("no file, a small total is the new highest")
        << noFile << 7 << "3rolls" << false << 1 << "Ann" << "New High Score" << "Crappy Player"
        << QStringList{"play clap.wav"} << StatusIn << "Ann"
        << line(7, "Ann", 3, "06/15/01", "12:34") + repeat(QuotedEmpty, 19) << repeat(QuotedEmpty, 20) << true;

    QTest::newRow("above rank 1")
        << Ranked << 301 << "3rolls" << false << 1 << "Bo" << "New High Score" << "Expert Player"
        << QStringList{"play clap.wav"} << StatusIn << "Bo"
        << rankedWith(1, line(301, "Bo", 3, "06/15/01", "12:34")) << Ranked << true;

    // Only a score greater than rank 1 is a new highest. At 300 against 300 the title and sound
    // are those of the top twenty, although the entry still lands at rank 1 because ties go above
    // older records.
    QTest::newRow("equal to rank 1 is top twenty, above the old record")
        << Ranked << 300 << "3rolls" << false << 1 << "Cy" << "New Top Twenty Score" << "Expert Player"
        << QStringList{"play tada.wav"} << StatusIn << "Cy"
        << rankedWith(1, line(300, "Cy", 3, "06/15/01", "12:34")) << Ranked << true;

    QTest::newRow("a tie goes above both older records")
        << Ranked << 250 << "3rolls" << false << 1 << "Di" << "New Top Twenty Score" << "Excellent Player"
        << QStringList{"play tada.wav"} << StatusIn << "Di"
        << rankedWith(3, line(250, "Di", 3, "06/15/01", "12:34")) << Ranked << true;

    QTest::newRow("five rolls, 212, default name taken")
        << Ranked << 212 << "5rolls" << false << 1 << "Very Good but Cheating Player" << "New Top Twenty Score"
        << "Very Good but Cheating Player" << QStringList{"play tada.wav"} << StatusIn
        << "Very Good but Cheating Player"
        << rankedWith(7, line(212, "Very Good but Cheating Player", 5, "06/15/01", "12:34")) << Ranked << true;

    QTest::newRow("one above rank 20 enters last")
        << Ranked << 101 << "3rolls" << false << 1 << "Ed" << "New Top Twenty Score" << "Average Player"
        << QStringList{"play tada.wav"} << StatusIn << "Ed"
        << rankedWith(20, line(101, "Ed", 3, "06/15/01", "12:34")) << Ranked << true;

    // Rank 20 holds 100 and has to be beaten, so the message asks for 100 + 1 = 101. The ordered
    // list stays byte for byte the same and no backup appears, since there is no entry to save.
    QTest::newRow("equal to rank 20 is not entered")
        << Ranked << 100 << "3rolls" << false << 1 << "" << "" << "" << QStringList{"play uhoh.wav"}
        << "Sorry, you need to score at least 101 to make the Top Twenty list." << "Average Player" << Ranked
        << noFile << false;

    QTest::newRow("a 50-character answer keeps 35")
        << noFile << 180 << "3rolls" << false << 1 << "12345678901234567890123456789012345 and fifteen more"
        << "New High Score" << "Good Player" << QStringList{"play clap.wav"} << StatusIn
        << "12345678901234567890123456789012345"
        << line(180, "12345678901234567890123456789012345", 3, "06/15/01", "12:34") + repeat(QuotedEmpty, 19)
        << repeat(QuotedEmpty, 20) << true;

    QTest::newRow("blanks are kept, a name of blanks too")
        << noFile << 60 << "3rolls" << false << 1 << "   " << "New High Score" << "Amateur Player"
        << QStringList{"play clap.wav"} << StatusIn << "   "
        << line(60, "   ", 3, "06/15/01", "12:34") + repeat(QuotedEmpty, 19) << repeat(QuotedEmpty, 20) << true;

    // Cancel after the sort: the file stays as the sort wrote it.
    QTest::newRow("cancel saves nothing")
        << noFile << 150 << "3rolls" << false << 1 << "" << "New High Score" << "Good Player"
        << QStringList{"play clap.wav"} << StatusIn << "" << repeat(SortedEmpty, 20) << noFile << false;

    // An unordered file proves that not even the sort ran.
    const QByteArray unordered = line(5, "Low", 3, "01/01/01", "1:00") + line(90, "High", 3, "01/01/01", "2:00")
        + repeat(SortedEmpty, 18);
    QTest::newRow("unlimited mode used: nothing saved")
        << unordered << 350 << "3rolls" << true << 1 << "X" << "" << "" << none << "Your score will not be saved."
        << "before" << unordered << noFile << false;
    QTest::newRow("unlimited mode used, no file")
        << noFile << 20 << "5rolls" << true << 1 << "X" << "" << "" << none << "Your score will not be saved."
        << "before" << noFile << noFile << false;

    QTest::newRow("sounds off, entered")
        << Ranked << 301 << "3rolls" << false << 0 << "Fay" << "New High Score" << "Expert Player" << none
        << StatusIn << "Fay" << rankedWith(1, line(301, "Fay", 3, "06/15/01", "12:34")) << Ranked << true;
    QTest::newRow("sounds off, not entered")
        << Ranked << 40 << "3rolls" << false << 0 << "" << "" << "" << none
        << "Sorry, you need to score at least 101 to make the Top Twenty list." << "Crappy Player" << Ranked << noFile
        << false;
    // A SoundOn of 2 must be as silent as 0. Testing the value for "not zero" would play tada.wav
    // here and fail this row.
    QTest::newRow("sounds greyed plays nothing")
        << Ranked << 250 << "3rolls" << false << 2 << "Gil" << "New Top Twenty Score" << "Excellent Player" << none
        << StatusIn << "Gil" << rankedWith(3, line(250, "Gil", 3, "06/15/01", "12:34")) << Ranked << true;

    // The empty slot at rank 20 has score 0, and 0 does not beat 0, so at least 1 is needed. The
    // sort has still run by then, which is why a list of twenty empty slots exists although
    // nothing was entered.
    QTest::newRow("zero on an empty list is not entered")
        << noFile << 0 << "3rolls" << false << 1 << "" << "" << "" << QStringList{"play uhoh.wav"}
        << "Sorry, you need to score at least 1 to make the Top Twenty list." << "Crappy Player"
        << repeat(SortedEmpty, 20) << noFile << false;
}

void TestGameOver::evaluation()
{
    QFETCH(QByteArray, before);
    QFETCH(int, total);
    QFETCH(QString, rollMode);
    QFETCH(bool, unlimited);
    QFETCH(int, soundOn);
    QFETCH(QString, answer);
    QFETCH(QString, title);
    QFETCH(QString, defaultText);
    QFETCH(QStringList, sounds);
    QFETCH(QString, status);
    QFETCH(QString, rating);
    QFETCH(QByteArray, datAfter);
    QFETCH(QByteArray, bakAfter);
    QFETCH(bool, shown);

    Run run;
    prepare(run, before);
    run.mod.TotalScore = int16_t(total);
    run.mod.RollMode = rollMode.toStdString();
    run.mod.UnlimitedUsed = unlimited;
    run.mod.SoundOn = int16_t(soundOn);
    // A marker to show whether the rating was touched. The unlimited rows expect it unchanged, the
    // other rows expect it replaced.
    run.mod.Rating = "before";
    run.prompt->answer = answer.toStdString();
    execute(run);

    // An empty title in the row means no prompt is expected. The title and default name are then
    // left unchecked, because the fake has nothing recorded.
    QCOMPARE(run.prompt->asked, title.isEmpty() ? 0 : 1);
    if (!title.isEmpty()) {
        QCOMPARE(QString::fromStdString(run.prompt->title), title);
        QCOMPARE(QString::fromStdString(run.prompt->defaultText), defaultText);
        // The sound has been heard before the prompt comes up.
        QCOMPARE(run.prompt->soundsBefore, run.sound.calls);
    }
    QStringList played;
    for (const std::string& call : run.sound.calls)
        played << QString::fromStdString(call);
    QCOMPARE(played, sounds);
    QCOMPARE(QString::fromStdString(run.mod.StatusText), status);
    // Rating holds the level worked out from the score when the total is not entered, and the
    // answer once the prompt has been used. After Cancel it is therefore empty, not the default
    // name that was offered.
    QCOMPARE(QString::fromStdString(run.mod.Rating), rating);
    QCOMPARE(contents(run, "kwintop.dat"), datAfter);
    QCOMPARE(contents(run, "kwintop.bak"), bakAfter);
    QCOMPARE(run.shown, shown ? 1 : 0);
    if (shown)
        QCOMPARE(run.datWhenShown, datAfter); // shown once the list is final
}

void TestGameOver::hintedGameIsNotSaved_data()
{
    QTest::addColumn<bool>("unlimited");
    QTest::addColumn<QString>("status");
    QTest::newRow("a hint was shown") << false << GameOver::HintShownText;
    // When both reasons apply, the text for unlimited rolls wins over the one for the hint.
    QTest::newRow("unlimited rolls as well") << true << GameOver::NotSavedText;
}

void TestGameOver::hintedGameIsNotSaved()
{
    QFETCH(bool, unlimited);
    QFETCH(QString, status);

    // A total that would be the new highest, on an unordered file that
    // proves not even the sort ran.
    const QByteArray unordered = line(5, "Low", 3, "01/01/01", "1:00") + line(90, "High", 3, "01/01/01", "2:00")
        + repeat(SortedEmpty, 18);
    Run run;
    prepare(run, unordered);
    run.mod.TotalScore = 350;
    run.mod.UnlimitedUsed = unlimited;
    run.mod.Rating = "before";
    run.hinted = true;
    execute(run);

    QCOMPARE(QString::fromStdString(run.mod.StatusText), status);
    QCOMPARE(run.prompt->asked, 0);
    QVERIFY(run.sound.calls.empty());
    QCOMPARE(QString::fromStdString(run.mod.Rating), QStringLiteral("before"));
    QCOMPARE(contents(run, "kwintop.dat"), unordered);
    QCOMPARE(contents(run, "kwintop.bak"), QByteArray());
    QCOMPARE(run.shown, 0);
}

void TestGameOver::promptText_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<int>("total");
    QTest::addColumn<QString>("prompt");

    // The two texts differ in more than their wording: this one has a blank after
    // "Congratulations!" and single blanks round the score, while the top twenty text has no blank
    // there and two on each side of the number. The comparison is exact, so these blanks must be
    // kept.
    QTest::newRow("new highest") << QByteArray() << 123
                                 << " Congratulations! \n\r\n\r Your score of 123 is the new HIGHEST score.\n\r\n\r"
                                    " Please enter your name (35 Char Max). \n\r\n\r"
                                    " Or hit Cancel to not save the score\n\r";
    QTest::newRow("top twenty") << Ranked << 245
                                << " Congratulations!\n\r\n\r Your score of  245  places you in the TOP TWENTY.\n\r\n\r"
                                   " Please enter your name (35 Char Max). \n\r\n\r"
                                   " Or hit Cancel to not save the score\n\r";
}

void TestGameOver::promptText()
{
    QFETCH(QByteArray, before);
    QFETCH(int, total);
    QFETCH(QString, prompt);

    Run run;
    prepare(run, before);
    run.mod.TotalScore = int16_t(total);
    execute(run);
    QCOMPARE(QString::fromStdString(run.prompt->prompt), prompt);

    // On screen each break is one line break and no carriage return shows.
    const QString shown = InputBox::displayText(run.prompt->prompt);
    QVERIFY(!shown.contains(QLatin1Char('\r')));
    // Both texts hold the same breaks: two after the greeting, two after the score, two after the
    // request for a name and one at the end, 2 + 2 + 2 + 1 = 7. Turning each CR into a line break
    // of its own would give 14.
    QCOMPARE(shown.count(QLatin1Char('\n')), 7);
}

void TestGameOver::rating_data()
{
    QTest::addColumn<int>("total");
    QTest::addColumn<QString>("threeRolls");
    QTest::addColumn<QString>("fiveRolls");

    // The totals come in pairs on either side of each limit, such as 49 and 50 or 299 and 300, so
    // a limit that is off by one, or a > in place of >=, fails a row. The last row checks that the
    // top level has no upper end.
    QTest::newRow("0") << 0 << "Crappy Player" << "Crappy but Cheating Player";
    QTest::newRow("49") << 49 << "Crappy Player" << "Crappy but Cheating Player";
    QTest::newRow("50") << 50 << "Amateur Player" << "Amateur but Cheating Player";
    QTest::newRow("99") << 99 << "Amateur Player" << "Amateur but Cheating Player";
    QTest::newRow("100") << 100 << "Average Player" << "Average but Cheating Player";
    QTest::newRow("149") << 149 << "Average Player" << "Average but Cheating Player";
    QTest::newRow("150") << 150 << "Good Player" << "Good but Cheating Player";
    QTest::newRow("199") << 199 << "Good Player" << "Good but Cheating Player";
    QTest::newRow("200") << 200 << "Very Good Player" << "Very Good but Cheating Player";
    QTest::newRow("249") << 249 << "Very Good Player" << "Very Good but Cheating Player";
    QTest::newRow("250") << 250 << "Excellent Player" << "Excellent but Cheating Player";
    QTest::newRow("299") << 299 << "Excellent Player" << "Excellent but Cheating Player";
    QTest::newRow("300") << 300 << "Expert Player" << "Expert but Cheating Player";
    QTest::newRow("1575") << 1575 << "Expert Player" << "Expert but Cheating Player";
}

void TestGameOver::rating()
{
    QFETCH(int, total);
    QFETCH(QString, threeRolls);
    QFETCH(QString, fiveRolls);
    QCOMPARE(QString::fromStdString(GameOver::rating(total, false)), threeRolls);
    QCOMPARE(QString::fromStdString(GameOver::rating(total, true)), fiveRolls);
}

void TestGameOver::nameIsCutByCharacters()
{
    // 40 characters of which many take two or more bytes in UTF-8 (and two
    // UTF-16 units for the last kind); the file gets the first 35, one byte
    // each, '?' for what the code page lacks.
    const QString typed = QString::fromUtf8("Zoë Ærøskøbing-Ångström ") + QString(10, QChar(0x00E9))
        + QString::fromUtf8("\U0001F3B2\U0001F3B2\U0001F3B2\U0001F3B2\U0001F3B2\U0001F3B2");
    // Counts whole characters: 24 in the place name with its blanks, 10 of é and 6 dice make 40.
    // Of these, 24 + 10 + 1 = 35 are kept, so the cut falls right after the first die. Cutting at
    // 35 UTF-16 units would split that die in half, and cutting at 35 bytes would stop well before
    // it.
    QCOMPARE(typed.toUcs4().size(), 40);

    Run run;
    prepare(run, QByteArray());
    run.mod.TotalScore = 77;
    run.prompt->answer = typed.toStdString();
    execute(run);

    const QString expected = QString::fromUtf8("Zoë Ærøskøbing-Ångström ") + QString(10, QChar(0x00E9))
        + QString::fromUtf8("\U0001F3B2");
    QCOMPARE(QString::fromStdString(run.mod.Rating), expected);
    // The literal is split after \xF8 because a hex escape takes in every hex digit that follows;
    // joined up, the b of "bing" would become part of the number. The final ? is the one die that
    // was kept.
    const QByteArray name = QByteArray("Zo\xEB \xC6r\xF8sk\xF8" "bing-\xC5ngstr\xF6m ") + QByteArray(10, '\xE9') + "?";
    // The 4 extra bytes are the score, comma and opening quote, 77," in front of the name.
    QCOMPARE(contents(run, "kwintop.dat").left(name.size() + 4), QByteArray("77,\"") + name);
}

void TestGameOver::writeFailures_data()
{
    QTest::addColumn<QString>("blocked"); // a folder in the way of this file
    QTest::addColumn<int>("asked");

    // The folder stops the first step, the sort at the end of the game, so the player is never
    // asked. In the next row the sort succeeds and the prompt comes up, and only saving the entry
    // fails.
    QTest::newRow("list cannot be written") << "kwintop.dat" << 0;
    QTest::newRow("backup cannot be written") << "kwintop.bak" << 1;
}

void TestGameOver::writeFailures()
{
    QFETCH(QString, blocked);
    QFETCH(int, asked);

    Run run;
    // The list row must start without a file, as otherwise mkdir() could not create a folder of
    // that name.
    prepare(run, blocked == QLatin1String("kwintop.dat") ? QByteArray() : Ranked);
    QVERIFY(QDir(run.dir->path()).mkdir(blocked));
    run.mod.TotalScore = 305;
    run.prompt->answer = "Hal";
    execute(run);

    // The game goes on; the player is told once, the list on disk is
    // untouched and no window shows an entry that was never written.
    QCOMPARE(run.prompt->asked, asked);
    QCOMPARE(QString::fromStdString(run.mod.StatusText), QString::fromLatin1(GameOver::WriteFailedText));
    QCOMPARE(run.shown, 0);
    // The backup comes before the new list: if it cannot be written, the list must not be replaced
    // either.
    if (blocked == QLatin1String("kwintop.bak"))
        QCOMPARE(contents(run, "kwintop.dat"), Ranked);
    // Only files are counted, not the blocking folder. With the backup blocked just the list
    // remains, and with the list blocked nothing does, so a leftover temporary file would show up
    // here.
    QCOMPARE(QDir(run.dir->path()).entryList(QDir::Files | QDir::Hidden).size(),
             blocked == QLatin1String("kwintop.bak") ? 1 : 0);
}

void TestGameOver::anotherGameDuringThePrompt_data()
{
    QTest::addColumn<int>("total");
    QTest::addColumn<std::function<void(const QDir&)>>("meanwhile");
    QTest::addColumn<QByteArray>("datAfter");
    QTest::addColumn<QByteArray>("bakAfter");
    QTest::addColumn<QString>("status");

    // Another game in the same folder, with its own prompt answered at once.
    auto otherGame = [](int total, const char* name) {
        // Runs a complete GameOver of its own, with separate state, sound and prompt, nested
        // inside the first game's ask(). Its date of 14 June and time of 9:59 tell its entry from
        // the first game's in the file. The list has to be free while a prompt is open, or this
        // game could not get its entry in.
        return [total, name](const QDir& dir) {
            ModKwintop mod;
            mod.TotalScore = int16_t(total);
            mod.GameTime = "9:59";
            RecordingSound sound;
            FakePrompt prompt(sound);
            prompt.answer = name;
            const HighScoreFile file(dir);
            GameOver(mod, file, sound, prompt, nullptr, [] { return QDate(2001, 6, 14); })
                .run(GameResult::of(GameState{}, mod, false, {}));
        };
    };
    const QByteArray ay = line(245, "Ay", 3, "06/15/01", "12:34");
    const QByteArray bee = line(301, "Bee", 3, "06/14/01", "9:59");
    const QByteArray lowBee = line(241, "Bee", 3, "06/14/01", "9:59");

    // The backup expected here already has Bee in it, so the list must be read again after the
    // prompt; saving the one read before would wipe out her entry. The cast to std::function is
    // needed because QTest compares the type of each value with that of its column, and a bare
    // lambda has a type of its own.
    QTest::newRow("another game enters above")
        << 245 << std::function<void(const QDir&)>(otherGame(301, "Bee"))
        << rankedWithAll({{301, bee}, {245, ay}}) << rankedWithAll({{301, bee}}) << StatusIn;
    QTest::newRow("another game enters below")
        << 245 << std::function<void(const QDir&)>(otherGame(241, "Bee"))
        << rankedWithAll({{241, lowBee}, {245, ay}}) << rankedWithAll({{241, lowBee}}) << StatusIn;
    // Slots made by a reset have 3 in the rolls field, not 0 as after a sort. Ay now comes first
    // in the list, yet the sound stays the one for the top twenty, as that was decided before the
    // prompt.
    QTest::newRow("the list is reset")
        << 245 << std::function<void(const QDir&)>([](const QDir& dir) { QVERIFY(HighScoreFile(dir).reset()); })
        << ay + repeat("0,\"\",3,\"\",\"\"\r\n", 19) << repeat("0,\"\",3,\"\",\"\"\r\n", 20) << StatusIn;
    // Twenty better games since: there is no room left, and the player is
    // told what it now takes.
    QByteArray better;
    // The scores run from 290 down to 271, so 245 no longer fits and the message asks for 271 + 1
    // = 272. No entry is saved, hence no backup.
    for (int i = 0; i < 20; ++i)
        better += line(290 - i, "Better", 3, "06/14/01", "9:59");
    QTest::newRow("the list fills with better scores")
        << 245
        << std::function<void(const QDir&)>([better](const QDir& dir) {
               QFile f(dir.filePath("kwintop.dat"));
               QVERIFY(f.open(QIODevice::WriteOnly) && f.write(better) == better.size());
           })
        << better << QByteArray() << "Sorry, you need to score at least 272 to make the Top Twenty list.";
}

void TestGameOver::anotherGameDuringThePrompt()
{
    QFETCH(int, total);
    QFETCH(std::function<void(const QDir&)>, meanwhile);
    QFETCH(QByteArray, datAfter);
    QFETCH(QByteArray, bakAfter);
    QFETCH(QString, status);

    Run run;
    prepare(run, Ranked);
    run.mod.TotalScore = int16_t(total);
    run.prompt->answer = "Ay";
    run.prompt->whileOpen = [&run, meanwhile] { meanwhile(QDir(run.dir->path())); };
    execute(run);

    QCOMPARE(run.prompt->asked, 1);
    QCOMPARE(QString::fromStdString(run.mod.StatusText), status);
    QCOMPARE(contents(run, "kwintop.dat"), datAfter);
    QCOMPARE(contents(run, "kwintop.bak"), bakAfter);
    QCOMPARE(run.shown, status == QLatin1String(StatusIn) ? 1 : 0);
    // One sound in all: a score that loses its place during the prompt does not get uhoh.wav as
    // well.
    QCOMPARE(run.sound.calls, std::vector<std::string>{"play tada.wav"});
}

void TestGameOver::damagedListIsKept_data()
{
    QTest::addColumn<int>("total");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QByteArray>("datAfter");
    QTest::addColumn<QString>("status");

    // The status line has room for one line: it tells where the list went.
    const QString note = QStringLiteral("The damaged high-score list was kept as kwintop.dat.damaged.");
    // At 60 points the status would normally say that 101 are needed; the note about the damaged
    // list takes its place. In the other two rows it replaces the unchanged status in the same
    // way.
    QTest::newRow("not entered") << 60 << "" << Ranked << note;
    QTest::newRow("cancelled") << 250 << "" << Ranked << note;
    QTest::newRow("entered") << 250 << "Jo" << rankedWith(3, line(250, "Jo", 3, "06/15/01", "12:34")) << note;
}

void TestGameOver::damagedListIsKept()
{
    QFETCH(int, total);
    QFETCH(QString, answer);
    QFETCH(QByteArray, datAfter);
    QFETCH(QString, status);

    // Something after the twentieth line: no reader takes it, and the
    // first rewrite, the sort at the end of the game, keeps it first.
    const QByteArray damaged = Ranked + "a twenty-first line\r\n";
    Run run;
    prepare(run, damaged);
    run.mod.TotalScore = int16_t(total);
    run.prompt->answer = answer.toStdString();
    execute(run);

    QCOMPARE(QString::fromStdString(run.mod.StatusText), status);
    QCOMPARE(contents(run, "kwintop.dat.damaged"), damaged);
    QCOMPARE(contents(run, "kwintop.dat"), datAfter);
    // The list as it stood is in the backup: from the sort, and again from
    // the entry.
    QCOMPARE(contents(run, "kwintop.bak"), Ranked);
    // The list, its backup and the damaged copy; a temporary or other helper file left behind
    // would make it more than three.
    QCOMPARE(QDir(run.dir->path()).entryList(QDir::Files | QDir::Hidden).size(), 3);
}

// Says when the other game takes the list: before the first one ends, so the sort has to wait, or
// while the prompt is open, so that saving the typed name has to wait. Declaring it as a metatype
// lets QTest keep it in a column.
enum class HeldFrom { TheStart, ThePrompt };
Q_DECLARE_METATYPE(HeldFrom)

void TestGameOver::waitsForTheListWithoutBlocking_data()
{
    QTest::addColumn<HeldFrom>("heldFrom");
    QTest::addColumn<int>("releasedAfterMs"); // -1: never
    QTest::addColumn<int>("asked");
    QTest::addColumn<bool>("entered");

    QTest::newRow("held at the end of the game, let go in time") << HeldFrom::TheStart << 1200 << 1 << true;
    QTest::newRow("taken while the name is typed, let go in time") << HeldFrom::ThePrompt << 1200 << 1 << true;
    QTest::newRow("held at the end of the game for good") << HeldFrom::TheStart << -1 << 0 << false;
    QTest::newRow("taken while the name is typed, for good") << HeldFrom::ThePrompt << -1 << 1 << false;
}

void TestGameOver::waitsForTheListWithoutBlocking()
{
    QFETCH(HeldFrom, heldFrom);
    QFETCH(int, releasedAfterMs);
    QFETCH(int, asked);
    QFETCH(bool, entered);

    // Another game holds the list; only the event loop of this thread can
    // let it go, so the entry gets in only if the wait leaves the loop
    // running. The loop's own ticks show how long it was held up at most.
    Run run;
    prepare(run, Ranked);
    run.mod.TotalScore = 245;
    run.prompt->answer = "Ay";
    // When the list is never let go, the wait must give up, so it is kept short at 1500 ms.
    // Otherwise 20000 ms leaves ample room for a release after 1200 ms, and running out of
    // patience cannot be what ends the wait.
    run.patience = std::chrono::milliseconds(releasedAfterMs < 0 ? 1500 : 20000);
    // Declared after `run`, so it is destroyed first and the holder is gone before the folder is
    // removed.
    std::unique_ptr<OtherGameHolds> other;
    // Called before the run or from inside the prompt, and the release time counts from that call.
    // The single-shot timer needs this thread's event loop, which is what ties the release to a
    // wait that keeps the loop going.
    auto hold = [&] {
        other = std::make_unique<OtherGameHolds>(run.dir->path());
        QVERIFY(other->held());
        if (releasedAfterMs >= 0)
            QTimer::singleShot(releasedAfterMs, [&other] { other->release(); });
    };
    if (heldFrom == HeldFrom::TheStart)
        hold();
    else
        run.prompt->whileOpen = hold;

    QElapsedTimer clock;
    clock.start();
    qint64 lastTick = 0;
    qint64 longestGap = 0;
    QTimer ticks;
    ticks.setInterval(20);
    // Each tick measures the time since the one before. Ticks are due every 20 ms, so the limit of
    // 500 ms below allows for a slow machine but not for a wait that blocks for half a second at a
    // time.
    connect(&ticks, &QTimer::timeout, [&] {
        longestGap = std::max(longestGap, clock.elapsed() - lastTick);
        lastTick = clock.elapsed();
    });
    ticks.start();
    execute(run);
    ticks.stop();

    QVERIFY2(longestGap < 500, qPrintable(QStringLiteral("the event loop stood still for %1 ms").arg(longestGap)));
    QVERIFY(clock.elapsed() >= (releasedAfterMs < 0 ? 1500 : releasedAfterMs));
    // The status line said why the game waited, and then what it said before.
    QVERIFY(run.statusShown.size() >= 2);
    QCOMPARE(QString::fromStdString(run.statusShown.front()), QString::fromLatin1(GameOver::WaitingText));
    // This holds in the rows that fail too: the earlier status is shown again when the wait ends,
    // and the failure text is then found in StatusText.
    QCOMPARE(QString::fromStdString(run.statusShown.back()), QString::fromLatin1(StatusIn));
    QCOMPARE(run.prompt->asked, asked);
    if (asked)
        QCOMPARE(run.mod.Rating, std::string("Ay")); // the typed name is kept through the wait
    QCOMPARE(QString::fromStdString(run.mod.StatusText),
             entered ? QString::fromLatin1(StatusIn) : QString::fromLatin1(GameOver::WriteFailedText));
    QCOMPARE(run.saveFailed, !entered);
    QCOMPARE(run.shown, entered ? 1 : 0);
    QCOMPARE(contents(run, "kwintop.dat"), entered ? rankedWith(5, line(245, "Ay", 3, "06/15/01", "12:34")) : Ranked);
}

void TestGameOver::inputBox()
{
    InputBox box;
    const std::string prompt = " Congratulations!\n\r\n\r Your score of  212  places you in the TOP TWENTY.\n\r";

    struct Seen {
        QString title, label, field;
        bool twoButtons = false;
    };
    auto seen = std::make_shared<Seen>();
    // Has to be called before box.ask(), which does not return until its dialog closes. The zero
    // timer fires inside the dialog's own event loop, notes what the dialog shows and then closes
    // it. A null text stands for Cancel; any other text, even an empty one, is typed in and
    // accepted.
    auto answer = [seen](const QString& typed) {
        QTimer::singleShot(0, [seen, typed] {
            auto* dialog = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            seen->title = dialog->windowTitle();
            seen->label = dialog->labelText();
            seen->field = dialog->textValue();
            seen->twoButtons = dialog->findChildren<QPushButton*>().size() == 2;
            if (typed.isNull()) {
                dialog->reject();
            } else {
                dialog->setTextValue(typed);
                dialog->accept();
            }
        });
    };

    answer(QStringLiteral("Ivy"));
    QCOMPARE(box.ask(prompt, "New Top Twenty Score", "Very Good Player"), std::string("Ivy"));
    QCOMPARE(seen->title, QStringLiteral("New Top Twenty Score"));
    QCOMPARE(seen->label, QStringLiteral(" Congratulations!\n\n Your score of  212  places you in the TOP TWENTY.\n"));
    QCOMPARE(seen->field, QStringLiteral("Very Good Player"));
    QVERIFY(seen->twoButtons);

    answer(QString());
    QCOMPARE(box.ask(prompt, "New Top Twenty Score", "Very Good Player"), std::string());
}

// inputBox() opens a real dialog, which needs the QApplication this macro creates;
// QTEST_GUILESS_MAIN would provide only a QCoreApplication.
QTEST_MAIN(TestGameOver)
#include "tst_gameover.moc"
