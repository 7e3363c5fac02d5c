/*
 * Checks how the program's own style draws buttons and check boxes by rendering single controls to
 * images and examining their pixels. The application-wide style and font substitutes are installed
 * once, and then every data row gets a new environment and opens one window by name. The helpers
 * at the top look for exact or nearly matching colours in an image, and the tests apply them to
 * the face, edge, caption, focus mark and indicator frame. A last test goes the other way and
 * demands that controls without a look of their own match plain Fusion pixel for pixel.
 */
#include "BoardEnvironment.h"
#include "Design.h"
#include "HighScoreFile.h"
#include "KwintopStyle.h"
#include "frmDice.h"
#include "frmHighScores.h"
#include "frmNumbers.h"

#include <QCheckBox>
#include <QImage>
#include <QPushButton>
#include <QStyleFactory>
#include <QStyleOptionButton>
#include <QtTest>

using namespace kwintop;

namespace {

enum class ButtonState { Normal, Pressed, Disabled, Focused };

const char* stateName(ButtonState s)
{
    switch (s) {
    case ButtonState::Normal: return "normal";
    case ButtonState::Pressed: return "pressed";
    case ButtonState::Disabled: return "disabled";
    case ButtonState::Focused: return "focused";
    }
    return "";
}

// The alpha byte of a raw pixel is dropped: fromRgb makes an opaque colour, which is all the
// lightness comparisons need.
QColor rgb(QRgb value)
{
    return QColor::fromRgb(value);
}

// The first of the points whose colour is not `expected`, described; empty
// when all of them have it.
QString firstOther(const QImage& image, const QList<QPoint>& points, const QColor& expected)
{
    // Stops at the first mismatch, so a failure names one pixel and both colours. Comparing rgb()
    // values leaves alpha out of it.
    for (const QPoint& p : points) {
        const QColor c = image.pixelColor(p);
        if (c.rgb() != expected.rgb())
            return QStringLiteral("(%1,%2) is %3, not %4")
                .arg(p.x()).arg(p.y()).arg(c.name(), expected.name());
    }
    return QString();
}

int countOf(const QImage& image, const QRect& area, const QColor& colour)
{
    // QRect's bottom() and right() are the last row and column inside the area, hence the <= in
    // both loops. Only exact matches count, and an area without pixels gives 0.
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            n += image.pixelColor(x, y).rgb() == colour.rgb();
    return n;
}

// Small captions are smoothed into the face; their darkest pixels come
// within a quarter of the range of the text colour.
int countNear(const QImage& image, const QRect& area, const QColor& colour)
{
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            // Each channel must lie within 0x40 = 64 of the wanted one. Against black, a smoothed
            // pixel of 60,60,60 counts, while Qt::darkGray at 128,128,128 does not, so a grey
            // caption is told apart from a black one.
            const QColor c = image.pixelColor(x, y);
            n += qAbs(c.red() - colour.red()) <= 0x40 && qAbs(c.green() - colour.green()) <= 0x40
                && qAbs(c.blue() - colour.blue()) <= 0x40;
        }
    return n;
}

} // namespace

class TestWindowLook : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void buttonFaces_data();
    void buttonFaces();
    void accessKeyUnderlined();
    void checkIndicatorWhole_data();
    void checkIndicatorWhole();
    void otherControlsAsFusion_data();
    void otherControlsAsFusion();

private:
    QWidget* openWindow(const QString& name);

    // The open window is built from parts of m_env and, for the top-twenty window, from m_file, so
    // both have to outlive it.
    std::unique_ptr<BoardEnvironment> m_env;
    std::unique_ptr<QWidget> m_window;
    std::unique_ptr<HighScoreFile> m_file;
};

// Runs once, before any window exists, so that every control is created under the installed style
// and fonts.
void TestWindowLook::initTestCase()
{
    // As the program starts.
    KwintopStyle::install();
    design::installFontSubstitutes();
}

// Qt Test calls this before each data row, not just before each test function, so no row sees what
// another did to a window.
void TestWindowLook::init()
{
    m_env = std::make_unique<BoardEnvironment>();
}

