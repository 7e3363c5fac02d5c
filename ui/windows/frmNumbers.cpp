/*
 * Shows the dice as numerals. A table of positions goes with the layout to Board's constructor,
 * and the body here then styles the labels it fetches by die number. From then on the label's
 * caption is the source for the words describing a die, so code that changes a caption calls
 * describeDie() afterwards.
 */
#include "frmNumbers.h"

#include "BoardLabel.h"
#include "Design.h"

namespace kwintop {

namespace {

// Name, then left, top, width and height. A numeral and its hold button share a left edge and
// width, with columns 825 apart: die 3 sits at 300 + 3 * 825 = 2775.
constexpr Place Places[] = {
    {"lblValue(0)", 300, 240, 700, 700},
    {"lblValue(1)", 1125, 240, 700, 700},
    {"lblValue(2)", 1950, 240, 700, 700},
    {"lblValue(3)", 2775, 240, 700, 700},
    {"lblValue(4)", 3600, 240, 700, 700},
    {"cmdHold(0)", 300, 1000, 700, 300},
    {"cmdHold(1)", 1125, 1000, 700, 300},
    {"cmdHold(2)", 1950, 1000, 700, 300},
    {"cmdHold(3)", 2775, 1000, 700, 300},
    {"cmdHold(4)", 3600, 1000, 700, 300},
    {"cmdRoll", 4680, 240, 1200, 1100},
    {"lblRollNum", 4665, 1560, 1230, 330},
    {"cmdResetHold", 1980, 1560, 2320, 360},
    {"chkWarning", 500, 1560, 1095, 195},
    {"chkSound", 500, 1800, 1095, 195},
    {"lblTime", 360, 6360, 405, 195},
};

BoardLayout numbersLayout()
{
    BoardLayout layout;
    layout.places = Places;
    layout.scorecardDrop = 0;
    layout.rightPreviewLeft = 6105;
    layout.sumTooltip = " Sum of all Nums ";
    layout.resetHoldCaption = "Reset &Hold";
    layout.warningCaption = "Warning";
    layout.statusStripName = "pbxOne";
    layout.statusDesignText = " Normal Mode - 3 Rolls per turn - Score saved";
    return layout;
}

} // namespace

frmNumbers::frmNumbers(ModKwintop& mod, SettingsStore& settings, RandomSource& random, Sound& sound,
                       StrategyLibrary& strategy, QWidget* parent)
    : Board(numbersLayout(), mod, settings, random, sound, strategy, parent)
{
    setObjectName(QStringLiteral("frmNumbers"));
    for (int i = 0; i < DiceCount; ++i) {
        BoardLabel* numeral = valueLabel(i);
        numeral->setFont(design::font("Arial Rounded MT Bold", 27.75));
        numeral->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        numeral->setBorder(true);
        describeDie(i);
    }
}

void frmNumbers::load()
{
    design::centreOnScreen(*this);
    setVersionCaption();
    // The order matters: seeding comes before the first draw, the resets follow that draw, and
    // markLoaded() ends the sequence.
    game().seedDice();
    game().loadClockText();
    readSettings();
    game().drawFirstDice();
    game().resetMarks();
    game().resetRollCounter();
    game().releaseHoldFlags();
    game().ToolTips();
    markLoaded();
}

void frmNumbers::showDieValue(int die, int16_t value)
{
    // describeDie() reads the caption back from the label, so Board has to handle the new value
    // first.
    Board::showDieValue(die, value);
    describeDie(die);
}

void frmNumbers::clearDiceAtGameOver()
{
    // The captions are written directly, bypassing showDieValue(), so the descriptions must be
    // renewed here too.
    for (int i = 0; i < DiceCount; ++i) {
        valueLabel(i)->setCaption(QStringLiteral("0"));
        describeDie(i);
    }
}

void frmNumbers::showHoldMark(int die, bool held)
{
    valueLabel(die)->setBackColor(design::color(held ? colors::Yellow : colors::White, palette()));
}

void frmNumbers::describeDie(int die)
{
    BoardLabel* numeral = valueLabel(die);
    // An empty caption would leave the description without a value, so words stand in for it.
    const QString caption = numeral->caption();
    setDieWords(numeral, die, caption.isEmpty() ? QStringLiteral("blank") : caption,
                caption.isEmpty() ? QStringLiteral("nothing") : caption);
}

void frmNumbers::setNumeralColor(VbColor color)
{
    for (int i = 0; i < DiceCount; ++i)
        valueLabel(i)->setTextColor(design::color(color, palette()));
}

} // namespace kwintop
