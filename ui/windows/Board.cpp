/*
 * Builds the controls, painting and event wiring that both game boards share, and stands between
 * the player and the rules. The constructor creates each control under an object name, and
 * placeAll then finds it by that name and positions it from tables in twips. Mouse and keyboard
 * events go to m_game, which answers through the board operations at the end, such as showBoxScore
 * or setStatus. Moves that change the game also call gameMoved, which dismisses an open hint.
 * Settings are held in m_mod and mirrored by two check boxes; they are written to the store once,
 * when a loaded board closes.
 */
#include "Board.h"

#include "AccessCodes.h"
#include "BoardLabel.h"
#include "BoardMenu.h"
#include "ConfigFile.h"
#include "Design.h"
#include "GameClock.h"
#include "KwintopVersion.h"
#include "Pictures.h"
#include "PressButton.h"
#include "SettingsCheckBox.h"
#include "SettingsStore.h"
#include "Sound.h"
#include "frmHint.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFrame>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QTimer>

namespace kwintop {

namespace {

using namespace colors;

// Sizes and positions in these tables are in twips and pass through design::px, design::rect or
// design::point before Qt sees them; only pen widths are pixels.
constexpr int ClientWidth = 6510;
constexpr int ClientHeight = 7230;

const char* const DefaultFace = "MS Sans Serif";
constexpr double DefaultPoints = 8.25;

// One box of the scorecard as the numbers board has it; the dice board
// shows the same boxes a little lower. Captions and points come from the
// rules.
struct BoxDesign {
    const char* button;
    int buttonLeft, buttonTop;
    const char* pointsNote; // after the points in the tooltip of a box that has points of its own
    const char* label;
    int labelLeft, labelTop;
    int previewLeft, previewTop; // previewLeft 0: the board's third column
};

// The row order is the box index: buildScorecard reads Boxes[b] and BoxRules[b] with the same b,
// so reordering one table without the other would put a caption on the wrong box.
constexpr BoxDesign Boxes[BoxCount] = {
    {"cmdOnes", 240, 2640, "", "lblOnes", 1290, 2620, 1800, 2703},
    {"cmdTwos", 240, 3120, "", "lblTwos", 1290, 3100, 1800, 3183},
    {"cmdThrees", 240, 3600, "", "lblThrees", 1290, 3580, 1800, 3663},
    {"cmdFours", 240, 4080, "", "lblFours", 1290, 4060, 1800, 4143},
    {"cmdFives", 240, 4560, "", "lblFives", 1290, 4540, 1800, 4623},
    {"cmdSixes", 240, 5040, "", "lblSixes", 1290, 5020, 1800, 5103},
    {"cmd3ofKind", 2520, 2640, "", "lbl3ofKind", 3570, 2625, 4080, 2700},
    {"cmd4ofKind", 2520, 3120, "", "lbl4ofKind", 3570, 3105, 4080, 3180},
    {"cmdFullHouse", 2520, 3600, "", "lblFullHouse", 3570, 3585, 4080, 3660},
    {"cmdSmlStraight", 2520, 4080, "", "lblSmlStraight", 3570, 4065, 4080, 4140},
    {"cmdLgeStraight", 2520, 4560, "", "lblLgeStraight", 3570, 4545, 4080, 4620},
    {"cmdKwintop", 4560, 2640, " for first one", "lblKwintop", 5610, 2620, 0, 2703},
    {"cmdChance", 4560, 3120, "", "lblChance", 5610, 3100, 0, 3183},
    {"cmdKwintopBonus", 4560, 3600, " for each", "lblXtra", 5610, 3580, 0, 3663},
};
constexpr int BoxWidth = 1000, BoxHeight = 320;
constexpr int ScoreWidth = 495, ScoreHeight = 360;

// Below the dice area both boards share one design, which on the dice board
// stands lower by the scorecard's drop.
constexpr Place LowerPlaces[] = {
    {"Label3", 2520, 5040, 690, 300},
    {"lblBonus", 3570, 5040, 495, 360},
    {"lblpartone", 240, 5940, 1365, 360},
    {"lblPtone", 1680, 5940, 375, 360},
    {"Frame1", 4600, 4080, 1455, 1335},
    {"txtPswd", 2280, 5910, 1000, 420},
    {"cmdPW", 3340, 5880, 420, 495},
    {"cmdRestart", 3870, 5880, 1000, 495},
    {"cmdExit", 5000, 5880, 1000, 495},
};
// Inside the frame around the total and inside the status strip, and the
// strip itself, which stays put on both boards.
constexpr Place FixedPlaces[] = {
    {"lblTotal", 285, 240, 885, 420},
    {"lblTotalScore", 280, 720, 900, 420},
    {"lblMsg", 200, 40, 5600, 225},
};
// The strip gets its geometry directly in buildBottomRow rather than through placeAll, because its
// object name differs from board to board.
constexpr int StripLeft = 255, StripTop = 6720, StripWidth = 6000, StripHeight = 375;

// The frame lines along the window's edges and the two separators, with
// their pen widths in pixels; the separators move with the scorecard.
struct LineDesign {
    int x1, y1, x2, y2, width;
    VbColor color;
    // A separator is painted lower by the board's scorecard drop; the other lines stay at the
    // window's edges.
    bool separator;
};
constexpr LineDesign Lines[] = {
    {0, 0, 6500, 0, 5, Brown, false},       // borderT
    {6500, 0, 6500, 7200, 5, Brown, false}, // borderR
    {0, 0, 0, 7200, 5, Brown, false},       // borderL
    {0, 7200, 6500, 7200, 5, Brown, false}, // borderB
    {0, 2280, 6500, 2280, 3, Salmon, true}, // Line2
    {0, 5640, 6500, 5640, 3, Salmon, true}, // Line1
};

// What a box counts, as its button's tooltip says it.
QString boxTooltip(int box, const char* sumTooltip)
{
    const BoxRule& rule = BoxRules[box];
    // A box with fixed points shows them with its note, as in "Points for each"; the note brings
    // its own leading space, so an empty note leaves no gap.
    if (rule.points != 0)
        return QStringLiteral(" %1 Points%2 ").arg(rule.points).arg(QLatin1String(Boxes[box].pointsNote));
    if (rule.counting == Counting::Face)
        return QStringLiteral(" Sum of all %1 ").arg(QLatin1String(rule.caption));
    // Boxes with neither fixed points nor a face to count share the text that the layout supplies.
    return QString::fromLatin1(sumTooltip);
}

// Gives the members of a control array their object names: base "cmdHold" and index 2 give
// "cmdHold(2)". The place tables must spell the names exactly so, or placeAll passes the control
// by.
QString arrayName(const char* base, int index)
{
    return QStringLiteral("%1(%2)").arg(QLatin1String(base)).arg(index);
}

QString qs(const std::string& text)
{
    return QString::fromStdString(text);
}

QColor color(VbColor value)
{
    return design::color(value);
}

void setBackColor(QWidget* w, VbColor back)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Window, color(back));
    w->setPalette(p);
    // Without this Qt would not fill the child widget with the new Window colour, and the palette
    // change would not show.
    w->setAutoFillBackground(true);
}

