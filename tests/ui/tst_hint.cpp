#include "BoardEnvironment.h"
#include "ChanceEngine.h"
#include "ChanceHint.h"
#include "StrategyLibrary.h"
#include "TurnAdvisor.h"
#include "frmDice.h"
#include "frmHint.h"
#include "frmNumbers.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include <condition_variable>
#include <mutex>

using namespace kwintop;

namespace {

QString text(const QWidget* window, const char* label)
{
    return control<QLabel>(window, QLatin1String(label))->text();
}

bool sameShared(const ModKwintop& a, const ModKwintop& b)
{
    return a.TotalScore == b.TotalScore && a.SortedDice == b.SortedDice && a.TestScore == b.TestScore
        && a.StatusText == b.StatusText && a.GameTime == b.GameTime && a.RollMode == b.RollMode
        && a.UnlimitedUsed == b.UnlimitedUsed && a.Rating == b.Rating;
}

// Dice that look random but come out the same every run.
std::vector<int> someFaces(int count)
{
    std::vector<int> faces;
    std::uint32_t x = 12345;
    for (int i = 0; i < count; ++i) {
        x = x * 1103515245u + 12345u;
        faces.push_back(static_cast<int>((x >> 16) % 6) + 1);
    }
    return faces;
}

const char* const BoxButtons[BoxCount] = {"cmdOnes", "cmdTwos", "cmdThrees", "cmdFours", "cmdFives",
                                          "cmdSixes", "cmd3ofKind", "cmd4ofKind", "cmdFullHouse",
                                          "cmdSmlStraight", "cmdLgeStraight", "cmdKwintop", "cmdChance",
                                          "cmdKwintopBonus"};

} // namespace

// The hint on both boards: the best play now beside the board, "not ready"
// while the table is being worked out, nothing on the board touched, no
// advice with unlimited rolls, and the review once the game is over.
class TestHint : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void adviceBesideTheBoard_data();
    void adviceBesideTheBoard();
    void adviceInWords_data();
    void adviceInWords();
    void bestPlayAsksFirst_data();
    void bestPlayAsksFirst();
    void noQuestionWhereNothingIsLost();
    void notReadyWhileWorkedOut();
    void hintChangesNothing_data();
    void hintChangesNothing();
    void theGameMovingOnPutsTheHintAway();
    void noAdviceWithUnlimitedRolls();
    void fiveRollsHaveTheirOwnAdvice();
    void reviewOfTheGame_data();
    void reviewOfTheGame();
    void chancesOfTheTopTwenty_data();
    void chancesOfTheTopTwenty();
    void chancesOfAPositionLeftAreNeverShown();

private:
    // A library that hands out copies of the tables made once for the run.
    StrategyLibrary::Solver copies()
    {
        return [this](int rolls, const std::atomic<bool>&) {
            return std::make_unique<StrategyTable>(rolls == 5 ? *m_five : *m_three);
        };
    }
    std::unique_ptr<Board> open(bool dice, std::initializer_list<int> firstDice)
    {
        std::unique_ptr<Board> board;
        if (dice)
            board = openBoard<frmDice>(*m_env, firstDice, m_library.get());
        else
            board = openBoard<frmNumbers>(*m_env, firstDice, m_library.get());
        board->move(0, 0); // room on the right for the hint
        return board;
    }
    static void press(QWidget* board, const char* name, Qt::MouseButton button = Qt::LeftButton)
    {
        auto* b = control<QPushButton>(board, QLatin1String(name));
        QTest::mousePress(b, button);
        QTest::mouseRelease(b, button);
    }
    static void fillFirstOpenBox(QWidget* board)
    {
        for (const char* name : BoxButtons) {
            if (control<QPushButton>(board, QLatin1String(name))->isEnabled()) {
                press(board, name);
                return;
            }
        }
    }
    static void enterCode(QWidget* board, const QString& code)
    {
        QTest::mouseClick(control(board, QStringLiteral("cmdPW")), Qt::LeftButton);
        auto* entry = control<QLineEdit>(board, QStringLiteral("txtPswd"));
        QTest::keyClicks(entry, code);
        QTest::keyClick(entry, Qt::Key_Return);
    }
    // H where the keyboard is, as the player presses it, with Show for the
    // question that comes while the game could still enter the top twenty;
    // then the hint as it shows once it has stopped waiting.
    void pressH(Board* board, const QString& answer = QStringLiteral("Show"), bool dontAskAgain = false)
    {
        if (m_question)
            m_question->stop = true; // one answer at a time
        m_question = answerBestPlayQuestion(answer, dontAskAgain);
        QWidget* focus = board->focusWidget();
        QTest::keyClick(focus ? focus : board, Qt::Key_H);
    }
    frmHint* hint(Board* board)
    {
        pressH(board);
        frmHint* window = board->hintWindow();
        if (!window || !QTest::qWaitFor([window] {
                return !text(window, "lblHintBody").startsWith(QLatin1String("Working out"));
            }, 10000))
            return nullptr;
        // The keyboard stays with the board (some platforms hand it back).
        if (!QTest::qWaitFor([board] { return board->isActiveWindow(); }))
            return nullptr;
        return window;
    }

    std::unique_ptr<StrategyTable> m_three, m_five;
    std::shared_ptr<SeenQuestion> m_question; // the question at the last H, if one came
    std::unique_ptr<BoardEnvironment> m_env;
    std::unique_ptr<StrategyLibrary> m_library;
};

