/*
 * Checks that the game's windows keep their look under a dark palette, their size under a maximise
 * request, and their tie to the board that opened them. For the look, a row's name goes to
 * scene(), which returns a closure that builds one window and pictures it; inTheme() sets the
 * palette, runs the closure and then clears everything it built, so that the second run starts
 * from the same state. Windows are built on m_env and m_file, so both teardown paths drop the
 * windows before these. Modal windows block their caller, so a timer set beforehand pictures or
 * inspects them and dismisses them.
 */
#include "BoardEnvironment.h"
#include "Design.h"
#include "HighScoreFile.h"
#include "InputBox.h"
#include "KwintopStyle.h"
#include "Program.h"
#include "frmDice.h"
#include "frmHighScores.h"
#include "frmHint.h"
#include "frmNumbers.h"
#include "frmSplash.h"

#include <QLineEdit>
#include <QPushButton>
#include <QToolTip>
#include <QWindow>
#include <QtTest>

#include <functional>

using namespace kwintop;

namespace {

// A dark desktop theme as Qt hands it to an application: a dark palette for
// the application, and darker ones still for the classes a platform theme
// gives palettes of their own. The tooltip colours come separately.
QPalette darkPalette(int shade)
{
    // The text colour is the same for every shade; inTheme() relies on that to recognise the dark
    // theme on a plain button.
    const QColor back(shade, shade, shade), fore(0xEE, 0xEE, 0xEE);
    QPalette p;
    // Setting a role without naming a group covers the active, inactive and disabled groups alike.
    // NoRole lies inside the enumeration's range but stands for no colour, so the loop passes over
    // it.
    for (int role = 0; role < QPalette::NColorRoles; ++role) {
        const auto r = static_cast<QPalette::ColorRole>(role);
        if (r == QPalette::NoRole)
            continue;
        const bool text = r == QPalette::WindowText || r == QPalette::Text || r == QPalette::ButtonText
            || r == QPalette::ToolTipText || r == QPalette::HighlightedText || r == QPalette::BrightText
            || r == QPalette::PlaceholderText;
        p.setColor(r, text ? fore : back);
    }
    // These two must follow the loop, which has just given both roles the background shade.
    p.setColor(QPalette::Highlight, QColor(0x2A, 0x82, 0xDA));
    p.setColor(QPalette::Link, QColor(0x80, 0xB0, 0xFF));
    return p;
}

// useTheme() sets and restores palettes by this one list, so a class added here is also put back
// to the default afterwards.
const char* const ThemedClasses[] = {"QAbstractButton", "QCheckBox", "QRadioButton", "QLabel",
                                     "QLineEdit", "QMessageBoxLabel", "QMenu", "QTextEdit"};

// The modal window up now, pictured, then dismissed.
QImage grabModalAndDismiss()
{
    // Called from a timer while the modal window runs its own event loop. With no modal window up
    // it returns a null image, which the caller's null check can detect.
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal)
        return QImage();
    const QImage shot = modal->grab().toImage();
    // Rejecting ends the dialog's event loop, so the blocked call in the scene returns. The
    // picture has to be taken before that, while the window still shows.
    if (auto* dialog = qobject_cast<QDialog*>(modal))
        dialog->reject();
    return shot;
}

QString describe(const QColor& c)
{
    // Gives the form #RRGGBB: the colour 0xFF, 0xC0, 0x80 reads as #FFC080.
    return c.name().toUpper();
}

// The darkest pixel of an area: a caption or a numeral on a light face.
QColor darkest(const QImage& image, const QRect& area)
{
    // White is the starting point, so an area that is empty or wholly white yields white.
    // Lightness is the mean of the largest and smallest channel: the numeral blue 0, 0, 0xC0
    // counts 96 against 255 for white, and so is found although it is far from black.
    QColor found = Qt::white;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (image.pixelColor(x, y).lightness() < found.lightness())
                found = image.pixelColor(x, y);
    return found;
}

} // namespace

// How the game's windows meet the desktop. However the desktop's theme
// colours the application, the windows, message boxes, input box and
// tooltips look exactly as under the default palette: each is built and
// pictured once under each. A window of fixed size stays at it when the
// desktop maximises it, and what a board opens is transient for the board,
// so that every desktop places it over or beside the board.
class TestDesktop : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this once before all tests, while init() and cleanup() run around every data
    // row.
    void initTestCase();
    void init();
    void cleanup();

    void sameUnderDarkTheme_data();
    void sameUnderDarkTheme();
    void darkThemeSamples();
    void maximisedStaysAtItsSize_data();
    void maximisedStaysAtItsSize();
    void transientForTheBoard_data();
    void transientForTheBoard();

