#include "BoardEnvironment.h"
#include "BoardLabel.h"
#include "Design.h"
#include "Program.h"
#include "frmDice.h"
#include "frmNumbers.h"
#include "frmSound.h"
#include "frmSplash.h"

#include <QCheckBox>
#include <QRadioButton>
#include <QScreen>
#include <QtTest>

using namespace kwintop;
using Clock = std::chrono::system_clock;

namespace {

enum class Opens { Nothing, Dice, Numbers };

// How the player acts on the start-up window.
enum class Act { PressWindow, PressTitle, Key, Click };

} // namespace

Q_DECLARE_METATYPE(Opens)
Q_DECLARE_METATYPE(Act)

// The start-up window: its design, every way to choose a board, the
// countdown with its draw, the animation, and what its load and unload set.
class TestSplash : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { design::installFontSubstitutes(); }
    void init();
    void cleanup();

    void loadPreparesTheRun();
    void diceBoardLoadsOnceTheWindowIsOnScreen();
    void choiceAtOnceFindsTheDiceBoardLoaded_data();
    void choiceAtOnceFindsTheDiceBoardLoaded();
    void controls_data();
    void controls();
    void choice_data();
    void choice();
    void countdownDraw_data();
    void countdownDraw();
    void animation();
    void secondChoiceDoesNothing();

private:
    frmSplash* splash() const { return m_program->splash(); }
    template<typename T = QWidget>
    T* get(const char* name) const { return control<T>(splash(), QLatin1String(name)); }
    QTimer* timer(const char* name) const { return control<QTimer>(splash(), QLatin1String(name)); }
    void verifyOpened(Opens opens);
    // Starts the program anew, as init() does; the settings stored by then count.
    void startProgram();
    void verifyFirstDice(frmDice& dice, const char* set);

    std::unique_ptr<BoardEnvironment> m_env;
    std::unique_ptr<Program> m_program;
    ScriptedRandom* m_draw = nullptr;
    Clock::time_point m_started;
};

void TestSplash::init()
{
    m_env = std::make_unique<BoardEnvironment>();
    startProgram();
}

void TestSplash::startProgram()
{
    m_program.reset();
    auto draw = std::make_unique<ScriptedRandom>();
    m_draw = draw.get();
    m_program = std::make_unique<Program>(std::make_unique<RecordingSound>(), std::move(draw));
    m_started = Clock::now();
    m_program->start();
}

void TestSplash::cleanup()
{
    m_program.reset();
    m_env.reset();
}

// What the window's load leaves behind before the player does anything.
void TestSplash::loadPreparesTheRun()
{
    frmSplash* w = splash();
    QVERIFY(w->isVisible());
    QVERIFY(w->windowFlags() & Qt::FramelessWindowHint);
    QCOMPARE(w->windowTitle(), QString());
    QCOMPARE(w->size(), QSize(372, 145)); // 5580 x 2175 twips
    QCOMPARE(w->geometry().center(), w->screen()->geometry().center());
    QCOMPARE(w->palette().color(QPalette::Window), QColor(0, 255, 255));

    // The access codes are the built-in ones.
    QCOMPARE(m_program->mod().UnlockPassword, AccessCodes::digest("marble"));
    QCOMPARE(m_program->mod().CheatPassword, AccessCodes::digest("tulip"));
    // Once the window is up, the dice board has run its whole load, hidden;
    // the numbers board waits for its choice.
    QVERIFY(QTest::qWaitForWindowExposed(w));
    QTRY_VERIFY(m_program->loadedDiceBoard());
    frmDice& dice = *m_program->loadedDiceBoard();
    QVERIFY(!dice.isVisible());
    QCOMPARE(dice.windowTitle(), QStringLiteral("Kwintop by Orlen, version 9.3.3"));
    QCOMPARE(m_env->configFile(), QByteArray("\"W\",1,1\r\n"));
    QVERIFY(!m_program->numbersBoard());
    QVERIFY(m_program->soundWindow().mmcSound().Wait);

    QCOMPARE(get<BoardLabel>("lblNumbers")->caption(), QString());
    QCOMPARE(get("lblDice")->property("picture").toString(), QStringLiteral("imgWBlank"));
    QCOMPARE(get<QLabel>("lblDice")->pixmap().toImage(), dice.picture(QStringLiteral("imgWBlank")).toImage());
    QVERIFY(timer("Timer1")->isActive());
    QCOMPARE(timer("Timer1")->interval(), 1000);
    QVERIFY(timer("Timer2")->isActive());
    QCOMPARE(timer("Timer2")->interval(), 250);
    // The game clock waits for the choice.
    QCOMPARE(m_program->mod().StartTime, Clock::time_point{});
}

