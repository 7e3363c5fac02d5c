#include "BoardEnvironment.h"
#include "GameHistory.h"
#include "OrderlyExit.h"
#include "Program.h"
#include "frmDice.h"
#include "frmHighScores.h"
#include "frmHint.h"
#include "frmNumbers.h"
#include "frmSplash.h"

#include <QCheckBox>
#include <QInputDialog>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

#include <csignal>

using namespace kwintop;

// The program object: which boards exist and show once the start-up window
// has given the choice, and the order in which Exit closes the windows.
class TestProgram : public QObject {
    Q_OBJECT
private slots:
    void init() { m_env = std::make_unique<BoardEnvironment>(); }
    void cleanup() { m_env.reset(); }

    void startOnNumbersBoard();
    void startOnDiceBoard();
    void exitKeepsTheSettingsOfTheBoardInUse();
    void exitFromTheDiceBoard();
    void wholeGameEntersTheTopTwenty();
    void hintedGameIsNotEntered_data();
    void hintedGameIsNotEntered();
    void signalAtTheNamePromptKeepsTheEntry();
    void sessionSaveKeepsTheBoardInUse();

private:
    // Rolls once and fills the first open box, turn after turn, with the
    // mouse alone, until the game is over.
    static void playToTheEnd(Board* board)
    {
        const char* boxes[] = {"cmdOnes", "cmdTwos", "cmdThrees", "cmdFours", "cmdFives", "cmdSixes",
                               "cmd3ofKind", "cmd4ofKind", "cmdFullHouse", "cmdSmlStraight",
                               "cmdLgeStraight", "cmdKwintop", "cmdChance", "cmdKwintopBonus"};
        for (int presses = 0; !board->game().state().GameOverFlag && presses < 100; ++presses) {
            QTest::mousePress(control(board, "cmdRoll"), Qt::RightButton);
            for (const char* name : boxes) {
                auto* button = control<QPushButton>(board, QLatin1String(name));
                if (button->isEnabled()) {
                    QTest::mousePress(button, Qt::LeftButton);
                    QTest::mouseRelease(button, Qt::LeftButton);
                    break;
                }
            }
        }
    }

    // A program started and taken past the start-up window: a right press
    // on the title chooses the numbers board, a left press the dice board.
    std::unique_ptr<Program> startOn(Program::BoardChoice choice)
    {
        auto sound = std::make_unique<RecordingSound>();
        m_sound = sound.get();
        auto program = std::make_unique<Program>(std::move(sound));
        program->start();
        QTest::mousePress(control(program->splash(), QStringLiteral("lblTitle")),
                          choice == Program::BoardChoice::Dice ? Qt::LeftButton : Qt::RightButton);
        return program;
    }

    std::unique_ptr<BoardEnvironment> m_env;
    RecordingSound* m_sound = nullptr;
};

void TestProgram::startOnNumbersBoard()
{
    const auto before = std::chrono::system_clock::now();
    auto program = startOn(Program::BoardChoice::Numbers);

    // The dice board is always loaded, but stays hidden.
    frmDice& dice = program->diceBoard();
    QVERIFY(!dice.isVisible());
    QCOMPARE(dice.windowTitle(), QStringLiteral("Kwintop by Orlen, version 9.3.3"));
    QVERIFY(program->numbersBoard());
    QVERIFY(program->numbersBoard()->isVisible());
    QVERIFY(program->mod().StartTime >= before);
    // Selecting the stored colour on the dice board wrote the settings file.
    QCOMPARE(m_env->configFile(), QByteArray("\"W\",1,1\r\n"));
}

void TestProgram::startOnDiceBoard()
{
    auto program = startOn(Program::BoardChoice::Dice);
    QVERIFY(program->diceBoard().isVisible());
    QVERIFY(!program->numbersBoard()); // loaded only when chosen
}

