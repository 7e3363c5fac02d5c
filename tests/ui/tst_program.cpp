#include "BoardEnvironment.h"
#include "Program.h"
#include "frmDice.h"
#include "frmNumbers.h"

#include <QCheckBox>
#include <QPushButton>
#include <QtTest>

using namespace kwintop;

// The program object: which boards exist and show at start, the clock's
// start, and the order in which Exit closes the windows.
class TestProgram : public QObject {
    Q_OBJECT
private slots:
    void init() { m_env = std::make_unique<BoardEnvironment>(); }
    void cleanup() { m_env.reset(); }

    void startOnNumbersBoard();
    void startOnDiceBoard();
    void exitKeepsTheSettingsOfTheBoardInUse();
    void exitFromTheDiceBoard();

private:
    std::unique_ptr<Program> makeProgram()
    {
        auto sound = std::make_unique<RecordingSound>();
        m_sound = sound.get();
        auto program = std::make_unique<Program>(std::move(sound));
        AccessCodes::load(program->mod());
        return program;
    }

    std::unique_ptr<BoardEnvironment> m_env;
    RecordingSound* m_sound = nullptr;
};

void TestProgram::startOnNumbersBoard()
{
    auto program = makeProgram();
    const auto before = std::chrono::system_clock::now();
    program->start(Program::BoardChoice::Numbers);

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
    auto program = makeProgram();
    program->start(Program::BoardChoice::Dice);
    QVERIFY(program->diceBoard().isVisible());
    QVERIFY(!program->numbersBoard()); // loaded only when chosen
}

void TestProgram::exitKeepsTheSettingsOfTheBoardInUse()
{
    auto program = makeProgram();
    program->start(Program::BoardChoice::Numbers);
    frmNumbers* numbers = program->numbersBoard();
    frmDice& dice = program->diceBoard();
    control<QCheckBox>(&dice, "chkSound")->setCheckState(Qt::Checked);
    control<QCheckBox>(numbers, "chkSound")->setCheckState(Qt::Unchecked);
    control<QCheckBox>(&dice, "chkWarning")->setCheckState(Qt::Unchecked);

    QTest::mouseClick(control<QPushButton>(numbers, "cmdExit"), Qt::LeftButton);

    // The hidden dice board unloads first; the board in use writes last.
    QVERIFY(!numbers->isVisible());
    QCOMPARE(BoardEnvironment::stored("Config/Sound"), QStringLiteral("0"));
    QCOMPARE(BoardEnvironment::stored("Config/Warning"), QStringLiteral("1"));
    QCOMPARE(BoardEnvironment::stored("Config/DieColor"), QStringLiteral("W"));
    QCOMPARE(m_sound->calls, std::vector<std::string>{"close"});
}

void TestProgram::exitFromTheDiceBoard()
{
    BoardEnvironment::store("Config/DieColor", QStringLiteral("W"));
    auto program = makeProgram();
    program->start(Program::BoardChoice::Dice);
    frmDice& dice = program->diceBoard();
    QVERIFY(QTest::qWaitForWindowActive(&dice));
    QTest::mouseClick(control(&dice, "optBlue"), Qt::LeftButton);
    QTest::keyClick(&dice, Qt::Key_E, Qt::AltModifier); // &Exit
    QTRY_VERIFY(!dice.isVisible());
    QCOMPARE(BoardEnvironment::stored("Config/DieColor"), QStringLiteral("B"));
    QCOMPARE(m_sound->calls, std::vector<std::string>{"close"});
}

QTEST_MAIN(TestProgram)
#include "tst_program.moc"