private:
    using Scene = std::function<QImage()>;
    // Runs a scene under one of the two themes and returns its picture. Whatever the scene left in
    // the members is gone on return.
    QImage inTheme(bool dark, const Scene& scene);
    void useTheme(bool dark);
    Scene scene(const QString& name);

    std::unique_ptr<BoardEnvironment> m_env;
    std::unique_ptr<HighScoreFile> m_file;
    std::unique_ptr<QWidget> m_window;
    std::unique_ptr<Program> m_program;
    QPalette m_default;
    QPalette m_defaultTip;
};

void TestDesktop::initTestCase()
{
    // As the program starts.
    KwintopStyle::install();
    design::installFontSubstitutes();
    // Taken after the style is installed and before any test changes a palette, so useTheme(false)
    // returns to the state the program starts in.
    m_default = QApplication::palette();
    m_defaultTip = QToolTip::palette();
}

void TestDesktop::init()
{
    m_env = std::make_unique<BoardEnvironment>();
}

void TestDesktop::cleanup()
{
    // The order matters: the top-twenty window is built on *m_file and m_env->mod, so windows go
    // first, then the file, then the environment.
    QToolTip::hideText();
    m_program.reset();
    m_window.reset();
    m_file.reset();
    m_env.reset();
    // A row that ended under the dark theme, or failed there, must not colour the next one.
    useTheme(false);
}

void TestDesktop::useTheme(bool dark)
{
    // The application palette comes first, because setting it without a class name overrides the
    // palettes set for single classes. The other way round, the loop's work would be lost.
    QApplication::setPalette(dark ? darkPalette(0x30) : m_default);
    for (const char* className : ThemedClasses)
        QApplication::setPalette(dark ? darkPalette(0x20) : m_default, className);
    // Tooltips take their colours from a palette of their own, which the calls above do not reach.
    QToolTip::setPalette(dark ? darkPalette(0x40) : m_defaultTip);
}

QImage TestDesktop::inTheme(bool dark, const Scene& scene)
{
    // The theme has to be in place before the scene builds its windows, as it would be when a
    // player starts the program.
    useTheme(dark);
    // The theme really reaches a window that does not guard against it.
    QPushButton plain;
    const QColor caption = plain.palette().color(QPalette::ButtonText);
    // A mismatch in either direction is reported. Without this, a theme that failed to apply would
    // make both pictures equal and the comparison would prove nothing.
    if ((caption == QColor(0xEE, 0xEE, 0xEE)) != dark)
        qWarning("the %s theme did not reach a plain button", dark ? "dark" : "default");
    QImage shot = scene();
    // Clearing here rather than waiting for cleanup() matters because one test row calls inTheme()
    // twice, and both runs must begin with a fresh environment.
    m_program.reset();
    m_window.reset();
    m_file.reset();
    m_env = std::make_unique<BoardEnvironment>();
    return shot;
}