// Runs after a failed row too. The window goes first, while the file and the environment it was
// built from still exist.
void TestWindowLook::cleanup()
{
    m_window.reset();
    m_file.reset();
    m_env.reset();
}

// Any name other than the two boards opens the top-twenty window. The pointer returned stays owned
// by m_window and is valid until cleanup() or the next call.
QWidget* TestWindowLook::openWindow(const QString& name)
{
    if (name == QLatin1String("frmNumbers")) {
        m_window = kwintop::openBoard<frmNumbers>(*m_env, {1, 2, 3, 4, 6});
    } else if (name == QLatin1String("frmDice")) {
        m_window = kwintop::openBoard<frmDice>(*m_env, {1, 2, 3, 4, 6});
    } else {
        m_file = std::make_unique<HighScoreFile>(QDir(m_env->dir.path()));
        m_window = std::make_unique<frmHighScores>(m_env->mod, *m_file);
        m_window->show();
        m_window->activateWindow();
        // Keyboard focus is real only in an active window. A timeout merely warns here; the
        // hasFocus() check in buttonFaces() then fails for a button that can take focus.
        if (!QTest::qWaitForWindowActive(m_window.get()))
            qWarning("top-twenty window did not become active");
    }
    return m_window.get();
}

void TestWindowLook::buttonFaces_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QColor>("back");

    // Only cmdRoll is expected in the full orange; the other board buttons are light orange and
    // those of the top-twenty window salmon. That makes 2 x 10 + 3 = 23 rows.
    const QColor orange(0xFF, 0x80, 0x00), lightOrange(0xFF, 0xC0, 0x80), salmon(0xFF, 0x80, 0x80);
    for (const char* board : {"frmNumbers", "frmDice"}) {
        const auto row = [board](const char* button, const QColor& back) {
            QTest::addRow("%s %s", board, button) << QString::fromLatin1(board) << QString::fromLatin1(button) << back;
        };
        row("cmdRoll", orange);
        row("cmdHold(0)", lightOrange);
        row("cmdHold(4)", lightOrange);
        row("cmdResetHold", lightOrange);
        row("cmdOnes", lightOrange);
        row("cmdSmlStraight", lightOrange);
        row("cmdKwintopBonus", lightOrange);
        row("cmdPW", lightOrange);
        row("cmdRestart", lightOrange);
        row("cmdExit", lightOrange);
    }
    for (const char* button : {"cmdOK", "cmdPrint", "cmdReset"})
        QTest::addRow("frmHighScores %s", button) << QStringLiteral("frmHighScores") << QString::fromLatin1(button)
                                                   << salmon;
}