// The dice board's load is work nobody sees: it follows the start-up
// window's first paint, without any choice, and leaves the board hidden with
// the stored settings and its first dice.
void TestSplash::diceBoardLoadsOnceTheWindowIsOnScreen()
{
    BoardEnvironment::store("Config/DieColor", QStringLiteral("B"));
    BoardEnvironment::store("Config/Warning", QStringLiteral("0"));
    m_program.reset();

    // Watches the start-up window's first paint.
    struct FirstPaint : QObject {
        Program* program = nullptr;
        bool painted = false, diceBoardThen = false;
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::Paint && !painted) {
                painted = true;
                diceBoardThen = program->loadedDiceBoard() != nullptr;
            }
            return false;
        }
    } firstPaint;

    startProgram();
    firstPaint.program = m_program.get();
    splash()->installEventFilter(&firstPaint);
    QVERIFY(!m_program->loadedDiceBoard());

    QVERIFY(QTest::qWaitForWindowExposed(splash()));
    QTRY_VERIFY(m_program->loadedDiceBoard());
    QVERIFY(firstPaint.painted);
    QVERIFY(!firstPaint.diceBoardThen);

    frmDice& dice = *m_program->loadedDiceBoard();
    QVERIFY(!dice.isVisible());
    QVERIFY(splash()->isVisible());
    QCOMPARE(m_env->configFile(), QByteArray("\"B\",0,1\r\n"));
    QVERIFY(control<QRadioButton>(&dice, "optBlue")->isChecked());
    QVERIFY(!control<QCheckBox>(&dice, "chkWarning")->isChecked());
    verifyFirstDice(dice, "B");
}

void TestSplash::choiceAtOnceFindsTheDiceBoardLoaded_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<Opens>("opens");
    QTest::newRow("dice board") << int(Qt::LeftButton) << Opens::Dice;
    QTest::newRow("numbers board") << int(Qt::RightButton) << Opens::Numbers;
}

// A choice that comes before the start-up window has even been painted
// still finds the dice board wholly loaded: it loads it first.
void TestSplash::choiceAtOnceFindsTheDiceBoardLoaded()
{
    QFETCH(int, button);
    QFETCH(Opens, opens);

    BoardEnvironment::store("Config/DieColor", QStringLiteral("R"));
    BoardEnvironment::store("Config/Sound", QStringLiteral("0"));
    startProgram();
    QVERIFY(!m_program->loadedDiceBoard());
    QTest::mousePress(get("lblTitle"), static_cast<Qt::MouseButton>(button));

    QVERIFY(m_program->loadedDiceBoard());
    verifyOpened(opens);
    frmDice& dice = *m_program->loadedDiceBoard();
    QCOMPARE(m_env->configFile(), QByteArray("\"R\",1,0\r\n"));
    QVERIFY(control<QRadioButton>(&dice, "optRed")->isChecked());
    QVERIFY(!control<QCheckBox>(&dice, "chkSound")->isChecked());
    verifyFirstDice(dice, "R");
}

// Every die shows its first value in the stored colour.
void TestSplash::verifyFirstDice(frmDice& dice, const char* set)
{
    const char* const faces[] = {"One", "Two", "Three", "Four", "Five", "Six"};
    for (int i = 0; i < 5; ++i) {
        const int16_t face = dice.game().state().DieVal[i];
        QVERIFY(face >= 1 && face <= 6);
        QCOMPARE(control(&dice, arrayName("imgVal", i))->property("picture").toString(),
                 QStringLiteral("img%1%2").arg(QLatin1String(set), QLatin1String(faces[face - 1])));
    }
}