void setTextColor(QWidget* w, VbColor text)
{
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, color(text));
    w->setPalette(p);
}

// Dresses a button that the caller has already created and hands the same pointer back, so a
// PressButton can pass through here too. Every button starts light orange; a caller wanting
// another colour must set its palette afterwards.
QPushButton* makeButton(QPushButton* b, const QString& name, const char* caption, const char* tooltip)
{
    b->setObjectName(name);
    b->setText(QString::fromLatin1(caption));
    b->setToolTip(QString::fromLatin1(tooltip));
    b->setAutoDefault(false);
    QPalette p = b->palette();
    p.setColor(QPalette::Button, color(LightOrange));
    b->setPalette(p);
    return b;
}

// The parent owns the new label and deletes it, so callers keep only a plain pointer. Text starts
// at the top left; callers that want it centred change the alignment afterwards.
BoardLabel* makeLabel(QWidget* parent, const QString& name, VbColor back, VbColor text)
{
    auto* l = new BoardLabel(parent);
    l->setObjectName(name);
    l->setColors(color(back), color(text));
    l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return l;
}

// A score label: white bold figures on burnt orange in a box.
BoardLabel* makeScoreLabel(QWidget* parent, const QString& name, double points)
{
    auto* l = makeLabel(parent, name, BurntOrange, design::HighlightText);
    l->setFont(design::font("MS Sans Serif", points, true));
    l->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    l->setBorder(true);
    return l;
}

} // namespace