// Builds nothing itself: the work happens when inTheme() calls the returned closure, after the
// theme is set. The closures hold the board helper by value, so they stay usable once this
// function has returned.
TestDesktop::Scene TestDesktop::scene(const QString& name)
{
    // Opens either board with the same dice each time, so that two pictures can differ by theme
    // alone. m_window owns the board; the returned pointer is good until m_window is reset.
    auto board = [this](bool dice) -> Board* {
        if (dice)
            m_window = kwintop::openBoard<frmDice>(*m_env, {1, 2, 3, 4, 6});
        else
            m_window = kwintop::openBoard<frmNumbers>(*m_env, {1, 2, 3, 4, 6});
        return static_cast<Board*>(m_window.get());
    };
    if (name == QLatin1String("numbers board"))
        return [board] { return board(false)->grab().toImage(); };
    if (name == QLatin1String("dice board"))
        return [board] { return board(true)->grab().toImage(); };
    if (name == QLatin1String("code box with its text selected"))
        return [board] {
            Board* b = board(false);
            QTest::mouseClick(control(b, QStringLiteral("cmdPW")), Qt::LeftButton);
            auto* entry = control<QLineEdit>(b, QStringLiteral("txtPswd"));
            QTest::keyClicks(entry, QStringLiteral("tulip"));
            // Selecting the text brings the selection colours into the picture, which the dark
            // palette changes too.
            entry->selectAll();
            return b->grab().toImage();
        };
    if (name == QLatin1String("start-up window"))
        return [this] {
            m_program = std::make_unique<Program>(std::make_unique<RecordingSound>(), std::make_unique<ScriptedRandom>());
            // The wait below keeps the event loop running for up to 2000 ms. Running out of time
            // gives a warning, and the picture is taken all the same.
            m_program->start();
            // Its die is the dice board's picture, there once that board has loaded.
            if (!QTest::qWaitFor([this] { return m_program->loadedDiceBoard() != nullptr; }, 2000))
                qWarning("the dice board did not load");
            return m_program->splash()->grab().toImage();
        };
    if (name == QLatin1String("top-twenty window"))
        return [this] {
            QFile list(m_env->dir.filePath(QStringLiteral("kwintop.dat")));
            if (list.open(QIODevice::WriteOnly)) {
                // Two filled rows here and eighteen blank ones from the loop (i from 2 to 19) make
                // twenty. The file is written and closed before HighScoreFile is created on its
                // directory.
                list.write("250,\"Ann\",3,\"01/02/24\",\"10:00\"\r\n120,\"Bo\",5,\"01/03/24\",\"09:00\"\r\n");
                for (int i = 2; i < 20; ++i)
                    list.write("0,\"\",3,\"\",\"\"\r\n");
                list.close();
            }
            m_env->mod.TotalScore = 120; // the second row highlighted
            m_file = std::make_unique<HighScoreFile>(QDir(m_env->dir.path()));
            m_window = std::make_unique<frmHighScores>(m_env->mod, *m_file);
            m_window->show();
            return m_window->grab().toImage();
        };
    if (name == QLatin1String("hint"))
        return [board] {
            Board* b = board(false);
            QTest::mouseClick(control(b, QStringLiteral("cmdPW")), Qt::LeftButton);
            auto* entry = control<QLineEdit>(b, QStringLiteral("txtPswd"));
            QTest::keyClicks(entry, QStringLiteral("marble"));
            QTest::keyClick(entry, Qt::Key_Return);
            b->showHint();
            return b->hintWindow()->grab().toImage();
        };
    if (name == QLatin1String("zero-score question"))
        return [board] {
            Board* b = board(false);
            QImage shot;
            // The timer must be set before askConfirmation(), which does not return until the
            // question is dismissed. Holding shot by reference is sound because this scope is
            // still alive, blocked in that call, when the timer fires.
            QTimer::singleShot(50, [&shot] { shot = grabModalAndDismiss(); });
            b->askConfirmation("A score of zero will be assigned, continue?", "Zero Score");
            return shot;
        };
    if (name == QLatin1String("name prompt"))
        return [board] {
            Board* b = board(false);
            QImage shot;
            QTimer::singleShot(50, [&shot] { shot = grabModalAndDismiss(); });
            InputBox(b).ask(" Congratulations!\n\r\n\r Please enter your name (35 Char Max). \n\r", "New High Score",
                            "Good Player");
            return shot;
        };
    if (name == QLatin1String("tooltip"))
        return [board] {
            Board* b = board(false);
            QWidget* exit = control(b, QStringLiteral("cmdExit"));
            QToolTip::showText(exit->mapToGlobal(QPoint(5, 5)), exit->toolTip(), exit);
            QImage shot;
            // Qt keeps its tooltip widget private, so it is looked up by class name among the
            // top-level windows. If none is visible the picture stays null.
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->inherits("QTipLabel") && w->isVisible())
                    shot = w->grab().toImage();
            QToolTip::hideText();
            return shot;
        };
    // Ends the run on a name that matches no branch, so the row names in the data functions must
    // be spelled exactly as above.
    qFatal("no scene %s", qPrintable(name));
}