void TestSplash::controls_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("place"); // an empty size: sized to its text
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("tooltip");
    QTest::addColumn<QColor>("back");
    QTest::addColumn<QColor>("text");
    QTest::addColumn<QString>("face"); // the face that actually draws; empty: not checked

    const QColor cyan(0, 255, 255), blue(0, 0, 192), navy(0, 0, 128);
    const QString numbersTip = QStringLiteral(" Click here for Numbers Version ");
    const QString diceTip = QStringLiteral(" Click here for Dice Version ");
    QTest::newRow("lblTitle") << "lblTitle" << twips(120, 240, 0, 0) << "Kwintop by Orlen"
                              << " Kwintop by Orlen, version 9.3.3.    Left Click for Dice, Right Click for Numbers "
                              << cyan << QColor(0, 128, 0) << "Liberation Serif";
    QTest::newRow("lblNumbers2") << "lblNumbers2" << twips(630, 1440, 0, 0) << "Numbers" << numbersTip << cyan
                                 << blue << "Dancing Script";
    QTest::newRow("lblNumbers") << "lblNumbers" << twips(2190, 1342, 630, 630) << "" << numbersTip
                                << QColor(255, 255, 255) << blue << "Comfortaa";
    QTest::newRow("lblDice2") << "lblDice2" << twips(3340, 1440, 0, 0) << "Dice" << diceTip << cyan << blue
                              << "Dancing Script";
    QTest::newRow("lblDice") << "lblDice" << twips(4230, 1342, 630, 630) << "" << diceTip << cyan << navy << "";
    QTest::newRow("Label1") << "Label1" << twips(480, 1200, 2415, 975) << "" << "" << cyan << navy << "";
    QTest::newRow("lblCount") << "lblCount" << twips(5100, 1560, 0, 0) << "" << "" << QColor(128, 255, 255)
                              << navy << "";
}

void TestSplash::controls()
{
    QFETCH(QString, name);
    QFETCH(QRect, place);
    QFETCH(QString, caption);
    QFETCH(QString, tooltip);
    QFETCH(QColor, back);
    QFETCH(QColor, text);
    QFETCH(QString, face);

    auto* l = control<BoardLabel>(splash(), name);
    QCOMPARE(l->geometry().topLeft(), place.topLeft());
    QCOMPARE(l->size(), place.isEmpty() ? l->sizeHint() : place.size());
    QVERIFY(splash()->rect().contains(l->geometry()));
    QCOMPARE(l->caption(), caption);
    QCOMPARE(l->toolTip(), tooltip);
    QCOMPARE(l->palette().color(QPalette::Window), back);
    QCOMPARE(l->palette().color(QPalette::WindowText), text);
    if (!face.isEmpty())
        QCOMPARE(QFontInfo(l->font()).family(), face);
}