// Order matters here. m_game receives *this before any control exists, so its constructor must not
// call board operations. The build steps must come before placeAll, which looks controls up by
// name, and before wireEvents and setTabOrder, which use the pointers that the build steps fill
// in.
Board::Board(const BoardLayout& layout, ModKwintop& mod, SettingsStore& settings, RandomSource& random,
             Sound& sound, StrategyLibrary& strategy, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , m_mod(mod)
    , m_settings(settings)
    , m_sound(sound)
    , m_strategy(strategy)
    , m_game(*this, mod, random)
    , m_clock([] { return std::chrono::system_clock::now(); })
    , m_scorecardDrop(layout.scorecardDrop)
{
    setWindowTitle(QStringLiteral("Kwintop by Orlen"));
    setWindowIcon(Pictures::programIcon());
    // The size is fixed because the controls stand at absolute positions and nothing would lay
    // them out again after a resize.
    setFixedSize(design::px(ClientWidth), design::px(ClientHeight));
    setFont(design::font(DefaultFace, DefaultPoints));
    design::useFixedPalette(*this, Peach);

    m_game.setCodeDigest(&AccessCodes::digest);

    buildDiceArea(layout);
    buildScorecard(layout);
    buildTotals();
    buildBottomRow(layout);
    placeAll(LowerPlaces, layout.scorecardDrop);
    placeAll(FixedPlaces);
    // The board's own places come last, so an entry there overrides a shared one of the same name.
    placeAll(layout.places);
    wireEvents();
    setTabOrder();
    m_menu = new BoardMenu(*this, [this] { showHint(); });

    m_timer = new QTimer(this);
    m_timer->setObjectName(QStringLiteral("Timer1"));
    // One tick a second, started with the board; setClockRunning pauses and resumes it, and unload
    // stops it.
    m_timer->setInterval(1000);
    connect(m_timer, &QTimer::timeout, this, &Board::tick);
    m_timer->start();
}

Board::~Board() = default;

void Board::buildDiceArea(const BoardLayout& layout)
{
    for (int i = 0; i < DiceCount; ++i) {
        // How a numeral looks is the board's own business.
        m_value[i] = makeLabel(this, arrayName("lblValue", i), design::WindowBackground, Blue);

        // The captions count from 1 while the index counts from 0: die 0 reads "1 Hold", and the
        // ampersand makes 1 its access key.
        const QByteArray caption = QByteArray("&") + QByteArray::number(i + 1) + " Hold";
        m_hold[i] = makeButton(new QPushButton(this), arrayName("cmdHold", i), caption.constData(),
                               " Click to toggle hold ");
    }

    m_roll = new PressButton(this);
    makeButton(m_roll, QStringLiteral("cmdRoll"), "&Roll", " Roll Numbers ");
    // Only mouseDown is wired for this button, so Space, Enter and the access key are shut out,
    // although it can hold the focus and heads the Tab chain.
    m_roll->setKeyboardActivation(false);
    m_roll->setFont(design::font("Arial Rounded MT Bold", 20.25, true));
    // Replaces the light orange that makeButton has just set.
    QPalette rollPalette = m_roll->palette();
    rollPalette.setColor(QPalette::Button, color(Orange));
    m_roll->setPalette(rollPalette);

    m_rollNum = makeLabel(this, QStringLiteral("lblRollNum"), Peach, DarkRed);
    m_rollNum->setFont(design::font("Arial Rounded MT Bold", 14.25));
    m_rollNum->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_rollNum->setAutoSize(true);
    m_rollNum->setCaption(QStringLiteral("Roll Num"));

    m_resetHold = makeButton(new QPushButton(this), QStringLiteral("cmdResetHold"), layout.resetHoldCaption,
                             " Deselect Held ");

    auto makeCheckBox = [this](const char* name, const char* caption, const char* tooltip) {
        auto* box = new SettingsCheckBox(this);
        box->setObjectName(QString::fromLatin1(name));
        box->setText(QString::fromLatin1(caption));
        box->setToolTip(QString::fromLatin1(tooltip));
        // Ticked is only the starting state; readSettings later shows the stored value.
        box->setValue(1);
        box->setBackgroundRole(QPalette::Window);
        setBackColor(box, Peach);
        setTextColor(box, Navy);
        return box;
    };
    m_warning = makeCheckBox("chkWarning", layout.warningCaption, " Warn if value = 0 ");
    m_soundBox = makeCheckBox("chkSound", "Sounds", " Play sounds ");
}

// Creates a button, a score label and a hidden preview for each box, all moved down by the
// layout's drop. With a drop of 480, for example, a button designed at 2640 would stand at 3120.
// Geometry is set here at once, so these controls need no entry in the place tables.
void Board::buildScorecard(const BoardLayout& layout)
{
    const int drop = layout.scorecardDrop;
    for (int b = 0; b < BoxCount; ++b) {
        const BoxDesign& d = Boxes[b];
        auto* button = new PressButton(this);
        makeButton(button, QString::fromLatin1(d.button), BoxRules[b].caption, "");
        // Replaces the empty tooltip passed to makeButton, since this text depends on the rule and
        // on the layout.
        button->setToolTip(boxTooltip(b, layout.sumTooltip));
        button->setKeyboardActivation(false);
        // A press on a box leaves the keyboard focus where it was.
        button->setFocusPolicy(Qt::NoFocus);
        button->setGeometry(design::rect(d.buttonLeft, d.buttonTop + drop, BoxWidth, BoxHeight));
        // The extra box starts disabled; the others can be pressed from the start, until
        // setBoxEnabled says otherwise.
        button->setEnabled(b != ExtraBox);
        m_box[b] = button;

        m_score[b] = makeScoreLabel(this, QString::fromLatin1(d.label), b == ExtraBox ? 9.75 : 12);
        m_score[b]->setGeometry(design::rect(d.labelLeft, d.labelTop + drop, ScoreWidth, ScoreHeight));

        auto* preview = makeLabel(this, arrayName("lblTempScore", b), Peach, Blue);
        preview->setCaption(QStringLiteral("00"));
        // A previewLeft of 0 means the third column, whose position each layout may set: cmdChance
        // has 0 and so takes rightPreviewLeft, 6105 by default, while cmdOnes keeps its own 1800.
        preview->move(design::point(d.previewLeft ? d.previewLeft : layout.rightPreviewLeft, d.previewTop + drop));
        preview->setAutoSize(true);
        // Stays hidden until showPreview gives it a real text.
        preview->hide();
        m_preview[b] = preview;
    }
}

void Board::buildTotals()
{
    auto* bonusCaption = makeLabel(this, QStringLiteral("Label3"), Peach, Black);
    bonusCaption->setFont(design::font("MS Sans Serif", 12));
    bonusCaption->setAutoSize(true);
    bonusCaption->setCaption(QLatin1String(BonusCaption));
    bonusCaption->setToolTip(
        QStringLiteral(" %1 Points if Pt I total = %2 or more ").arg(PartOneBonus).arg(PartOneThreshold));

    m_bonus = makeScoreLabel(this, QStringLiteral("lblBonus"), 12);

    m_partOneCaption = makeLabel(this, QStringLiteral("lblpartone"), Peach, Maroon);
    m_partOneCaption->setFont(design::font("Times New Roman", 12));
    m_partOneCaption->setCaption(QStringLiteral(" Part I Total ="));
    m_partOneCaption->setToolTip(QStringLiteral(" Used to determine bonus "));

    m_partOne = makeLabel(this, QStringLiteral("lblPtone"), Peach, Maroon);
    m_partOne->setFont(design::font("MS Sans Serif", 12));
    m_partOne->setCaption(QStringLiteral("0"));

    const QString highScores = QStringLiteral(" Click to see High Scores ");
    // The frame around the total: an etched box that takes clicks itself.
    m_frame = makeLabel(this, QStringLiteral("Frame1"), Peach, Black);
    m_frame->setFrameStyle(QFrame::Box | QFrame::Sunken);
    m_frame->setToolTip(highScores);

    // This label and the total score are children of the frame, so their entries in FixedPlaces
    // are measured from the frame's corner, not the board's, and take no drop.
    m_totalCaption = makeLabel(m_frame, QStringLiteral("lblTotal"), Peach, Red);
    m_totalCaption->setFont(design::font("Arial Rounded MT Bold", 18));
    m_totalCaption->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_totalCaption->setAutoSize(true);
    m_totalCaption->setCaption(QStringLiteral("Total"));
    m_totalCaption->setToolTip(highScores);

    m_total = makeScoreLabel(m_frame, QStringLiteral("lblTotalScore"), 13.5);
    m_total->setToolTip(highScores);
}

void Board::buildBottomRow(const BoardLayout& layout)
{
    m_entry = new QLineEdit(this);
    m_entry->setObjectName(QStringLiteral("txtPswd"));
    m_entry->setEchoMode(QLineEdit::Password);
    // A code is compared as a digest, so nothing longer is ever right; a
    // paste beyond 255 characters is cut.
    m_entry->setMaxLength(255);
    // Character 42 is the asterisk, shown in place of each typed character; entryText still
    // returns what was typed.
    m_entry->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42; }"));
    // The style sheet cuts the box off from the board's palette.
    m_entry->setPalette(design::classicPalette());
    m_entry->setFont(design::font("MS Sans Serif", 12));
    m_entry->setToolTip(QStringLiteral(" Enter Pswd then hit TAB "));
    // The box appears only through setEntryBoxVisible, which must come before focusEntryBox, as
    // giveFocus ignores a hidden control.
    m_entry->hide();

    m_pw = new PressButton(this);
    makeButton(m_pw, QStringLiteral("cmdPW"), "&PW", " Password to unlock Unlimited Rolls ");
    // Tab skips this button but a click can focus it. Keyboard activation stays on, unlike for the
    // roll and box buttons, so its access key works.
    m_pw->setFocusPolicy(Qt::ClickFocus);

    m_restart = makeButton(new QPushButton(this), QStringLiteral("cmdRestart"), "Re&start", " Start Over ");
    m_restart->setFont(design::font("MS Sans Serif", 12));
    m_exit = makeButton(new QPushButton(this), QStringLiteral("cmdExit"), "&Exit", " Exit Game ");
    m_exit->setFont(design::font("MS Sans Serif", 12));

    m_time = makeLabel(this, QStringLiteral("lblTime"), Peach, Navy);
    m_time->setAutoSize(true);
    m_time->setCaption(QStringLiteral("00:00"));

    m_strip = new QFrame(this);
    m_strip->setObjectName(QString::fromLatin1(layout.statusStripName));
    m_strip->setFrameStyle(QFrame::WinPanel | QFrame::Sunken);
    m_strip->setGeometry(design::rect(StripLeft, StripTop, StripWidth, StripHeight));
    setBackColor(m_strip, Peach);

    m_status = makeLabel(m_strip, QStringLiteral("lblMsg"), Peach, Green);
    m_status->setFont(design::font("Times New Roman", 9.75));
    m_status->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_status->setCaption(QString::fromLatin1(layout.statusDesignText));
}