// Each button in each state: the face just inside the edge is exactly the
// back colour from side to side; the edge is lighter than the face on the
// top and left and darker on the bottom and right, the other way round while
// held down; the caption is in the text colour, or grey when disabled; the
// focused button alone carries the dotted mark.
void TestWindowLook::buttonFaces()
{
    QFETCH(QString, window);
    QFETCH(QString, button);
    QFETCH(QColor, back);

    QWidget* w = openWindow(window);
    auto* b = control<QPushButton>(w, button);
    QVERIFY(b->isVisible());
    // Read from the Active group, so it remains the enabled text colour even while the button is
    // disabled; the disabled case relies on that to show that this colour is gone.
    const QColor text = b->palette().color(QPalette::Active, QPalette::ButtonText);
    const bool canFocus = b->focusPolicy() != Qt::NoFocus;

    for (ButtonState state : {ButtonState::Normal, ButtonState::Pressed, ButtonState::Disabled, ButtonState::Focused}) {
        if (state == ButtonState::Focused && !canFocus)
            continue;
        // Every pass sets enabled, down and focus anew, since the same button goes through all
        // states. Focused comes after Disabled, and a disabled widget would not accept the focus.
        b->setEnabled(state != ButtonState::Disabled);
        b->setDown(state == ButtonState::Pressed);
        if (state == ButtonState::Focused) {
            b->setFocus(Qt::TabFocusReason);
            QVERIFY(b->hasFocus());
        } else {
            // The button may have received the focus when the window opened, which would put the
            // mark into the states that must not show it.
            b->clearFocus();
        }
        // grab() paints the button at once in its present state, so there is no repaint to wait
        // for.
        const QImage image = b->grab().toImage();
        const QString what = QStringLiteral("%1 %2: ").arg(button, QLatin1String(stateName(state)));

        // The button that Enter presses has a black frame around its bevel.
        const QRect bevel = b->isDefault() ? image.rect().adjusted(1, 1, -1, -1) : image.rect();
        // Whether a frame is taken off is decided anew in each state, because an auto-default
        // button can become the default by taking the focus. With an EdgeWidth of 2, say, an
        // unframed 80 x 25 button has its face from 2,2 to 77,22.
        const int edge = KwintopStyle::EdgeWidth;
        const QRect face = bevel.adjusted(edge, edge, -edge, -edge);
        // Its top and bottom lines, which no caption reaches.
        QList<QPoint> lines;
        for (int x = face.left(); x <= face.right(); ++x)
            lines << QPoint(x, face.top()) << QPoint(x, face.bottom());
        const QString off = firstOther(image, lines, back);
        QVERIFY2(off.isEmpty(), qPrintable(what + QStringLiteral("face ") + off));

        // The edges are sampled at the middle of each side, away from the corners where light and
        // dark lines meet.
        const QPoint mid = bevel.center();
        const int faceLightness = back.lightness();
        const bool down = state == ButtonState::Pressed;
        // Goes inward one line at a time, so every line of the edge must differ from the face, not
        // just the outermost. Lightness is the mean of the largest and smallest channel: about 128
        // for the orange and 192 for the light orange.
        for (int i = 0; i < edge; ++i) {
            const int topLeft[] = {rgb(image.pixel(mid.x(), bevel.top() + i)).lightness(),
                                   rgb(image.pixel(bevel.left() + i, mid.y())).lightness()};
            const int bottomRight[] = {rgb(image.pixel(mid.x(), bevel.bottom() - i)).lightness(),
                                       rgb(image.pixel(bevel.right() - i, mid.y())).lightness()};
            for (int j = 0; j < 2; ++j) {
                QVERIFY2(down ? topLeft[j] < faceLightness : topLeft[j] > faceLightness,
                         qPrintable(what + QStringLiteral("top/left edge line %1").arg(i)));
                QVERIFY2(down ? bottomRight[j] > faceLightness : bottomRight[j] < faceLightness,
                         qPrintable(what + QStringLiteral("bottom/right edge line %1").arg(i)));
            }
        }

        const QRect inside = face.adjusted(1, 1, -1, -1);
        if (state == ButtonState::Disabled) {
            // Both halves are needed: no pixel near the normal text colour, and some near grey, or
            // a missing caption would pass.
            QCOMPARE(countNear(image, inside, text), 0);
            QVERIFY2(countNear(image, inside, Qt::darkGray) > 0, qPrintable(what + QStringLiteral("no grey caption")));
        } else {
            QVERIFY2(countNear(image, inside, text) > 0, qPrintable(what + QStringLiteral("no caption")));
        }

        // The mark's left line: every other pixel in the text colour.
        const int inset = KwintopStyle::FocusInset;
        // A strip one pixel wide, shortened by the inset at both ends. With a height of 19,
        // alternate pixels give 9 or 10 dots and at least 9 are required; without focus a single
        // one fails.
        const QRect markLeft(bevel.left() + inset, bevel.top() + inset, 1, bevel.height() - 2 * inset);
        const int dots = countOf(image, markLeft, text);
        if (state == ButtonState::Focused)
            QVERIFY2(dots >= markLeft.height() / 2, qPrintable(what + QStringLiteral("no focus mark")));
        else
            QVERIFY2(dots == 0, qPrintable(what + QStringLiteral("focus mark without focus")));
    }
}