void TestSplash::choice_data()
{
    QTest::addColumn<Act>("act");
    QTest::addColumn<QString>("target"); // a control, or empty for the window
    QTest::addColumn<int>("input");      // mouse button, or key with its modifiers
    QTest::addColumn<Opens>("opens");

    const int left = Qt::LeftButton, right = Qt::RightButton, middle = Qt::MiddleButton;
    QTest::newRow("title, left") << Act::PressTitle << "lblTitle" << left << Opens::Dice;
    QTest::newRow("title, right") << Act::PressTitle << "lblTitle" << right << Opens::Numbers;
    QTest::newRow("title, middle") << Act::PressTitle << "lblTitle" << middle << Opens::Nothing;
    QTest::newRow("window, left") << Act::PressWindow << "" << left << Opens::Dice;
    QTest::newRow("window, right") << Act::PressWindow << "" << right << Opens::Numbers;
    QTest::newRow("window, middle") << Act::PressWindow << "" << middle << Opens::Nothing;

    QTest::newRow("letter") << Act::Key << "" << int(Qt::Key_Q) << Opens::Dice;
    QTest::newRow("digit") << Act::Key << "" << int(Qt::Key_7) << Opens::Dice;
    QTest::newRow("space") << Act::Key << "" << int(Qt::Key_Space) << Opens::Dice;
    QTest::newRow("enter") << Act::Key << "" << int(Qt::Key_Return) << Opens::Dice;
    QTest::newRow("escape") << Act::Key << "" << int(Qt::Key_Escape) << Opens::Dice;
    QTest::newRow("shift alone") << Act::Key << "" << int(Qt::Key_Shift) << Opens::Nothing;
    QTest::newRow("Shift+letter") << Act::Key << "" << (int(Qt::ShiftModifier) | Qt::Key_Q) << Opens::Dice;
    // These type no character, though the platform reports the letter.
    QTest::newRow("Alt+letter") << Act::Key << "" << (int(Qt::AltModifier) | Qt::Key_Q) << Opens::Nothing;
    QTest::newRow("Ctrl+letter") << Act::Key << "" << (int(Qt::ControlModifier) | Qt::Key_Q) << Opens::Nothing;
    QTest::newRow("logo key+letter") << Act::Key << "" << (int(Qt::MetaModifier) | Qt::Key_Q) << Opens::Nothing;
    QTest::newRow("arrow") << Act::Key << "" << int(Qt::Key_Left) << Opens::Nothing;

    QTest::newRow("die") << Act::Click << "lblDice" << left << Opens::Dice;
    QTest::newRow("word Dice") << Act::Click << "lblDice2" << left << Opens::Dice;
    QTest::newRow("countdown") << Act::Click << "lblCount" << left << Opens::Dice;
    QTest::newRow("numeral") << Act::Click << "lblNumbers" << left << Opens::Numbers;
    QTest::newRow("word Numbers") << Act::Click << "lblNumbers2" << left << Opens::Numbers;
    QTest::newRow("area around") << Act::Click << "Label1" << left << Opens::Numbers;
    QTest::newRow("die, right click") << Act::Click << "lblDice" << right << Opens::Nothing;
}

void TestSplash::choice()
{
    QFETCH(Act, act);
    QFETCH(QString, target);
    QFETCH(int, input);
    QFETCH(Opens, opens);

    // A few seconds into the countdown and the animation, so that the
    // countdown has a text to click.
    for (int i = 0; i < 3; ++i)
        splash()->countdownTick();
    splash()->animationTick();
    splash()->animationTick();

    const auto button = static_cast<Qt::MouseButton>(input);
    const auto before = Clock::now();
    switch (act) {
    case Act::PressWindow: QTest::mousePress(splash(), button, {}, QPoint(5, 5)); break;
    case Act::PressTitle: QTest::mousePress(control(splash(), target), button); break;
    case Act::Key:
        QTest::keyClick(splash(), static_cast<Qt::Key>(input & ~Qt::KeyboardModifierMask),
                        Qt::KeyboardModifiers(input & Qt::KeyboardModifierMask));
        break;
    case Act::Click: QTest::mouseClick(control(splash(), target), button); break;
    }
    verifyOpened(opens);
    if (opens != Opens::Nothing) {
        // The clock counts from the close of the start-up window.
        QVERIFY(m_program->mod().StartTime >= before);
        QVERIFY(m_program->mod().StartTime <= Clock::now());
    }
}

void TestSplash::verifyOpened(Opens opens)
{
    frmDice& dice = m_program->diceBoard();
    frmNumbers* numbers = m_program->numbersBoard();
    if (opens == Opens::Nothing) {
        QVERIFY(splash()->isVisible());
        QVERIFY(timer("Timer1")->isActive());
        QVERIFY(timer("Timer2")->isActive());
        QVERIFY(!dice.isVisible());
        QVERIFY(!numbers);
        QCOMPARE(m_program->mod().StartTime, Clock::time_point{});
        return;
    }
    QVERIFY(!splash()->isVisible());
    QVERIFY(!timer("Timer1")->isActive());
    QVERIFY(!timer("Timer2")->isActive());
    QVERIFY(m_program->mod().StartTime > m_started);
    if (opens == Opens::Dice) {
        QVERIFY(dice.isVisible());
        QVERIFY(!numbers); // never loaded in this run
    } else {
        QVERIFY(numbers && numbers->isVisible());
        QCOMPARE(numbers->windowTitle(), QStringLiteral("Kwintop by Orlen, version 9.3.3"));
        // Loaded from the start, the dice board stays loaded and hidden.
        QVERIFY(!dice.isVisible());
        QCOMPARE(dice.windowTitle(), QStringLiteral("Kwintop by Orlen, version 9.3.3"));
    }
}