// Moves controls to their places, with drop added to each top: Label3 at 5040 with a drop of 480
// would land at 5520. Sizes are not changed by the drop.
void Board::placeAll(std::span<const Place> places, int drop)
{
    for (const Place& p : places) {
        // The search goes through nested children too, which is how the labels inside the frame
        // and the strip are found. Object names must therefore be unique in the whole board, as
        // the first match is taken.
        auto* w = findChild<QWidget*>(QString::fromLatin1(p.name));
        // A name without a control is skipped silently, so a misspelt entry shows up only as a
        // control left in the wrong place.
        if (!w)
            continue;
        QRect r = design::rect(p.left, p.top + drop, p.width, p.height);
        // A picture box measures its contents from inside its border.
        if (w->parentWidget() == m_strip)
            r.translate(m_strip->frameWidth(), m_strip->frameWidth());
        w->setGeometry(r);
        if (auto* label = qobject_cast<BoardLabel*>(w))
            label->fitToText();
    }
}

// Connects the controls to the rules. Rolling, pressing a box, entering a code and restarting are
// followed by gameMoved, because advice given for the earlier position no longer applies; the hold
// handlers do not call it, so a hint stays open while dice are being held.
void Board::wireEvents()
{
    for (int i = 0; i < DiceCount; ++i) {
        connect(m_hold[i], &QPushButton::clicked, this, [this, i] { m_game.ToggleHold(i); });
        connect(m_value[i], &BoardLabel::clicked, this, [this, i] { m_game.dieClicked(i); });
    }
    // Rolls on the press of any mouse button, not on the click, and ignores which button it was.
    connect(m_roll, &PressButton::mouseDown, this, [this] {
        m_game.Roll();
        gameMoved();
    });
    connect(m_resetHold, &QPushButton::clicked, this, [this] { m_game.ResetHold(); });

    for (int b = 0; b < BoxCount; ++b) {
        // The index b is captured by value, so each button keeps its own box number. Qt's button
        // is translated to the rules' own type, and anything but left, right and middle becomes
        // Other.
        connect(m_box[b], &PressButton::mouseDown, this, [this, b](Qt::MouseButton button) {
            MouseButton which = MouseButton::Other;
            switch (button) {
            case Qt::LeftButton: which = MouseButton::Left; break;
            case Qt::RightButton: which = MouseButton::Right; break;
            case Qt::MiddleButton: which = MouseButton::Middle; break;
            default: break;
            }
            m_game.boxMouseDown(b, which);
            gameMoved();
        });
    }

    connect(m_pw, &PressButton::mouseDown, this, [this] { m_game.pwPressed(); });
    // The mouse press and the keyboard are separate signals that lead to the same action;
    // PressButton does not send keyActivated for a click made by a mouse release, so one press
    // acts once.
    connect(m_pw, &PressButton::keyActivated, this, [this] { m_game.pwPressed(); });
    connect(m_entry, &QLineEdit::returnPressed, this, [this] {
        m_game.evaluateEntry();
        gameMoved();
    });

    connect(m_restart, &QPushButton::clicked, this, &Board::restartClicked);
    connect(m_exit, &QPushButton::clicked, this, &Board::exitClicked);

    // The setting is passed by reference, so settingsBoxReleased writes straight into m_mod.
    connect(m_warning, &SettingsCheckBox::mouseUp, this,
            [this] { settingsBoxReleased(m_warning, m_mod.WarnOnZero); });
    connect(m_soundBox, &SettingsCheckBox::mouseUp, this,
            [this] { settingsBoxReleased(m_soundBox, m_mod.SoundOn); });

    // The frame and both labels inside it are connected, so a click anywhere on the total area
    // opens the list.
    connect(m_frame, &BoardLabel::clicked, this, &Board::highScoresClicked);
    connect(m_totalCaption, &BoardLabel::clicked, this, &Board::highScoresClicked);
    connect(m_total, &BoardLabel::clicked, this, &Board::highScoresClicked);
}