// The caption's access key is underlined: the same caption without the
// marker draws differently.
void TestWindowLook::accessKeyUnderlined()
{
    auto* exit = control<QPushButton>(openWindow(QStringLiteral("frmNumbers")), QStringLiteral("cmdExit"));
    const QImage marked = exit->grab().toImage();
    // An ampersand is Qt's marker for the access key, and this text has none. Using the same
    // button for both images keeps its size, colours and state equal.
    exit->setText(QStringLiteral("Exit"));
    const QImage plain = exit->grab().toImage();
    QVERIFY(marked != plain);
}

void TestWindowLook::checkIndicatorWhole_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("box");
    for (const char* board : {"frmNumbers", "frmDice"})
        for (const char* box : {"chkWarning", "chkSound"})
            QTest::addRow("%s %s", board, box) << QString::fromLatin1(board) << QString::fromLatin1(box);
}

// The indicator lies inside the check box's design rectangle, which stays
// as it is, and its frame shows on all four sides.
void TestWindowLook::checkIndicatorWhole()
{
    QFETCH(QString, window);
    QFETCH(QString, box);
    auto* check = control<QCheckBox>(openWindow(window), box);
    // There are 1440 twips to the inch, so at 96 dots to the inch 1095 x 195 comes to 73 x 13
    // pixels.
    QCOMPARE(check->size(), twips(0, 0, 1095, 195).size());

    QStyleOptionButton option;
    // Copies the check box's rectangle, state and font metrics into the option, so the style
    // places the indicator for this very widget.
    option.initFrom(check);
    const QRect indicator = check->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, check);
    QVERIFY2(check->rect().contains(indicator),
             qPrintable(QStringLiteral("indicator %1,%2 %3x%4 in a box of height %5")
                            .arg(indicator.x()).arg(indicator.y())
                            .arg(indicator.width()).arg(indicator.height()).arg(check->height())));

    // Widget coordinates are used as pixel positions from here on, which holds at a device pixel
    // ratio of 1.
    const QImage image = check->grab().toImage();
    const QColor back = check->palette().color(QPalette::Window);
    const QColor top = image.pixelColor(indicator.center().x(), indicator.top());
    // The top side serves as the reference for the other three. It must differ from the background
    // first, or an indicator without a frame would pass as four equal sides.
    QVERIFY(top != back);
    QCOMPARE(image.pixelColor(indicator.center().x(), indicator.bottom()), top);
    QCOMPARE(image.pixelColor(indicator.left(), indicator.center().y()), top);
    QCOMPARE(image.pixelColor(indicator.right(), indicator.center().y()), top);
}

void TestWindowLook::otherControlsAsFusion_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("name");
    QTest::newRow("option button") << QStringLiteral("frmDice") << QStringLiteral("optWhite");
    QTest::newRow("code box") << QStringLiteral("frmNumbers") << QStringLiteral("txtPswd");
    QTest::newRow("label") << QStringLiteral("frmNumbers") << QStringLiteral("lblRollNum");
}

// Only command buttons and check indicators have their own look; the rest
// draws exactly as plain Fusion draws it.
void TestWindowLook::otherControlsAsFusion()
{
    QFETCH(QString, window);
    QFETCH(QString, name);
    QWidget* w = control(openWindow(window), name);
    w->show();
    const QImage ours = w->grab().toImage();

    std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
    // setStyle() does not take ownership, so the local pointer has to keep Fusion alive for as
    // long as the widget uses it.
    w->setStyle(fusion.get());
    const QImage theirs = w->grab().toImage();
    // Has to come before the comparison: QCOMPARE returns on failure, which would destroy the
    // Fusion object while the widget still pointed to it. A null style puts the widget back on the
    // application's.
    w->setStyle(nullptr);
    QCOMPARE(ours, theirs);
}

// Supplies main() with an application object and runs the private slots. The moc output is
// included below because the Q_OBJECT class is declared in a source file, not a header.
QTEST_MAIN(TestWindowLook)
#include "tst_windowlook.moc"