// The countdown reads 10 at the first tick down to 1 at the tenth; the
// eleventh shows 0 and draws the board: n = int(r * 100) + 1, the numbers
// board for n above 50.
void TestSplash::countdownDraw_data()
{
    QTest::addColumn<float>("r");
    QTest::addColumn<Opens>("opens");
    QTest::newRow("r 0, n 1") << 0.0f << Opens::Dice;
    QTest::newRow("r 0.495, n 50") << 0.495f << Opens::Dice;
    QTest::newRow("r 0.5, n 51") << 0.5f << Opens::Numbers;
    QTest::newRow("r just below 1, n 100") << 0.99999f << Opens::Numbers;
}

void TestSplash::countdownDraw()
{
    QFETCH(float, r);
    QFETCH(Opens, opens);

    m_draw->queue = {r};
    auto* count = get<BoardLabel>("lblCount");
    for (int tick = 1; tick <= 10; ++tick) {
        splash()->countdownTick();
        QCOMPARE(count->caption(), QString::number(11 - tick));
        QCOMPARE(count->size(), count->sizeHint());
        QVERIFY(splash()->isVisible());
    }
    QCOMPARE(m_draw->queue.size(), size_t(1)); // nothing drawn yet
    QCOMPARE(m_draw->reseeds, 10);

    splash()->countdownTick();
    QCOMPARE(count->caption(), QStringLiteral("0"));
    QVERIFY(m_draw->queue.empty());
    verifyOpened(opens);
}

// The die and the numeral count up together, 1 to 6, then go blank; the
// first tick changes nothing.
void TestSplash::animation()
{
    auto* die = get<QLabel>("lblDice");
    auto* numeral = get<BoardLabel>("lblNumbers");
    const char* const faces[] = {"imgWBlank", "imgWOne", "imgWTwo", "imgWThree", "imgWFour", "imgWFive", "imgWSix"};
    const int expected[] = {0, 1, 2, 3, 4, 5, 6, 0, 1, 2, 3, 4, 5, 6, 0, 1}; // 0: blank
    for (int tick = 0; tick < int(std::size(expected)); ++tick) {
        splash()->animationTick();
        const int face = expected[tick];
        const QString picture = QLatin1String(faces[face]);
        QCOMPARE(die->property("picture").toString(), picture);
        QCOMPARE(die->pixmap().toImage(), m_program->diceBoard().picture(picture).toImage());
        QCOMPARE(numeral->caption(), face ? QString::number(face) : QString());
    }
    QVERIFY(splash()->isVisible()); // the animation never chooses
}

// Once a board is chosen nothing on the start-up window acts again: not a
// second press, key or click, nor the countdown.
void TestSplash::secondChoiceDoesNothing()
{
    m_draw->queue = {0.0f}; // would draw the dice board
    QTest::mousePress(get("lblTitle"), Qt::RightButton);
    const auto startTime = m_program->mod().StartTime;
    QVERIFY(m_program->numbersBoard()->isVisible());

    QTest::mousePress(get("lblTitle"), Qt::LeftButton);
    QTest::mousePress(splash(), Qt::LeftButton, {}, QPoint(5, 5));
    QTest::keyClick(splash(), Qt::Key_D);
    QTest::mouseClick(get("lblDice"), Qt::LeftButton);
    for (int tick = 0; tick < 11; ++tick)
        splash()->countdownTick();
    splash()->close();

    QVERIFY(!m_program->diceBoard().isVisible());
    QVERIFY(m_program->numbersBoard()->isVisible());
    QCOMPARE(m_program->mod().StartTime, startTime);
}

QTEST_MAIN(TestSplash)
#include "tst_splash.moc"