void TestProgram::exitKeepsTheSettingsOfTheBoardInUse()
{
    auto program = startOn(Program::BoardChoice::Numbers);
    frmNumbers* numbers = program->numbersBoard();
    frmDice& dice = program->diceBoard();
    control<QCheckBox>(&dice, "chkSound")->setCheckState(Qt::Checked);
    control<QCheckBox>(numbers, "chkSound")->setCheckState(Qt::Unchecked);
    control<QCheckBox>(&dice, "chkWarning")->setCheckState(Qt::Unchecked);
    const auto startTime = program->mod().StartTime;

    QTest::mouseClick(control<QPushButton>(numbers, "cmdExit"), Qt::LeftButton);

    // The hidden dice board unloads first; the board in use writes last.
    QVERIFY(!numbers->isVisible());
    // Closed for good when the board was chosen, the start-up window's
    // second close changes nothing.
    QCOMPARE(program->mod().StartTime, startTime);
    QCOMPARE(BoardEnvironment::stored("Config/Sound"), QStringLiteral("0"));
    QCOMPARE(BoardEnvironment::stored("Config/Warning"), QStringLiteral("1"));
    QCOMPARE(BoardEnvironment::stored("Config/DieColor"), QStringLiteral("W"));
    QCOMPARE(m_sound->calls, std::vector<std::string>{"close"});
}

void TestProgram::exitFromTheDiceBoard()
{
    BoardEnvironment::store("Config/DieColor", QStringLiteral("W"));
    auto program = startOn(Program::BoardChoice::Dice);
    frmDice& dice = program->diceBoard();
    QVERIFY(QTest::qWaitForWindowActive(&dice));
    QTest::mouseClick(control(&dice, "optBlue"), Qt::LeftButton);
    QTest::keyClick(&dice, Qt::Key_E, Qt::AltModifier); // &Exit
    QTRY_VERIFY(!dice.isVisible());
    QCOMPARE(BoardEnvironment::stored("Config/DieColor"), QStringLiteral("B"));
    QCOMPARE(m_sound->calls, std::vector<std::string>{"close"});
}

void TestProgram::wholeGameEntersTheTopTwenty()
{
    // A whole game with the mouse alone, on an empty list: at its end the
    // applause plays, the name is asked, the files are written and the list
    // shows the new entry highlighted.
    BoardEnvironment::store("Config/Warning", QStringLiteral("0"));
    auto program = startOn(Program::BoardChoice::Numbers);
    frmNumbers* board = program->numbersBoard();

    QString prompt, shownName;
    int highlighted = -1;
    QTimer answerer;
    answerer.setInterval(10);
    connect(&answerer, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* input = qobject_cast<QInputDialog*>(modal)) {
            prompt = input->labelText();
            input->setTextValue(QStringLiteral("Tester"));
            input->accept();
        } else if (auto* list = qobject_cast<frmHighScores*>(modal)) {
            highlighted = list->highlightedRow();
            shownName = control<QWidget>(list, QStringLiteral("lblName(0)"))->property("text").toString();
            list->accept();
        }
    });
    answerer.start();

    playToTheEnd(board);
    answerer.stop();

    QVERIFY(board->game().state().GameOverFlag);
    QCOMPARE(m_sound->calls, std::vector<std::string>{"play clap.wav"});
    QVERIFY(prompt.contains(QStringLiteral("is the new HIGHEST score.")));
    QCOMPARE(highlighted, 0);
    QCOMPARE(shownName, QStringLiteral(" Tester"));
    QFile list(m_env->dir.filePath(QStringLiteral("kwintop.dat")));
    QVERIFY(list.open(QIODevice::ReadOnly));
    const QByteArray first = list.readLine();
    QVERIFY2(first.startsWith(QByteArray::number(program->mod().TotalScore) + ",\"Tester\",3,\""), first.constData());
    QVERIFY(QFile::exists(m_env->dir.filePath(QStringLiteral("kwintop.bak"))));

    // And in the history: at once, or when the program ends should the
    // best play still be in the works.
    const int total = program->mod().TotalScore;
    program.reset();
    const auto history = GameHistory().read();
    QCOMPARE(history.size(), std::size_t(1));
    QCOMPARE(history[0].total, total);
    QCOMPARE(history[0].board, std::string("numbers"));
    QVERIFY(!history[0].hinted);
}

void TestProgram::hintedGameIsNotEntered_data()
{
    QTest::addColumn<bool>("dice");
    QTest::newRow("numbers board") << false;
    QTest::newRow("dice board") << true;
}