void TestHint::initTestCase()
{
    m_three = StrategyTable::solve(3);
    m_five = StrategyTable::solve(5);
    QVERIFY(m_three && m_five);
}

void TestHint::init()
{
    m_env = std::make_unique<BoardEnvironment>();
    BoardEnvironment::store("Config/Warning", QStringLiteral("0"));
    m_library = std::make_unique<StrategyLibrary>(copies());
}

void TestHint::cleanup()
{
    m_library.reset();
    m_env.reset();
}

void TestHint::adviceBesideTheBoard_data()
{
    QTest::addColumn<bool>("dice");
    QTest::newRow("numbers board") << false;
    QTest::newRow("dice board") << true;
}

void TestHint::adviceBesideTheBoard()
{
    QFETCH(bool, dice);
    auto board = open(dice, {1, 2, 3, 4, 5});
    QVERIFY(!board->hintWindow()); // nothing made before the first H

    frmHint* window = hint(board.get());
    QVERIFY(window);
    QVERIFY(window->isVisible());
    QCOMPARE(text(window, "lblHintTitle"), QStringLiteral("Best play now"));
    QCOMPARE(text(window, "lblHintBody"),
             QStringLiteral("2 rolls left.\n\n"
                            "Best: Fill Lge Straight with 40 points.\n"
                            "Expected final score: 263.59"));
    QCOMPARE(text(window, "lblHintNote"), QStringLiteral("A game with a hint is not entered in the top twenty."));
    QVERIFY(board->game().hintShown());

    // Beside the board, top edges level, the board still the active window.
    QVERIFY(window->frameGeometry().left() > board->frameGeometry().right());
    QCOMPARE(window->frameGeometry().top(), board->frameGeometry().top());
    QVERIFY(board->isActiveWindow());
}

void TestHint::adviceInWords_data()
{
    // First dice, the boxes left open (empty: all), and the hint's lines
    // after the count of rolls left.
    QTest::addColumn<QList<int>>("dice");
    QTest::addColumn<QList<int>>("openBoxes");
    QTest::addColumn<QString>("advice");
    QTest::newRow("a straight held smallest first, then which dice")
        << QList<int>{4, 3, 5, 2, 2} << QList<int>{}
        << QStringLiteral("Best: Hold 2 3 4 5 (dice 1, 2, 3 and 4) and roll.\n"
                          "Expected final score: 256.74\n\n"
                          "Next best: Hold 2 2 (dice 4 and 5) and roll.\n"
                          "Expected final score: 252.38");
    // Holding 4 4 with a 3 or a 1 besides comes next in points, but is the
    // same decision made worse; the next best is to stop now.
    QTest::newRow("only Fours open: the next best is another decision")
        << QList<int>{4, 3, 4, 1, 6} << QList<int>{Fours}
        << QStringLiteral("Best: Hold 4 4 (dice 1 and 3) and roll.\n"
                          "Expected final score: 11.67\n\n"
                          "Next best: Fill Fours with 8 points.\n"
                          "Expected final score: 8.00");
}