void Board::setTabOrder()
{
    // The box buttons and the access-code button stay out of the Tab
    // chain; the settings controls come last.
    QList<QWidget*> chain{m_roll};
    for (auto* hold : m_hold)
        chain << hold;
    chain << m_resetHold << m_restart << m_exit << m_entry << m_warning << m_soundBox;
    // Each call places one control directly after its predecessor, so the pairs must be linked
    // from front to back.
    for (int i = 1; i < chain.size(); ++i)
        QWidget::setTabOrder(chain[i - 1], chain[i]);
    m_roll->setFocus(Qt::OtherFocusReason);
}

void Board::setClock(Clock clock)
{
    // Copies first and moves second: the other way round, m_clock would be given an emptied
    // function. The board and the game must share one clock, or the time shown and the game's own
    // time could differ.
    m_clock = clock;
    m_game.setClock(std::move(clock));
}

// ---- Load, restart, exit, unload ---------------------------------------------

void Board::setVersionCaption()
{
    setWindowTitle(QStringLiteral("Kwintop by Orlen, version %1.%2.%3")
                       .arg(version::major)
                       .arg(version::minor)
                       .arg(version::revision));
}

// Loads the stored values into m_mod first and then shows them in the boxes. setValue does not
// emit mouseUp, so showing them does not trigger a save.
void Board::readSettings()
{
    m_settings.read(m_mod);
    m_warning->setValue(m_mod.WarnOnZero);
    m_soundBox->setValue(m_mod.SoundOn);
}

