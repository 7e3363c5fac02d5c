#include "frmSplash.h"

#include "AccessCodes.h"
#include "BoardLabel.h"
#include "Design.h"
#include "KwintopVersion.h"
#include "ModKwintop.h"
#include "Pictures.h"
#include "RandomSource.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace kwintop {

namespace {

constexpr int ClientWidth = 5580;
constexpr int ClientHeight = 2175;

using colors::Blue;
using colors::Cyan;
using colors::Green;
using colors::LightCyan;
using colors::Navy;
using colors::White;

// The navy frame along the window's edges, pen width in pixels.
struct LineDesign {
    int x1, y1, x2, y2;
};
constexpr LineDesign Border[] = {
    {10, 0, 10, 2500},     // borderL
    {5540, 0, 5540, 2500}, // BorderR
    {0, 10, 5530, 10},     // borderT
    {0, 2150, 5530, 2150}, // borderB
};
constexpr int BorderWidth = 5;

const char* const NumbersTip = " Click here for Numbers Version ";
const char* const DiceTip = " Click here for Dice Version ";

const char* const WhiteFaces[] = {"imgWOne", "imgWTwo", "imgWThree", "imgWFour", "imgWFive", "imgWSix"};

QColor color(VbColor value)
{
    return design::color(value);
}

// A font of the design for this window's own texts. They are fixed (the
// title, two words, digits) and every face has all their characters, so
// Qt need not line up fallback faces for characters a face lacks: for each
// font that is a fontconfig sort of every installed face, before the window
// can show.
QFont fixedTextFont(const char* face, double points, bool bold = false, bool italic = false)
{
    QFont f = design::font(face, points, bold, italic);
    f.setStyleStrategy(QFont::NoFontMerging);
    return f;
}

BoardLabel* makeLabel(QWidget* parent, const char* name, VbColor back, VbColor text, const char* tooltip)
{
    auto* l = new BoardLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setColors(color(back), color(text));
    l->setToolTip(QString::fromLatin1(tooltip));
    return l;
}

} // namespace