void TestHint::adviceInWords()
{
    QFETCH(QList<int>, dice);
    QFETCH(QList<int>, openBoxes);
    auto board = open(false, {dice[0], dice[1], dice[2], dice[3], dice[4]});
    if (!openBoxes.isEmpty()) {
        // The last turn of a game with only these boxes left.
        GameState& state = board->game().state();
        for (int box = 0; box < ScoredBoxCount; ++box)
            state.BoxOpen[box] = openBoxes.contains(box);
        state.TurnsDone = 12;
    }
    frmHint* window = hint(board.get());
    QVERIFY(window);
    const QString body = text(window, "lblHintBody");
    QFETCH(QString, advice);
    QCOMPARE(body.section(QStringLiteral("\n\n"), 1), advice);
}

void TestHint::bestPlayAsksFirst_data()
{
    QTest::addColumn<bool>("dice");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("dontAskAgain");
    QTest::newRow("numbers board, Show") << false << "Show" << false;
    QTest::newRow("dice board, Cancel") << true << "Cancel" << false;
    QTest::newRow("numbers board, Show and don't ask again") << false << "Show" << true;
    QTest::newRow("dice board, Cancel and don't ask again") << true << "Cancel" << true;
}

void TestHint::bestPlayAsksFirst()
{
    QFETCH(bool, dice);
    QFETCH(QString, answer);
    QFETCH(bool, dontAskAgain);
    auto board = open(dice, {2, 2, 5, 3, 3});
    const GameState state = board->game().state();
    const QByteArray config = m_env->configFile();

    pressH(board.get(), answer, dontAskAgain);
    QTRY_VERIFY(m_question->seen);
    QCOMPARE(m_question->title, QStringLiteral("Best Play Now"));
    QCOMPARE(m_question->text, QStringLiteral("Best play keeps this game out of the top twenty. Show it anyway?"));
    QCOMPARE(m_question->buttons, QStringList({QStringLiteral("Cancel"), QStringLiteral("Show")}));
    QCOMPARE(m_question->defaultButton, QStringLiteral("Show"));
    QCOMPARE(m_question->checkBox, QStringLiteral("Don't ask again"));
    QVERIFY(!m_question->checkBoxTicked);

    const bool shown = answer == QLatin1String("Show");
    QTRY_COMPARE(board->hintWindow() && board->hintWindow()->isVisible(), shown);
    QTRY_COMPARE_WITH_TIMEOUT(board->game().hintShown(), shown, 10000);
    QVERIFY(sameState(board->game().state(), state));
    // Kept beside the player's settings, not among them; a Cancel keeps nothing.
    const bool kept = shown && dontAskAgain;
    QCOMPARE(BoardEnvironment::stored("BestPlay/AskFirst"), kept ? QStringLiteral("0") : QString());
    QSettings store(QStringLiteral("Kwintop"), QStringLiteral("Kwintop"));
    store.beginGroup(QStringLiteral("Config"));
    QVERIFY(store.childKeys().isEmpty() || !store.childKeys().contains(QStringLiteral("AskFirst")));
    QCOMPARE(m_env->configFile(), config);

    // Shown, the game is out of the top twenty: nothing more to ask. After
    // a Cancel the question comes again.
    pressH(board.get(), QStringLiteral("Cancel"));
    QTRY_VERIFY(shown ? board->hintWindow()->isVisible() : m_question->seen);
    if (shown)
        QVERIFY(!QTest::qWaitFor([this] { return m_question->seen; }, 300));

    // A new game asks again, unless the player said not to.
    QTest::keyClick(board.get(), Qt::Key_S, Qt::AltModifier); // Re&start
    QTRY_VERIFY(!board->game().hintShown());
    pressH(board.get(), QStringLiteral("Show"));
    QTRY_VERIFY(board->hintWindow() && board->hintWindow()->isVisible());
    QCOMPARE(m_question->seen, !kept);
    QTRY_VERIFY_WITH_TIMEOUT(board->game().hintShown(), 10000);
}