void TestDesktop::sameUnderDarkTheme_data()
{
    QTest::addColumn<QString>("scene");
    for (const char* name : {"numbers board", "dice board", "code box with its text selected", "start-up window",
                             "top-twenty window", "hint", "zero-score question", "name prompt", "tooltip"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

void TestDesktop::sameUnderDarkTheme()
{
    QFETCH(QString, scene);
    // The fetched name hides the member function of the same name, hence this->.
    const QImage light = inTheme(false, this->scene(scene));
    const QImage dark = inTheme(true, this->scene(scene));
    QVERIFY2(!light.isNull(), "nothing to picture");
    // This also catches a dark picture that is missing: its size is empty, while the light one has
    // just been found not null.
    QCOMPARE(dark.size(), light.size());
    // The comparison is exact, so one differing pixel fails the row.
    if (dark != light) {
        // Spaces become hyphens in the file name, not in the directory's path: the row "name
        // prompt" gives kwintop-theme-name-prompt-default.png and -dark.png.
        const QString base = QDir::temp().filePath(QStringLiteral("kwintop-theme-%1").arg(scene).replace(' ', '-'));
        light.save(base + QStringLiteral("-default.png"));
        dark.save(base + QStringLiteral("-dark.png"));
        QFAIL(qPrintable(QStringLiteral("the dark theme changed the picture; both saved as %1-*.png").arg(base)));
    }
}

// The colours a player sees under the dark theme, sampled from the pictures
// for the record, and checked against the design.
void TestDesktop::darkThemeSamples()
{
    // Filled by reference inside the scene, since inTheme() hands back a single picture and this
    // test needs four. The null image the scene returns is ignored.
    QImage exitShot, numeralShot, tipShot, cellShot;
    inTheme(true, [&] {
        auto board = kwintop::openBoard<frmNumbers>(*m_env, {1, 2, 3, 4, 6});
        exitShot = control(board.get(), QStringLiteral("cmdExit"))->grab().toImage();
        numeralShot = control(board.get(), QStringLiteral("lblValue(0)"))->grab().toImage();
        QWidget* exit = control(board.get(), QStringLiteral("cmdExit"));
        QToolTip::showText(exit->mapToGlobal(QPoint(5, 5)), exit->toolTip(), exit);
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->inherits("QTipLabel") && w->isVisible())
                tipShot = w->grab().toImage();
        QToolTip::hideText();
        m_file = std::make_unique<HighScoreFile>(QDir(m_env->dir.path()));
        // A local, like the board above, so both are destroyed when the scene ends, before
        // inTheme() drops the file and the environment.
        frmHighScores list(m_env->mod, *m_file);
        list.show();
        cellShot = control(&list, QStringLiteral("lblScore(0)"))->grab().toImage();
        return QImage();
    });
    QVERIFY(!tipShot.isNull());

    const int edge = KwintopStyle::EdgeWidth;
    // Just inside the button's edge in the top left, clear of the centred caption.
    const QColor face = exitShot.pixelColor(edge + 1, edge);
    // The area shrinks by the edge and two pixels more on each side, so that dark edge lines are
    // not taken for the caption.
    const QColor caption = darkest(exitShot, exitShot.rect().adjusted(edge + 2, edge + 2, -edge - 2, -edge - 2));
    const QColor numeralBack = numeralShot.pixelColor(2, 2);
    const QColor numeral = darkest(numeralShot, numeralShot.rect().adjusted(2, 2, -2, -2));
    const QColor gridLine = cellShot.pixelColor(0, cellShot.height() / 2);
    const QColor tipBack = tipShot.pixelColor(tipShot.width() / 2, 2);
    const QColor tipText = darkest(tipShot, tipShot.rect().adjusted(2, 2, -2, -2));
    // Logged ahead of the comparisons, so that a failing run still records all the colours.
    qInfo("dark theme: button face %s, caption %s; numeral %s on %s; top-twenty grid line %s; tooltip %s on %s",
          qPrintable(describe(face)), qPrintable(describe(caption)), qPrintable(describe(numeral)),
          qPrintable(describe(numeralBack)), qPrintable(describe(gridLine)), qPrintable(describe(tipText)),
          qPrintable(describe(tipBack)));

    QCOMPARE(face, QColor(0xFF, 0xC0, 0x80));
    QCOMPARE(caption, QColor(Qt::black));
    QCOMPARE(numeralBack, QColor(Qt::white));
    QCOMPARE(numeral, QColor(0x00, 0x00, 0xC0));
    QCOMPARE(gridLine, QColor(Qt::black));
    QCOMPARE(tipBack, QColor(0xFF, 0xFF, 0xE1));
    QCOMPARE(tipText, QColor(Qt::black));
}

void TestDesktop::maximisedStaysAtItsSize_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QSize>("size");
    // Only the size of the rectangle is kept; the position 0, 0 has no part in the test.
    QTest::newRow("numbers board") << QStringLiteral("frmNumbers") << twips(0, 0, 6510, 7230).size();
    QTest::newRow("dice board") << QStringLiteral("frmDice") << twips(0, 0, 6510, 7230).size();
    QTest::newRow("top-twenty window") << QStringLiteral("frmHighScores") << twips(0, 0, 8115, 7575).size();
}

// The platform grants a maximise request as it comes; the window takes it
// back and keeps its one size, as it does with a desktop's title bar.
void TestDesktop::maximisedStaysAtItsSize()
{
    QFETCH(QString, window);
    QFETCH(QSize, size);
    if (window == QLatin1String("frmNumbers")) {
        m_window = kwintop::openBoard<frmNumbers>(*m_env, {1, 2, 3, 4, 6});
    } else if (window == QLatin1String("frmDice")) {
        m_window = kwintop::openBoard<frmDice>(*m_env, {1, 2, 3, 4, 6});
    } else {
        // The file is held in a member because the window, built on it, lives on until cleanup().
        m_file = std::make_unique<HighScoreFile>(QDir(m_env->dir.path()));
        m_window = std::make_unique<frmHighScores>(m_env->mod, *m_file);
        m_window->show();
    }
    QWidget* w = m_window.get();
    // Equal minimum and maximum sizes are what fixes a widget's size in Qt.
    QCOMPARE(w->minimumSize(), size);
    QCOMPARE(w->maximumSize(), size);
    QVERIFY(!(w->windowFlags() & Qt::WindowMaximizeButtonHint));

    const QString caption = w->windowTitle();
    // The request and the window's answer to it both pass through the event loop, so the test lets
    // it run before looking.
    w->showMaximized();
    QTest::qWait(100);
    // The native window and the widget each keep a state of their own, so both are asked.
    QCOMPARE(w->windowHandle()->windowStates(), Qt::WindowNoState);
    QVERIFY(!w->isMaximized());
    QCOMPARE(w->size(), size);
    QVERIFY(w->isVisible());
    QCOMPARE(w->windowTitle(), caption);
}

void TestDesktop::transientForTheBoard_data()
{
    QTest::addColumn<QString>("window");
    for (const char* name : {"top-twenty window", "hint", "zero-score question", "name prompt"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

void TestDesktop::transientForTheBoard()
{
    QFETCH(QString, window);
    m_window = kwintop::openBoard<frmNumbers>(*m_env, {1, 2, 3, 4, 6});
    auto* board = static_cast<Board*>(m_window.get());
    QWindow* parent = nullptr;
    // Runs inside the modal window's event loop. The transient parent is read before reject()
    // closes the dialog; if no window is found, parent stays null and the check at the end fails.
    auto parentOfModal = [&parent] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && modal->windowHandle())
            parent = modal->windowHandle()->transientParent();
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
    };
    if (window == QLatin1String("top-twenty window")) {
        m_file = std::make_unique<HighScoreFile>(QDir(m_env->dir.path()));
        frmHighScores list(m_env->mod, *m_file, board);
        QTimer::singleShot(50, parentOfModal);
        list.exec();
    } else if (window == QLatin1String("hint")) {
        QTest::mouseClick(control(board, QStringLiteral("cmdPW")), Qt::LeftButton);
        auto* entry = control<QLineEdit>(board, QStringLiteral("txtPswd"));
        QTest::keyClicks(entry, QStringLiteral("marble"));
        QTest::keyClick(entry, Qt::Key_Return);
        board->showHint();
        // showHint() returns with its window up, so the parent can be read directly, without a
        // timer.
        parent = board->hintWindow()->windowHandle()->transientParent();
    } else if (window == QLatin1String("zero-score question")) {
        QTimer::singleShot(50, parentOfModal);
        board->askConfirmation("A score of zero will be assigned, continue?", "Zero Score");
    } else {
        QTimer::singleShot(50, parentOfModal);
        InputBox(board).ask("Please enter your name", "New High Score", "Good Player");
    }
    QVERIFY(parent);
    // Transience is a relation between native windows, so the board's window handle is compared
    // and not the widget.
    QCOMPARE(parent, board->windowHandle());
}

QTEST_MAIN(TestDesktop)
#include "tst_desktop.moc"
