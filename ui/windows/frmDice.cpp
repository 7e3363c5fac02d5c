/*
 * Turns the common Board into the one that shows dice as pictures. The constructor hands Board a
 * layout, then adds a picture and a hold frame for each die and the three colour options; load()
 * reads the settings and shows the first dice. From then on dice() derives the picture names from
 * the game's DieVal and the stored DieColor, and showPicture() sets each picture together with its
 * description. A change of colour runs through colourClicked(), which stores it, saves and paints
 * again.
 */
#include "frmDice.h"

#include "BoardLabel.h"
#include "ColourOption.h"
#include "Design.h"
#include "PressButton.h"
#include "SettingsCheckBox.h"

namespace kwintop {

namespace {

using namespace colors;

// Everything from the upper separator down stands this much lower than on
// the numbers board.
constexpr int Drop = 120;

// Name, left, top, width and height; the names must match the object names the controls are given.
// A hold frame surrounds its picture: frame 1 runs from 1050 to 1935 across, picture 1 from 1177
// to 1807, which leaves about 127 of yellow on either side.
constexpr Place Places[] = {
    {"lblValue(0)", 4560, 2220, 375, 195},
    {"lblValue(1)", 4935, 2220, 375, 195},
    {"lblValue(2)", 5310, 2220, 375, 195},
    {"lblValue(3)", 5685, 2220, 375, 195},
    {"lblValue(4)", 6060, 2220, 375, 195},
    {"imgVal(0)", 285, 340, 630, 630},
    {"imgVal(1)", 1177, 345, 630, 630},
    {"imgVal(2)", 2062, 345, 630, 630},
    {"imgVal(3)", 2947, 345, 630, 630},
    {"imgVal(4)", 3832, 345, 630, 630},
    {"lblHold(0)", 160, 230, 880, 850},
    {"lblHold(1)", 1050, 225, 885, 855},
    {"lblHold(2)", 1935, 225, 885, 855},
    {"lblHold(3)", 2820, 225, 885, 855},
    {"lblHold(4)", 3705, 225, 885, 855},
    {"cmdHold(0)", 250, 1200, 700, 300},
    {"cmdHold(1)", 1142, 1200, 700, 300},
    {"cmdHold(2)", 2027, 1200, 700, 300},
    {"cmdHold(3)", 2912, 1200, 700, 300},
    {"cmdHold(4)", 3797, 1200, 700, 300},
    {"cmdRoll", 4800, 240, 1200, 1100},
    {"lblRollNum", 4785, 1560, 1230, 330},
    {"cmdResetHold", 2027, 1800, 700, 360},
    {"chkWarning", 3150, 1800, 1095, 195},
    {"chkSound", 3150, 2040, 1095, 195},
    {"lblDiceColor", 250, 1733, 1035, 255},
    {"optRed", 240, 2000, 500, 285},
    {"optWhite", 770, 2000, 500, 285},
    {"optBlue", 1320, 2000, 500, 285},
    {"lblTime", 360, 6405, 405, 195},
};

// Called for the base class argument, before any member of frmDice exists, so it may draw on
// constants only.
BoardLayout diceLayout()
{
    BoardLayout layout;
    layout.places = Places;
    layout.scorecardDrop = Drop;
    layout.rightPreviewLeft = 6100;
    layout.sumTooltip = " Sum of all Dice ";
    layout.resetHoldCaption = "Rst &Hld";
    layout.warningCaption = "Warnings";
    layout.statusStripName = "pbxStatus";
    layout.statusDesignText = "Normal mode - 3 Rolls per turn - Score saved";
    return layout;
}

// Both lists are indexed by face minus one and must stay in step. FaceNames are the endings of the
// picture names, which describeDie() looks for again; FaceWords are what it says for them.
const char* const FaceNames[] = {"One", "Two", "Three", "Four", "Five", "Six"};
const char* const FaceWords[] = {"one", "two", "three", "four", "five", "six"};

// The faces shown from construction until dice() paints the game's own, counted from 1.
constexpr int DesignFaces[DiceCount] = {1, 3, 5, 3, 1};

} // namespace

frmDice::frmDice(ModKwintop& mod, SettingsStore& settings, RandomSource& random, Sound& sound,
                 StrategyLibrary& strategy, QWidget* parent)
    : Board(diceLayout(), mod, settings, random, sound, strategy, parent)
{
    setObjectName(QStringLiteral("frmDice"));

    const QPalette pal = palette();
    for (int i = 0; i < DiceCount; ++i) {
        BoardLabel* numeral = valueLabel(i);
        numeral->setColors(design::color(Peach, pal), design::color(design::WindowText, pal));
        numeral->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        numeral->setBorder(true);
        numeral->setCaption(QStringLiteral("V"));
        numeral->hide();

        auto* frame = new BoardLabel(this);
        frame->setObjectName(QStringLiteral("lblHold(%1)").arg(i));
        frame->setColors(design::color(Yellow, pal), design::color(design::WindowText, pal));
        frame->setAlignment(Qt::AlignCenter);
        frame->setBorder(true);
        frame->hide();
        m_holdFrame[i] = frame;

        auto* image = new BoardLabel(this);
        image->setObjectName(QStringLiteral("imgVal(%1)").arg(i));
        image->setAutoFillBackground(false);
        image->setAlignment(Qt::AlignCenter);
        image->setBorder(true);
        m_image[i] = image;
        // Needs m_image[i] set already, since showPicture() works through that array.
        showPicture(i, QStringLiteral("imgW%1").arg(QLatin1String(FaceNames[DesignFaces[i] - 1])));
        connect(image, &BoardLabel::mouseDown, this, [this, i] { game().dieClicked(i); });
    }
    // Newer widgets lie above older ones, so the frames are sent to the bottom: a frame made
    // visible then shows around its picture without covering it or taking its clicks.
    for (auto* frame : m_holdFrame)
        frame->lower();

    m_colourCaption = new BoardLabel(this);
    m_colourCaption->setObjectName(QStringLiteral("lblDiceColor"));
    m_colourCaption->setColors(design::color(Peach, pal), design::color(Navy, pal));
    m_colourCaption->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_colourCaption->setFont(design::font("Times New Roman", 11.25, false, true));
    m_colourCaption->setAutoSize(true);
    m_colourCaption->setCaption(QStringLiteral("Dice Color"));

    // The lambda connected below keeps the pointer colour, not a copy of the text, so callers must
    // pass a string that lives as long as the option; the literals used here do.
    auto makeOption = [this, &pal](const char* name, const char* caption, const char* colour) {
        auto* option = new ColourOption(this);
        option->setObjectName(QString::fromLatin1(name));
        option->setText(QString::fromLatin1(caption));
        option->setFont(design::font("Times New Roman", 9.75));
        QPalette p = option->palette();
        p.setColor(QPalette::Window, design::color(Peach, pal));
        p.setColor(QPalette::WindowText, design::color(Navy, pal));
        option->setPalette(p);
        option->setBackgroundRole(QPalette::Window);
        option->setAutoFillBackground(true);
        connect(option, &QAbstractButton::clicked, this, [this, colour] { colourClicked(colour); });
        connect(option, &ColourOption::mouseUp, this, &frmDice::colourReleased);
        return option;
    };
    m_red = makeOption("optRed", "R", "R");
    m_white = makeOption("optWhite", "W", "W");
    m_blue = makeOption("optBlue", "B", "B");

    placeAll(Places);
    // Each call puts its second widget right after its first, so the chain has to be built from
    // front to back: sound box, red, white, blue.
    QWidget::setTabOrder(findChild<QWidget*>(QStringLiteral("chkSound")), m_red);
    QWidget::setTabOrder(m_red, m_white);
    QWidget::setTabOrder(m_white, m_blue);
}

QPixmap frmDice::picture(const QString& name) const
{
    return m_pictures.picture(name);
}

QList<QRect> frmDice::diceArea() const
{
    // A held die's yellow frame is part of the die.
    QList<QRect> area = Board::diceArea();
    // The frames count whether shown or hidden, so the area stays the same when a die is held or
    // released.
    for (int i = 0; i < DiceCount; ++i)
        area << m_image[i]->geometry() << m_holdFrame[i]->geometry();
    return area;
}

// The order matters: the settings must be read before selectStoredColour() looks at DieColor, and
// the first dice drawn before dice() paints them. selectStoredColour() may already paint through
// colourClicked(), but that is too early for the first dice, so dice() is still called after them.
void frmDice::load()
{
    design::centreOnScreen(*this);
    setVersionCaption();
    game().seedDice();
    game().resetMarks();
    game().resetRollCounter();
    game().loadClockText();
    readSettings();
    selectStoredColour();
    game().drawFirstDice();
    dice();
    game().releaseHoldFlags();
    game().ToolTips();
    markLoaded();
}

void frmDice::dice()
{
    // A colour the board does not know (from a damaged store, say) shows
    // white dice: the pictures always follow the dice the scoring uses.
    const std::string& colour = mod().DieColor;
    QString set = QStringLiteral("W");
    if (colour == "R")
        set = QStringLiteral("R");
    else if (colour == "B")
        set = QStringLiteral("B");
    const auto& values = game().state().DieVal;
    for (int i = 0; i < DiceCount; ++i) {
        // A value outside 1 to 6 has no picture and leaves the die showing what it did. Within the
        // range, set B and value 4 give imgBFour.
        if (values[i] >= 1 && values[i] <= 6)
            showPicture(i, QStringLiteral("img%1%2").arg(set, QLatin1String(FaceNames[values[i] - 1])));
    }
}

void frmDice::showPicture(int die, const QString& name)
{
    m_image[die]->setPixmap(m_pictures.picture(name));
    // Kept with the label because describeDie() finds out from this name what the die shows.
    m_image[die]->setProperty("picture", name);
    describeDie(die);
}

// Derives the words from the picture's name instead of the game's values, so they fit what is on
// the screen, also for a blank die or after the game. The colour letter plays no part: imgRThree
// and imgBThree both give "three" and "three pips", while One gives "one pip".
void frmDice::describeDie(int die)
{
    const QString picture = m_image[die]->property("picture").toString();
    if (picture == QLatin1String("imgOver")) {
        setDieWords(m_image[die], die, QStringLiteral("game over"), QString(),
                    QStringLiteral("The game is over; Restart begins a new one."));
        return;
    }
    QString shows = QStringLiteral("no picture");
    QString what = QStringLiteral("nothing");
    if (picture == QLatin1String("imgWBlank")) {
        shows = QStringLiteral("blank");
        what = QStringLiteral("no pips");
    }
    for (int face = 0; face < 6; ++face) {
        if (picture.endsWith(QLatin1String(FaceNames[face]))) {
            shows = QLatin1String(FaceWords[face]);
            what = shows + (face == 0 ? QStringLiteral(" pip") : QStringLiteral(" pips"));
        }
    }
    setDieWords(m_image[die], die, shows, what);
}

void frmDice::clearDiceAtGameOver()
{
    for (int i = 0; i < DiceCount; ++i) {
        valueLabel(i)->setCaption(QString());
        showPicture(i, QStringLiteral("imgOver"));
    }
}

void frmDice::showHoldMark(int die, bool held)
{
    m_holdFrame[die]->setVisible(held);
}

void frmDice::setSettingsControlsVisible(bool visible)
{
    Board::setSettingsControlsVisible(visible);
    m_red->setVisible(visible);
    m_white->setVisible(visible);
    m_blue->setVisible(visible);
    m_colourCaption->setVisible(visible);
    // DieColor may have changed while the options were hidden; if the right one is checked
    // already, this does nothing.
    if (visible)
        selectStoredColour();
}

// An unknown colour leaves the options as they are, and one that is checked already is not saved
// again.
void frmDice::selectStoredColour()
{
    // Selecting an option that was not selected yet counts as its click.
    const std::string& colour = mod().DieColor;
    ColourOption* option = colour == "W" ? m_white : colour == "R" ? m_red : colour == "B" ? m_blue : nullptr;
    if (!option || option->isChecked())
        return;
    // setChecked() does not emit clicked(), so the handler is called by hand below.
    option->setChecked(true);
    colourClicked(colour == "W" ? "W" : colour == "R" ? "R" : "B");
}

// Takes over the warning box along with the colour, so that saveConfig() finds both as they stand
// on the board. DieColor must be set before dice(), which chooses the pictures by it.
void frmDice::colourClicked(const char* colour)
{
    mod().DieColor = colour;
    mod().WarnOnZero = warningBox()->value();
    saveConfig();
    dice();
}

// After a click with the mouse the keyboard goes back to the roll button instead of staying on the
// colour option.
void frmDice::colourReleased()
{
    focusRoll();
}

} // namespace kwintop