void TestHint::noQuestionWhereNothingIsLost()
{
    // Unlimited rolls: the game is out of the top twenty already, and there
    // is no advice.
    auto board = open(true, {1, 1, 2, 2, 3});
    enterCode(board.get(), QStringLiteral("marble"));
    frmHint* window = hint(board.get());
    QVERIFY(window);
    QVERIFY(!m_question->seen);
    QCOMPARE(text(window, "lblHintBody"), QStringLiteral("No advice with unlimited rolls per turn."));
}

void TestHint::notReadyWhileWorkedOut()
{
    // A solver held back until the test lets it go.
    std::mutex mutex;
    std::condition_variable go;
    bool released = false;
    m_library = std::make_unique<StrategyLibrary>([&](int rolls, const std::atomic<bool>& cancel) {
        std::unique_lock lock(mutex);
        while (!released && !cancel)
            go.wait_for(lock, std::chrono::milliseconds(5));
        return std::make_unique<StrategyTable>(rolls == 5 ? *m_five : *m_three);
    });
    auto board = open(false, {6, 6, 6, 2, 3});

    pressH(board.get());
    frmHint* window = board->hintWindow();
    QVERIFY(window && window->isVisible());
    QCOMPARE(text(window, "lblHintBody"),
             QStringLiteral("Working out the best play for 3 rolls per turn. Play on meanwhile: the hint shows "
                            "here when it is ready."));
    QVERIFY(!board->game().hintShown()); // nothing was advised yet

    // The game goes on meanwhile, and that puts the waiting hint away.
    m_env->random.queueRoll({6, 6, 6, 6, 1}, board->game().state().HoldFlag);
    press(board.get(), "cmdRoll");
    QCOMPARE(board->game().state().RollNum, int16_t(2));
    QVERIFY(!window->isVisible());

    // Asked again, it fills itself in as soon as the table is there.
    pressH(board.get());
    QVERIFY(text(window, "lblHintBody").startsWith(QLatin1String("Working out")));
    {
        std::lock_guard lock(mutex);
        released = true;
    }
    go.notify_all();
    QTRY_VERIFY_WITH_TIMEOUT(text(window, "lblHintBody").startsWith(QLatin1String("1 roll left.")), 10000);
    QVERIFY(board->game().hintShown());
}

void TestHint::hintChangesNothing_data()
{
    QTest::addColumn<bool>("dice");
    QTest::addColumn<int>("rolls"); // rolls to make first; -1: play the game to its end
    QTest::newRow("numbers board, first roll") << false << 0;
    QTest::newRow("dice board, choosing") << true << 2;
    QTest::newRow("numbers board, game over") << false << -1;
    QTest::newRow("dice board, game over") << true << -1;
}

void TestHint::hintChangesNothing()
{
    QFETCH(bool, dice);
    QFETCH(int, rolls);
    auto board = open(dice, {2, 2, 5, 3, 3});
    for (int face : someFaces(2000))
        m_env->random.queueFaces({face});
    Game& game = board->game();
    QTest::mouseClick(control<QPushButton>(board.get(), QStringLiteral("cmdHold(1)")), Qt::LeftButton);
    for (int r = 0; r < rolls; ++r)
        press(board.get(), "cmdRoll", Qt::RightButton);
    if (rolls < 0) {
        for (int turns = 0; !game.state().GameOverFlag && turns < 30; ++turns)
            fillFirstOpenBox(board.get());
        QVERIFY(game.state().GameOverFlag);
    }

    const GameState state = game.state();
    const ModKwintop shared = m_env->mod;
    const QImage looks = board->grab().toImage();
    QWidget* focus = board->focusWidget();

    frmHint* window = hint(board.get());
    QVERIFY(window && window->isVisible());
    QVERIFY(sameState(game.state(), state));
    QVERIFY(sameShared(m_env->mod, shared));
    QCOMPARE(board->focusWidget(), focus);
    QVERIFY(board->grab().toImage() == looks);
}