void Board::saveConfig()
{
    SaveConfig(m_mod);
}

void Board::restartClicked()
{
    m_game.restart();
    m_sound.close();
    gameMoved();
}

// Closes the sound first, then leaves the closing to the handler if there is one; otherwise
// close() leads to closeEvent, which does the unloading.
void Board::exitClicked()
{
    m_sound.close();
    if (m_exitHandler)
        m_exitHandler();
    else
        close();
}

void Board::highScoresClicked()
{
    if (m_highScoresHandler)
        m_highScoresHandler();
}

// Runs after the box has handled the release, so value() is already the new one. The module value
// must be set before saveConfig, which writes from m_mod, and the focus then goes back to the roll
// button.
void Board::settingsBoxReleased(SettingsCheckBox* box, int16_t& setting)
{
    setting = box->value();
    saveConfig();
    focusRoll();
}

// Saves the settings, then dismisses the hint and puts the menu's windows away, and always lets
// the window close.
void Board::closeEvent(QCloseEvent* e)
{
    unload();
    gameMoved(); // the hint goes with its board
    m_menu->putAway();
    e->accept();
}

void Board::unload()
{
    // A board that never finished loading writes nothing, so its starting check marks cannot
    // replace stored settings. Clearing the flag also keeps a second close from writing again.
    if (!m_loaded)
        return;
    m_loaded = false;
    m_timer->stop();
    writeSettings();
}

void Board::writeSettings()
{
    // The two settings come from the check boxes, not from m_mod, so a greyed box is written back
    // as 2; only the die colour is taken from m_mod.
    m_settings.write(m_mod.DieColor, m_warning->value(), m_soundBox->value());
}

void Board::showHint()
{
    if (!bestPlayAgreed())
        return;
    // The window is made once and then reused, with the board as its parent. It gets the
    // top-twenty reader only at this point, so setTopTwentyReader must be called before the first
    // hint.
    if (!m_hint) {
        m_hint = new frmHint(m_game, m_mod, m_strategy, this);
        m_hint->setTopTwentyReader(m_topTwentyReader);
    }
    m_hint->request();
}

