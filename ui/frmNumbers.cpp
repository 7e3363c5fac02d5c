/*
 * Lays out the numbers board and keeps the text, ground colour and accessible name of its five
 * numerals in step with the dice. The layout table and captions go to the Board base class when
 * the window is built. Showing a value, marking a hold and clearing the dice all end in
 * describeNumeral, which reads the label and the hold flag back, so both must be up to date by
 * then. load() brings a new board to its first roll.
 */
#include "frmNumbers.h"

#include "BoardLabel.h"
#include "Design.h"

namespace kwintop {

namespace {

// A hold button starts at the same left edge as its numeral, from 300 to 3600 in steps of 825, so
// move the two rows together.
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
    // The table has static storage, so the layout can go on referring to it after this function
    // returns.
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
        // Gives the label a name before it has a value: with an empty caption the first one reads
        // "Die 1: blank".
        describeNumeral(i);
    }
}

void frmNumbers::load()
{
    centreOnScreen();
    setVersionCaption();
    // The dice are seeded before the first draw, and markLoaded() comes last, so the board does
    // not count as loaded while these steps run.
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
    Board::showDieValue(die, value);
    // Comes after the base class has handled the new value, because the caption is read back from
    // the label.
    describeNumeral(die);
}

void frmNumbers::clearDiceAtGameOver()
{
    for (int i = 0; i < DiceCount; ++i) {
        valueLabel(i)->setCaption(QStringLiteral("0"));
        // The hold flag is not touched here, so a die still marked as held reads "0, held".
        describeNumeral(i);
    }
}

void frmNumbers::setHoldMark(int die, bool held)
{
    valueLabel(die)->setBackColor(design::color(held ? design::colors::Yellow : design::colors::White, palette()));
    // Set before describeNumeral, which goes by this flag and not by the colour.
    m_held[die] = held;
    describeNumeral(die);
}

// A screen reader reads the numeral but cannot see the yellow of a held
// die, so the name says it, for instance "Die 3: 5, held".
void frmNumbers::describeNumeral(int die)
{
    BoardLabel* numeral = valueLabel(die);
    const QString number = QString::number(die + 1);
    const QString caption = numeral->caption();
    const bool held = m_held[die];
    numeral->setAccessibleName(QStringLiteral("Die %1: %2%3")
                                   .arg(number, caption.isEmpty() ? QStringLiteral("blank") : caption,
                                        held ? QStringLiteral(", held") : QString()));
    numeral->setAccessibleDescription(QStringLiteral("Die %1 shows %2 and is %3.")
                                          .arg(number, caption.isEmpty() ? QStringLiteral("nothing") : caption,
                                               held ? QStringLiteral("held") : QStringLiteral("not held")));
}

void frmNumbers::setNumeralColor(VbColor color)
{
    for (int i = 0; i < DiceCount; ++i)
        valueLabel(i)->setTextColor(design::color(color, palette()));
}

} // namespace kwintop