void TestHint::theGameMovingOnPutsTheHintAway()
{
    auto board = open(true, {4, 4, 1, 2, 6});
    frmHint* window = hint(board.get());
    QVERIFY(text(window, "lblHintBody").startsWith(QLatin1String("2 rolls left.")));

    press(board.get(), "cmdRoll", Qt::RightButton);
    QVERIFY(!window->isVisible());
    window = hint(board.get());
    QVERIFY(text(window, "lblHintBody").startsWith(QLatin1String("1 roll left.")));

    // A click on the window puts it away; holding a die leaves it up.
    QTest::mouseClick(control<QPushButton>(board.get(), QStringLiteral("cmdHold(0)")), Qt::LeftButton);
    QVERIFY(window->isVisible());
    QTest::mouseClick(window, Qt::LeftButton);
    QVERIFY(!window->isVisible());

    // So does Esc, wherever the board's keyboard focus is.
    window = hint(board.get());
    QWidget* focus = QApplication::focusWidget();
    QVERIFY(focus && board->isAncestorOf(focus));
    QTest::keyClick(focus, Qt::Key_Escape);
    QVERIFY(!window->isVisible());

    window = hint(board.get());
    press(board.get(), "cmdOnes");
    QVERIFY(!window->isVisible());
    window = hint(board.get());
    QTest::keyClick(board.get(), Qt::Key_S, Qt::AltModifier); // Re&start
    QTRY_VERIFY(!window->isVisible());
    QVERIFY(!board->game().hintShown()); // a new game, unmarked

    window = hint(board.get());
    board->close(); // the hint goes with its board
    QVERIFY(!window->isVisible());
}

void TestHint::noAdviceWithUnlimitedRolls()
{
    auto board = open(false, {1, 1, 2, 2, 3});
    enterCode(board.get(), QStringLiteral("marble"));
    QCOMPARE(board->game().state().RollsAllowed, int16_t(999));
    frmHint* window = hint(board.get());
    QCOMPARE(text(window, "lblHintBody"), QStringLiteral("No advice with unlimited rolls per turn."));
    QVERIFY(!board->game().hintShown());
}

void TestHint::fiveRollsHaveTheirOwnAdvice()
{
    auto board = open(true, {1, 1, 2, 2, 3});
    enterCode(board.get(), QStringLiteral("tulip"));
    frmHint* window = hint(board.get());
    QVERIFY(text(window, "lblHintBody").startsWith(QLatin1String("4 rolls left.\n\nBest: ")));
    QVERIFY(board->game().hintShown());
}

void TestHint::reviewOfTheGame_data()
{
    QTest::addColumn<bool>("dice");
    QTest::addColumn<bool>("best");
    QTest::newRow("numbers board, best play") << false << true;
    QTest::newRow("dice board, first open box") << true << false;
}

void TestHint::reviewOfTheGame()
{
    QFETCH(bool, dice);
    QFETCH(bool, best);
    auto board = open(dice, {3, 1, 4, 1, 5});
    for (int face : someFaces(4000))
        m_env->random.queueFaces({face});
    Game& game = board->game();
    TurnAdvisor advisor(*m_three);

    // Play the game out with the mouse, either as the table advises or by
    // filling the first open box at once.
    for (int moves = 0; !game.state().GameOverFlag && moves < 200; ++moves) {
        if (!best) {
            fillFirstOpenBox(board.get());
            continue;
        }
        const Choice c = advisor.choices(TurnPosition::of(game.state(), m_env->mod.TotalScore)).front();
        if (c.kind == Choice::Kind::Fill) {
            press(board.get(), BoxButtons[c.box]);
            continue;
        }
        for (int i = 0; i < DiceCount; ++i)
            if (game.state().HoldFlag[i] != c.hold[i])
                QTest::mouseClick(control<QPushButton>(board.get(), arrayName("cmdHold", i)), Qt::LeftButton);
        press(board.get(), "cmdRoll");
    }
    QVERIFY(game.state().GameOverFlag);
    QVERIFY(!game.hintShown());

    frmHint* window = hint(board.get());
    QVERIFY(!m_question->seen); // the review costs the game nothing
    QCOMPARE(text(window, "lblHintTitle"), QStringLiteral("Review of this game"));
    QCOMPARE(window->windowTitle(), QStringLiteral("Review of this game"));
    const QString body = text(window, "lblHintBody");
    // The window has grown to show every wrapped line.
    const auto* label = control<QLabel>(window, QStringLiteral("lblHintBody"));
    QVERIFY(label->height() >= label->heightForWidth(label->width()));
    if (best) {
        QCOMPARE(body, QStringLiteral("Every choice was the best play: the cost is 0."));
        return;
    }
    const QStringList lines = body.split('\n');
    QCOMPARE(lines.size(), 7);
    QVERIFY(QRegularExpression(QStringLiteral("^Your choices cost \\d+\\.\\d\\d points against the best play\\.$"))
                .match(lines[0]).hasMatch());
    QCOMPARE(lines[2], QStringLiteral("The costliest choices:"));
    const QRegularExpression choice(QStringLiteral(
        "^Turn \\d+, after roll 1: you filled [^;]+ with \\d+ points?; best was to [^.]+\\. Cost \\d+\\.\\d\\d points\\.$"));
    QVERIFY2(choice.match(lines[4]).hasMatch(), qPrintable(lines[4]));
    QVERIFY2(choice.match(lines[6]).hasMatch(), qPrintable(lines[6]));
}