// Returns true when advice may be shown, asking first only if it would cost the player something.
// For a game in progress with no hint yet and no unlimited rolls, the question appears; after one
// hint, hintShown() makes couldEnter false and later requests pass without it.
bool Board::bestPlayAgreed()
{
    // Advice keeps a game out of the top twenty. Where that costs nothing
    // (a game already out of it, by a hint or by unlimited rolls, which get
    // no advice; the review of a finished game) there is nothing to ask.
    const bool couldEnter = !m_game.state().GameOverFlag && !m_game.hintShown() && !m_mod.UnlimitedUsed;
    if (!couldEnter || !m_settings.askBeforeBestPlay())
        return true;

    QMessageBox box(QMessageBox::Question, QStringLiteral("Best Play Now"),
                    QStringLiteral("Best play keeps this game out of the top twenty. Show it anyway?"),
                    QMessageBox::NoButton, this);
    box.setObjectName(QStringLiteral("msgBestPlay"));
    QPushButton* show = box.addButton(QStringLiteral("&Show"), QMessageBox::AcceptRole);
    show->setObjectName(QStringLiteral("cmdShow"));
    box.addButton(QMessageBox::Cancel);
    box.setDefaultButton(show);
    auto* dontAsk = new QCheckBox(QStringLiteral("&Don't ask again"), &box);
    dontAsk->setObjectName(QStringLiteral("chkDontAsk"));
    box.setCheckBox(dontAsk);
    box.exec();
    // Cancel, Escape and closing the box all count as a refusal, and a tick at "Don't ask again"
    // is then dropped. It is stored only together with a yes, so a refusal never switches the
    // question off.
    if (box.clickedButton() != show)
        return false;
    if (dontAsk->isChecked())
        m_settings.setAskBeforeBestPlay(false);
    return true;
}

QList<QRect> Board::diceArea() const
{
    QList<QRect> area;
    for (int i = 0; i < DiceCount; ++i) {
        // isHidden() is true only for a label that was itself hidden, so the list is also right
        // while the board is not on screen. A board that hides its value labels still reports its
        // hold buttons and the roll button.
        if (!m_value[i]->isHidden())
            area << m_value[i]->geometry();
        area << m_hold[i]->geometry();
    }
    area << m_roll->geometry();
    return area;
}

// Does nothing before the first hint, when no hint window exists yet.
void Board::gameMoved()
{
    if (m_hint)
        m_hint->dismiss();
}

void Board::tick()
{
    // The namespace must be named here: inside the class, plain clockText would find the member
    // that reads the label, not the function that formats the time.
    setClockText(kwintop::clockText(m_clock(), m_mod.StartTime));
}

void Board::paintEvent(QPaintEvent* e)
{
    QWidget::paintEvent(e);
    QPainter p(this);
    for (const LineDesign& line : Lines) {
        // Line2, designed at 2280, is painted at 2760 on a board with a drop of 480, keeping its
        // distance from the scorecard below it. The brown edge lines get no drop.
        const int drop = line.separator ? m_scorecardDrop : 0;
        // A flat cap ends each line exactly at its end points; a square one would add half the
        // pen's width at both ends.
        p.setPen(QPen(color(line.color), line.width, Qt::SolidLine, Qt::FlatCap));
        p.drawLine(design::point(line.x1, line.y1 + drop), design::point(line.x2, line.y2 + drop));
    }
}

// ---- Board operations ----------------------------------------------------------

void Board::giveFocus(QWidget* control)
{
    // Only ever to a control the player can reach.
    if (control->isEnabled() && control->isVisibleTo(this))
        control->setFocus(Qt::OtherFocusReason);
}

void Board::showDieValue(int die, int16_t value)
{
    m_value[die]->setCaption(QString::number(value));
}

void Board::setHoldMark(int die, bool held)
{
    // The new state must be stored before describeDie runs, because setDieWords reads m_held to
    // say whether the die is held.
    m_held[die] = held;
    showHoldMark(die, held);
    describeDie(die);
}