frmSplash::frmSplash(BoardStarter& program, ModKwintop& mod, RandomSource& random, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
    , m_program(program)
    , m_mod(mod)
    , m_random(random)
{
    setObjectName(QStringLiteral("frmSplash"));
    setWindowTitle(QString());
    setWindowIcon(Pictures::programIcon());
    setFixedSize(design::px(ClientWidth), design::px(ClientHeight));
    setFont(fixedTextFont("MS Sans Serif", 8.25));
    design::useFixedPalette(*this, Cyan);

    // The blank area around the numbers choice lies behind it, so it is made
    // first. It reaches down over the bottom border line; being the window's
    // own colour, it leaves its background unpainted so the line shows.
    m_numbersArea = makeLabel(this, "Label1", Cyan, Navy, "");
    m_numbersArea->setAutoFillBackground(false);
    m_numbersArea->setGeometry(design::rect(480, 1200, 2415, 975));

    m_title = makeLabel(this, "lblTitle", Cyan, Green, "");
    m_title->setFont(fixedTextFont("Times New Roman", 36, true));
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setGeometry(design::rect(120, 240, 5340, 825));
    m_title->setAutoSize(true);
    m_title->setCaption(QStringLiteral("Kwintop by Orlen"));
    fitTitle();

    auto makeWord = [this](const char* name, const char* caption, const QRect& place, const char* tooltip) {
        BoardLabel* word = makeLabel(this, name, Cyan, Blue, tooltip);
        word->setFont(fixedTextFont("Script MT Bold", 18, true, true));
        word->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        word->setGeometry(place);
        word->setAutoSize(true);
        word->setCaption(QString::fromLatin1(caption));
        return word;
    };
    m_numbersWord = makeWord("lblNumbers2", "Numbers", design::rect(630, 1440, 1350, 435), NumbersTip);

    m_numeral = makeLabel(this, "lblNumbers", White, Blue, NumbersTip);
    m_numeral->setFont(fixedTextFont("Arial Rounded MT Bold", 24));
    m_numeral->setAlignment(Qt::AlignCenter);
    m_numeral->setBorder(true);
    m_numeral->setGeometry(design::rect(2190, 1342, 630, 630));
    m_numeral->setCaption(QStringLiteral("N"));

    m_diceWord = makeWord("lblDice2", "Dice", design::rect(3340, 1440, 630, 435), DiceTip);

    // An image control: the picture at its own size inside a border.
    m_die = makeLabel(this, "lblDice", Cyan, Navy, DiceTip);
    m_die->setAutoFillBackground(false);
    m_die->setAlignment(Qt::AlignCenter);
    m_die->setBorder(true);
    m_die->setGeometry(design::rect(4230, 1342, 630, 630));

    m_count = makeLabel(this, "lblCount", LightCyan, Navy, "");
    m_count->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_count->move(design::point(5100, 1560));
    m_count->setAutoSize(true);
    m_count->setCaption(QString());

    connect(m_title, &BoardLabel::mouseDown, this, &frmSplash::titleOrWindowPressed);
    for (BoardLabel* dice : {m_die, m_diceWord, m_count})
        connect(dice, &BoardLabel::clicked, this, [this] { openBoard(BoardChoice::Dice); });
    for (BoardLabel* numbers : {m_numeral, m_numbersWord, m_numbersArea})
        connect(numbers, &BoardLabel::clicked, this, [this] { openBoard(BoardChoice::Numbers); });

    m_countdown = new QTimer(this);
    m_countdown->setObjectName(QStringLiteral("Timer1"));
    m_countdown->setInterval(1000);
    connect(m_countdown, &QTimer::timeout, this, &frmSplash::countdownTick);

    m_animation = new QTimer(this);
    m_animation->setObjectName(QStringLiteral("Timer2"));
    m_animation->setInterval(250);
    connect(m_animation, &QTimer::timeout, this, &frmSplash::animationTick);
}

void frmSplash::fitTitle()
{
    // The design's face sets the title in its 5340 twips; a stand-in face,
    // or a screen of more than 96 dpi, may set it wider than the window.
    // It then takes the largest size, in half points below the design's and
    // no smaller than 8 points, at which it fits, so it stays clear of the
    // frame. Text grows with its size, so the search starts at the size the
    // overflow points to rather than stepping down from the top: each size
    // tried is a font to load before the window can show.
    const int designWidth = design::px(5340);
    QFont f = m_title->font();
    const double top = f.pointSizeF();
    const int width = m_title->sizeHint().width();
    if (width <= designWidth || top <= 8)
        return;
    auto fitsAt = [&](double points) {
        f.setPointSizeF(points);
        m_title->setFont(f);
        return m_title->sizeHint().width() <= designWidth;
    };
    double size = std::clamp(std::floor(2 * top * designWidth / width) / 2, 8.0, top - 0.5);
    if (fitsAt(size)) {
        while (size + 0.5 < top && fitsAt(size + 0.5))
            size += 0.5;
        fitsAt(size); // back to the largest that fits
        return;
    }
    while (size > 8) {
        size -= 0.5;
        if (fitsAt(size))
            return;
    }
}

void frmSplash::load()
{
    design::centreOnScreen(*this);

    m_title->setToolTip(QStringLiteral(" Kwintop by Orlen, version %1.%2.%3.   ")
                            .arg(version::major)
                            .arg(version::minor)
                            .arg(version::revision)
                        + QStringLiteral(" Left Click for Dice, Right Click for Numbers "));

    AccessCodes::load(m_mod);

    // The die shows the dice board's blank picture. The dice board itself is
    // loaded, hidden, with its whole load (settings, colour option, first
    // dice) once this window is on screen: see paintEvent.
    showDie("imgWBlank");

    m_numeral->setCaption(QString());

    m_program.setUpSound();

    m_waiting = true;
    m_countdown->start();
    m_animation->start();
}

void frmSplash::countdownTick()
{
    m_random.reseed();
    m_count->setCaption(QString::number(10 - TickCount));
    if (TickCount == 10) {
        const int n = static_cast<int>(static_cast<double>(m_random.next()) * 100) + 1; // 1 to 100
        openBoard(n > 50 ? BoardChoice::Numbers : BoardChoice::Dice);
        return;
    }
    ++TickCount;
}

void frmSplash::animationTick()
{
    if (FaceStep == 8)
        FaceStep = 1;
    if (FaceStep >= 1 && FaceStep <= 6) {
        showDie(WhiteFaces[FaceStep - 1]);
        m_numeral->setCaption(QString::number(FaceStep));
    } else if (FaceStep == 7) {
        showDie("imgWBlank");
        m_numeral->setCaption(QString());
    }
    ++FaceStep;
}

void frmSplash::showDie(const char* picture)
{
    const QString name = QString::fromLatin1(picture);
    m_die->setPixmap(m_pictures.picture(name));
    m_die->setProperty("picture", name);
}

void frmSplash::titleOrWindowPressed(Qt::MouseButton button)
{
    if (button == Qt::LeftButton)
        openBoard(BoardChoice::Dice);
    else if (button == Qt::RightButton)
        openBoard(BoardChoice::Numbers);
}

void frmSplash::openBoard(BoardChoice choice)
{
    if (!m_waiting)
        return;
    m_waiting = false;
    stopTimers();
    m_program.showBoard(choice);
    close();
}

void frmSplash::stopTimers()
{
    m_animation->stop();
    m_countdown->stop();
}

void frmSplash::mousePressEvent(QMouseEvent* e)
{
    titleOrWindowPressed(e->button());
    e->accept();
}

void frmSplash::keyPressEvent(QKeyEvent* e)
{
    // Any key that yields a character, Space, Enter and Escape included;
    // Shift, arrows and the like do not, nor a key held with Alt, Ctrl or
    // the logo key, which types nothing (though the platform may still
    // report its letter).
    constexpr Qt::KeyboardModifiers Commands = Qt::AltModifier | Qt::ControlModifier | Qt::MetaModifier;
    if (e->text().isEmpty() || (e->modifiers() & Commands)) {
        QWidget::keyPressEvent(e);
        return;
    }
    e->accept();
    openBoard(BoardChoice::Dice);
}

void frmSplash::closeEvent(QCloseEvent* e)
{
    e->accept();
    // Closed for good: the boards' exit closes it again, which does nothing.
    if (m_unloaded)
        return;
    m_unloaded = true;
    m_waiting = false;
    stopTimers();
    m_mod.StartTime = std::chrono::system_clock::now();
}

void frmSplash::paintEvent(QPaintEvent* e)
{
    QWidget::paintEvent(e);
    // Each line as the band its pen covers, and a band that reaches past
    // the window's edge ends at the edge: at every scale the frame then
    // covers the outermost device pixels too.
    QPainter p(this);
    const QRectF window(rect());
    for (const LineDesign& line : Border) {
        const QPointF from = design::point(line.x1, line.y1), to = design::point(line.x2, line.y2);
        const qreal half = BorderWidth / 2.0;
        QRectF band = QRectF(from, to).normalized().adjusted(-half, -half, half, half);
        if (line.x1 == line.x2)
            band.adjust(0, half, 0, -half); // a flat cap: no longer than the line
        else
            band.adjust(half, 0, -half, 0);
        if (band.left() < window.left() + BorderWidth)
            band.setLeft(window.left());
        if (band.right() > window.right() - BorderWidth)
            band.setRight(window.right());
        if (band.top() < window.top() + BorderWidth)
            band.setTop(window.top());
        if (band.bottom() > window.bottom() - BorderWidth)
            band.setBottom(window.bottom());
        p.fillRect(band, color(Navy));
    }

    // Nobody sees the dice board load, so it waits until the player sees
    // this window: right after its first paint has reached the display. A
    // choice made before then loads it first (Program::showBoard).
    if (!m_painted) {
        m_painted = true;
        QTimer::singleShot(0, this, [this] {
            QGuiApplication::sync();
            m_program.loadDiceBoard();
        });
    }
}

} // namespace kwintop
