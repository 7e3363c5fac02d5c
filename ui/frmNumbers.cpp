#include "frmNumbers.h"

#include "BoardLabel.h"
#include "Design.h"

namespace kwintop {

namespace {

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
    {"Label3", 2520, 5040, 690, 300},
    {"lblBonus", 3570, 5040, 495, 360},
    {"lblpartone", 240, 5940, 1365, 360},
    {"lblPtone", 1680, 5940, 375, 360},
    {"Frame1", 4600, 4080, 1455, 1335},
    {"lblTotal", 285, 240, 885, 420},
    {"lblTotalScore", 280, 720, 900, 420},
    {"txtPswd", 2280, 5910, 1000, 420},
    {"cmdPW", 3340, 5880, 420, 495},
    {"cmdRestart", 3870, 5880, 1000, 495},
    {"cmdExit", 5000, 5880, 1000, 495},
    {"lblTime", 360, 6360, 405, 195},
    {"pbxOne", 255, 6720, 6000, 375},
    {"lblMsg", 200, 40, 5600, 225},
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
                       QWidget* parent)
    : Board(numbersLayout(), mod, settings, random, sound, parent)
{
    setObjectName(QStringLiteral("frmNumbers"));
    for (int i = 0; i < DiceCount; ++i) {
        BoardLabel* numeral = valueLabel(i);
        numeral->setFont(design::font("Arial Rounded MT Bold", 27.75));
        numeral->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        numeral->setBorder(true);
    }
}

void frmNumbers::load()
{
    centreOnScreen();
    setVersionCaption();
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

void frmNumbers::clearDiceAtGameOver()
{
    for (int i = 0; i < DiceCount; ++i)
        valueLabel(i)->setCaption(QStringLiteral("0"));
}

void frmNumbers::setHoldMark(int die, bool held)
{
    valueLabel(die)->setBackColor(design::color(held ? design::colors::Yellow : design::colors::White, palette()));
}

void frmNumbers::setNumeralColor(VbColor color)
{
    for (int i = 0; i < DiceCount; ++i)
        valueLabel(i)->setTextColor(design::color(color, palette()));
}

} // namespace kwintop