// A screen reader cannot see a picture or the yellow of a held die, so
// each die says in words what it shows and whether it is held.
void Board::setDieWords(QWidget* control, int die, const QString& shows, const QString& what,
                        const QString& description)
{
    const QString number = QString::number(die + 1);
    const bool held = m_held[die];
    // All the parts go into one arg() call, which fills the markers in a single pass, so a percent
    // sign inside a part is not taken for another marker. Die index 2 is spoken as "Die 3".
    control->setAccessibleName(
        QStringLiteral("Die %1: %2%3").arg(number, shows, held ? QStringLiteral(", held") : QString()));
    control->setAccessibleDescription(
        description.isEmpty() ? QStringLiteral("Die %1 shows %2 and is %3.")
                                    .arg(number, what, held ? QStringLiteral("held") : QStringLiteral("not held"))
                              : description);
}

void Board::setBoxEnabled(int box, bool enabled)
{
    m_box[box]->setEnabled(enabled);
}

void Board::showBoxScore(int box, const std::string& text)
{
    m_score[box]->setCaption(qs(text));
}

// Sets the text before showing the label, so the "00" it was built with does not appear.
void Board::showPreview(int box, const std::string& text)
{
    m_preview[box]->setCaption(qs(text));
    m_preview[box]->show();
}

void Board::hidePreview(int box)
{
    m_preview[box]->hide();
}

void Board::showTotalScore(const std::string& text)
{
    m_total->setCaption(qs(text));
}

void Board::showPartOneTotal(const std::string& text)
{
    m_partOne->setCaption(qs(text));
}

void Board::setPartOneTotalVisible(bool visible)
{
    m_partOne->setVisible(visible);
}

void Board::setPartOneCaption(const std::string& text)
{
    m_partOneCaption->setCaption(qs(text));
}

void Board::showBonus(const std::string& text)
{
    m_bonus->setCaption(qs(text));
}

void Board::setRollLabel(const std::string& text)
{
    m_rollNum->setCaption(qs(text));
}

void Board::setRollLabelFontSize(int points)
{
    // Changes a copy of the current font, so the family chosen in buildDiceArea is kept.
    QFont f = m_rollNum->font();
    f.setPointSizeF(points);
    m_rollNum->setFont(f);
}

void Board::setRollEnabled(bool enabled)
{
    m_roll->setEnabled(enabled);
}

// Has no effect while the button is disabled or hidden, so setRollEnabled(true) has to come first
// when both are wanted.
void Board::focusRoll()
{
    giveFocus(m_roll);
}

void Board::setHoldButtonsEnabled(bool enabled)
{
    for (auto* hold : m_hold)
        hold->setEnabled(enabled);
}

void Board::setResetHoldEnabled(bool enabled)
{
    m_resetHold->setEnabled(enabled);
}

void Board::focusResetHold()
{
    giveFocus(m_resetHold);
}

void Board::setPwEnabled(bool enabled)
{
    m_pw->setEnabled(enabled);
}

void Board::setSettingsControlsVisible(bool visible)
{
    m_warning->setVisible(visible);
    m_soundBox->setVisible(visible);
}

bool Board::warningTicked() const
{
    // Only 1 counts as ticked: a greyed box, value 2, gives no warning.
    return m_warning->value() == 1;
}

void Board::setClockRunning(bool running)
{
    // Starting a timer that already runs restarts its interval, so the next tick then comes a full
    // second later.
    if (running)
        m_timer->start();
    else
        m_timer->stop();
}

void Board::setClockText(const std::string& text)
{
    m_time->setCaption(qs(text));
}

std::string Board::clockText() const
{
    return m_time->caption().toStdString();
}

std::string Board::statusText() const
{
    return m_status->caption().toStdString();
}

void Board::setStatus(const std::string& text)
{
    m_status->setCaption(qs(text));
}

void Board::setStatusColor(VbColor value)
{
    m_status->setTextColor(color(value));
}

// Blocks until the player answers. OK gives 1; Cancel, Escape or closing the box gives 2. OK is
// the default button, so Enter confirms.
int Board::askConfirmation(const std::string& text, const std::string& title)
{
    QMessageBox box(QMessageBox::Question, qs(title), qs(text), QMessageBox::Ok | QMessageBox::Cancel, this);
    box.setDefaultButton(QMessageBox::Ok);
    return box.exec() == QMessageBox::Ok ? 1 : 2;
}

bool Board::entryBoxVisible() const
{
    // Asks whether the box would show within the board, so the answer does not depend on the board
    // itself being on screen.
    return m_entry->isVisibleTo(this);
}

void Board::setEntryBoxVisible(bool visible)
{
    m_entry->setVisible(visible);
}

void Board::focusEntryBox()
{
    giveFocus(m_entry);
}

std::string Board::entryText() const
{
    return m_entry->text().toStdString();
}

void Board::clearEntryText()
{
    m_entry->clear();
}

} // namespace kwintop