void TestProgram::hintedGameIsNotEntered()
{
    // One hint, then the same game as above: played to its end, but no
    // sound, no name asked, no list written, and the status line says why.
    QFETCH(bool, dice);
    BoardEnvironment::store("Config/Warning", QStringLiteral("0"));
    auto program = startOn(dice ? Program::BoardChoice::Dice : Program::BoardChoice::Numbers);
    Board* board = dice ? static_cast<Board*>(&program->diceBoard()) : program->numbersBoard();
    QVERIFY(QTest::qWaitForWindowActive(board));

    const auto question = answerBestPlayQuestion(QStringLiteral("Show"));
    QTest::keyClick(board, Qt::Key_H);
    QVERIFY(question->seen);
    QVERIFY(board->hintWindow() && board->hintWindow()->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(board->game().hintShown(), 120000); // once the table is worked out, slower under sanitizers

    int modals = 0;
    QTimer answerer;
    answerer.setInterval(10);
    connect(&answerer, &QTimer::timeout, [&] {
        if (auto* modal = QApplication::activeModalWidget()) {
            ++modals;
            modal->close();
        }
    });
    answerer.start();
    playToTheEnd(board);
    answerer.stop();

    QVERIFY(board->game().state().GameOverFlag);
    QCOMPARE(modals, 0);
    QVERIFY(m_sound->calls.empty());
    QCOMPARE(control<QLabel>(board, QStringLiteral("lblMsg"))->text(),
             QStringLiteral("A hint was shown in this game, so your score will not be saved."));
    QVERIFY(!QFile::exists(m_env->dir.filePath(QStringLiteral("kwintop.dat"))));
    QVERIFY(!QFile::exists(m_env->dir.filePath(QStringLiteral("kwintop.bak"))));
    // Not entered, but in the history, marked and reviewed: the hint's
    // table is there.
    const auto history = GameHistory().read();
    QCOMPARE(history.size(), std::size_t(1));
    QCOMPARE(history[0].board, std::string(dice ? "dice" : "numbers"));
    QVERIFY(history[0].hinted && history[0].pointsLost);
}

void TestProgram::signalAtTheNamePromptKeepsTheEntry()
{
    // SIGTERM while the name prompt of a finished game is open: the name it
    // shows is entered, the top-twenty window that follows is closed, and
    // the boards close as at Exit, writing the settings.
    BoardEnvironment::store("Config/Warning", QStringLiteral("0"));
    auto program = startOn(Program::BoardChoice::Numbers);
    OrderlyExit orderlyExit(*program);
    frmNumbers* board = program->numbersBoard();
    control<QCheckBox>(board, "chkSound")->setCheckState(Qt::Unchecked);

    bool signalled = false;
    QTimer typist;
    typist.setInterval(10);
    connect(&typist, &QTimer::timeout, [&] {
        auto* input = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
        if (input && !signalled) {
            signalled = true;
            input->setTextValue(QStringLiteral("Typed so far"));
            std::raise(SIGTERM);
        }
    });
    typist.start();
    playToTheEnd(board);
    QTRY_VERIFY(!board->isVisible());
    typist.stop();

    QVERIFY(signalled);
    QVERIFY(!QApplication::activeModalWidget());
    QVERIFY(!program->diceBoard().isVisible());
    QFile list(m_env->dir.filePath(QStringLiteral("kwintop.dat")));
    QVERIFY(list.open(QIODevice::ReadOnly));
    const QByteArray first = list.readLine();
    QVERIFY2(first.contains(",\"Typed so far\",3,\""), first.constData());
    QCOMPARE(BoardEnvironment::stored("Config/Sound"), QStringLiteral("0"));
    QCOMPARE(BoardEnvironment::stored("Config/Warning"), QStringLiteral("0"));
}

void TestProgram::sessionSaveKeepsTheBoardInUse()
{
    // The session manager's save writes as an exit would, the hidden dice
    // board first, and closes nothing.
    auto program = startOn(Program::BoardChoice::Numbers);
    control<QCheckBox>(&program->diceBoard(), "chkSound")->setCheckState(Qt::Checked);
    control<QCheckBox>(program->numbersBoard(), "chkSound")->setCheckState(Qt::Unchecked);

    program->saveSettings();

    QCOMPARE(BoardEnvironment::stored("Config/Sound"), QStringLiteral("0"));
    QVERIFY(program->numbersBoard()->isVisible());
    QVERIFY(m_sound->calls.empty());
}

QTEST_MAIN(TestProgram)
#include "tst_program.moc"