void TestHint::chancesOfTheTopTwenty_data()
{
    QTest::addColumn<bool>("dice");
    QTest::addColumn<bool>("unlimitedUsed");
    QTest::newRow("numbers board") << false << false;
    QTest::newRow("dice board") << true << false;
    QTest::newRow("unlimited rolls used in the game") << false << true;
}

void TestHint::chancesOfTheTopTwenty()
{
    QFETCH(bool, dice);
    QFETCH(bool, unlimitedUsed);
    // Eleven boxes filled with the mouse, 4 of Kind and Chance left, and
    // 3 4 5 4 5 thrown for the last turns: 214 points so far.
    auto board = open(dice, {1, 1, 1, 2, 3});
    const std::initializer_list<int> throws[] = {{2, 2, 2, 5, 6}, {3, 3, 3, 1, 1}, {4, 4, 4, 1, 1},
                                                 {5, 5, 5, 1, 1}, {6, 6, 6, 1, 1}, {6, 6, 6, 2, 1},
                                                 {2, 2, 3, 3, 3}, {1, 2, 3, 4, 6}, {2, 3, 4, 5, 6},
                                                 {1, 2, 3, 4, 6}, {3, 4, 5, 4, 5}};
    const char* const boxes[] = {"cmdOnes", "cmdTwos", "cmdThrees", "cmdFours", "cmdFives", "cmdSixes",
                                 "cmd3ofKind", "cmdFullHouse", "cmdSmlStraight", "cmdLgeStraight", "cmdKwintop"};
    for (int i = 0; i < 11; ++i) {
        m_env->random.queueRoll(throws[i], std::array<bool, DiceCount>{});
        press(board.get(), boxes[i]);
    }
    QCOMPARE(m_env->mod.TotalScore, int16_t(214));
    m_env->mod.UnlimitedUsed = unlimitedUsed;

    // The list as it stands when the hint opens: 236 to enter, 274 to
    // beat the highest.
    HighScoreList list{};
    for (int i = 0; i < HighScoreCount; ++i)
        list[i].Score = static_cast<int16_t>(273 - 2 * i);
    int reads = 0;
    board->setTopTwentyReader([&] {
        ++reads;
        return list;
    });
    frmHint* window = hint(board.get());
    QVERIFY(window);
    const QString body = text(window, "lblHintBody");
    QVERIFY2(body.startsWith(QLatin1String("2 rolls left.\n\nBest: ")), qPrintable(body));
    if (unlimitedUsed) {
        QVERIFY2(!body.contains(QLatin1String("top twenty")), qPrintable(body));
        return;
    }
    QCOMPARE(reads, 1);
    ChanceEngine engine(3, m_three.get());
    QStringList expected;
    for (const std::string& line :
         ChanceHint::lines(engine, TurnPosition::of(board->game().state(), m_env->mod.TotalScore), 235, 273))
        expected << QString::fromStdString(line);
    QCOMPARE(expected.size(), 2);
    QVERIFY(expected[0].startsWith(QLatin1String("To enter the top twenty you need 22 more points. Best chance: ")));
    QVERIFY(expected[1].startsWith(QLatin1String("For a new highest score you need 60 more points.")));
    // The best play shows at once; the chances follow from their own thread.
    const QString answer = QLatin1String("\n\n") + expected.join('\n');
    QVERIFY2(body.endsWith(answer)
                 || body.endsWith(QLatin1String("\n\nWorking out the chances of entering the top twenty...")),
             qPrintable(body));
    QTRY_VERIFY2(text(window, "lblHintBody").endsWith(answer), qPrintable(text(window, "lblHintBody")));
    // The best play's lines stay as they were.
    QCOMPARE(text(window, "lblHintBody"), body.left(body.lastIndexOf(QLatin1String("\n\n"))) + answer);
    // The window has grown to show every wrapped line.
    const auto* label = control<QLabel>(window, QStringLiteral("lblHintBody"));
    QVERIFY(label->height() >= label->heightForWidth(label->width()));

    // The list is read again at the next hint: someone else's game may
    // have entered it meanwhile.
    list.fill(HighScoreRecord{});
    press(board.get(), "cmdRoll", Qt::RightButton);
    window = hint(board.get());
    QCOMPARE(reads, 2);
    QTRY_VERIFY2(text(window, "lblHintBody").endsWith(QLatin1String("The top twenty has a free place: any score enters.\n"
                                                                "Any score is a new highest score.")),
             qPrintable(text(window, "lblHintBody")));
}

void TestHint::chancesOfAPositionLeftAreNeverShown()
{
    // Five rolls a turn and the six lower boxes but Kwintop filled, seven
    // open: the first question of the game takes the chance engine a good
    // while.
    auto board = open(false, {1, 1, 1, 2, 3});
    enterCode(board.get(), QStringLiteral("tulip"));
    const std::initializer_list<int> throws[] = {{2, 2, 2, 5, 6}, {3, 3, 3, 3, 1}, {2, 2, 3, 3, 3},
                                                 {1, 2, 3, 4, 6}, {2, 3, 4, 5, 6}, {6, 6, 5, 4, 1}, {1, 1, 1, 4, 5}};
    const char* const boxes[] = {"cmd3ofKind", "cmd4ofKind", "cmdFullHouse", "cmdSmlStraight", "cmdLgeStraight",
                                 "cmdChance"};
    for (int i = 0; i < 6; ++i) {
        m_env->random.queueRoll(throws[i], std::array<bool, DiceCount>{});
        press(board.get(), boxes[i]);
    }
    HighScoreList list{};
    for (int i = 0; i < HighScoreCount; ++i)
        list[i].Score = static_cast<int16_t>(273 - 2 * i);
    board->setTopTwentyReader([&] { return list; });
    const int before = m_env->mod.TotalScore;

    // Asked, then left at once for the next turn, then asked again there.
    frmHint* window = hint(board.get());
    QVERIFY(window);
    m_env->random.queueRoll(throws[6], std::array<bool, DiceCount>{});
    press(board.get(), "cmdOnes");
    QVERIFY(!window->isVisible());
    QVERIFY(m_env->mod.TotalScore > before);
    const QString left = QStringLiteral("To enter the top twenty you need %1 more points.").arg(236 - before);
    window = hint(board.get());
    QVERIFY(window);
    ChanceEngine engine(5, m_five.get());
    QStringList expected;
    for (const std::string& line :
         ChanceHint::lines(engine, TurnPosition::of(board->game().state(), m_env->mod.TotalScore), 235, 273))
        expected << QString::fromStdString(line);
    bool stale = false;
    QVERIFY(QTest::qWaitFor(
        [&] {
            const QString body = text(window, "lblHintBody");
            stale = stale || body.contains(left);
            return body.endsWith(expected.join('\n'));
        },
        20000));
    QVERIFY(!stale);

    // A new game of seven open boxes, the board closed while its chances are
    // worked out: nothing waits for them.
    auto second = open(false, {1, 1, 1, 2, 3});
    enterCode(second.get(), QStringLiteral("tulip"));
    for (int i = 0; i < 6; ++i) {
        m_env->random.queueRoll(throws[i], std::array<bool, DiceCount>{});
        press(second.get(), boxes[i]);
    }
    second->setTopTwentyReader([&] { return list; });
    QVERIFY(hint(second.get()));
    QElapsedTimer closing;
    closing.start();
    second.reset();
    QVERIFY2(closing.elapsed() < 500, qPrintable(QString::number(closing.elapsed())));
    QTest::qWait(50); // an answer on its way finds nobody waiting
}

QTEST_MAIN(TestHint)
#include "tst_hint.moc"
