/*
 * Runs a game as a state machine over GameState and the shared ModKwintop, telling the board what
 * to show after each change. A roll draws the dice that aren't held, counts the roll, closes
 * rolling at the limit and previews the open boxes. A left press on an open box scores it, records
 * the choice, closes the box where its rule says so and passes to SumOfPoints, which either ends
 * the game or rolls for the next turn. The scoring methods hand their result on through Points,
 * which the previews also overwrite, so a committed score must be added up before the next roll.
 */
#include "Game.h"

#include "BoxPoints.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace kwintop {

namespace {

constexpr int RollRounds = 10;
constexpr int RollLabelPoints = 14;

// Totals stop at the 16-bit limit rather than wrap: an unlocked game can
// collect 100-point extra boxes without end.
int16_t addSaturated(int16_t a, int b)
{
    // The sum is made in int, so it can pass the 16-bit range before it is cut back: 32700 + 100
    // gives 32767.
    const int sum = std::clamp<int>(a + b, std::numeric_limits<int16_t>::min(),
                                    std::numeric_limits<int16_t>::max());
    return static_cast<int16_t>(sum);
}

std::string rollCaption(int16_t rollNum)
{
    return "Roll #" + std::to_string(rollNum);
}

} // namespace

// The board, the shared values and the random source are kept by reference and must outlive the
// game. The time comes from the system clock until setClock replaces it.
Game::Game(BoardOperations& board, ModKwintop& mod, RandomSource& random)
    : m_board(board)
    , m_mod(mod)
    , m_random(random)
    , m_now([] { return std::chrono::system_clock::now(); })
{
}

// ---- Scoring ---------------------------------------------------------------

void Game::sortval()
{
    // SortedDice is used from index 1, DieVal from 0. Each pass leaves the smallest remaining
    // value at x: the first turns 4 2 5 1 3 into 1 4 5 2 3. DieVal keeps its order, since its
    // positions belong to the dice on the board and their hold flags.
    auto& s = m_mod.SortedDice;
    for (int i = 1; i <= DiceCount; ++i)
        s[i] = m_state.DieVal[i - 1];
    for (int x = 1; x <= 4; ++x)
        for (int y = x + 1; y <= 5; ++y)
            if (s[y] < s[x])
                std::swap(s[x], s[y]);
}

void Game::numbers(int face)
{
    int16_t count = 0;
    numtest(face, count);
    if (m_state.BonusFlag)
        return;
    m_state.PartOneTotal = addSaturated(m_state.PartOneTotal, m_state.Points);
    m_board.showPartOneTotal(std::to_string(m_state.PartOneTotal));
    if (m_state.PartOneTotal >= PartOneThreshold) {
        m_board.showBonus(std::to_string(PartOneBonus));
        m_mod.TotalScore = addSaturated(m_mod.TotalScore, PartOneBonus);
        m_state.BonusFlag = true;
        m_board.setPartOneTotalVisible(false);
        m_board.setPartOneCaption(texts::BonusEarned);
    }
}

// Values outside 1..6 are left out, which keeps the index within the six counts; the counts may
// then add up to fewer than five.
FaceCounts Game::faceCounts() const
{
    FaceCounts counts{};
    for (int16_t value : m_state.DieVal)
        if (value >= 1 && value <= 6)
            ++counts[value - 1];
    return counts;
}

// The lower boxes sort the dice first, as they always have, and leave
// SortedDice in order.
void Game::scoreFromRules(int box)
{
    sortval();
    m_state.Points = static_cast<int16_t>(boxPoints(box, faceCounts()));
}

void Game::ThreeOfKind()
{
    scoreFromRules(ThreeOfAKind);
}

void Game::FourOfKind()
{
    scoreFromRules(FourOfAKind);
}

void Game::FullHouse()
{
    scoreFromRules(FullHouseBox);
}

void Game::SmlStraight()
{
    scoreFromRules(SmallStraight);
}

void Game::LgeStraight()
{
    scoreFromRules(LargeStraight);
}

// Differs from KwintopTest in that it writes Points and sets KwintopFlag on a score. A zero
// doesn't clear a flag set earlier; resetMarks and restart do that.
void Game::Kwintop()
{
    scoreFromRules(KwintopBox);
    if (m_state.Points != 0)
        m_state.KwintopFlag = true;
}

void Game::Chance()
{
    scoreFromRules(ChanceBox);
}

void Game::KwintopBonus()
{
    scoreFromRules(ExtraBox);
    if (m_state.Points != 0)
        m_state.KwintopFlag = true;
}

// ---- Preview ---------------------------------------------------------------

void Game::numtest(int face, int16_t& count)
{
    const FaceCounts counts = faceCounts();
    count = counts[face - 1];
    m_state.Points = static_cast<int16_t>(boxPoints(face - 1, counts));
}

void Game::KwintopTest()
{
    sortval();
    m_mod.TestScore = static_cast<int16_t>(boxPoints(KwintopBox, faceCounts()));
}

void Game::KwintopBonusTest()
{
    sortval();
    m_mod.TestScore = static_cast<int16_t>(boxPoints(ExtraBox, faceCounts()));
}

void Game::ToolTips()
{
    // Only shows: every roll hides all previews before it gets here.
    auto offer = [this](int box, int16_t value, const std::string& caption) {
        // A box that would score zero gets no preview, though it can still be chosen.
        if (value != 0 && m_state.BoxOpen[box])
            m_board.showPreview(box, caption);
    };
    for (int face = 1; face <= 6; ++face) {
        int16_t count = 0;
        numtest(face, count);
        // Built by appending: g++ 12 warns (-Wrestrict) of a literal put
        // before a string made on the spot, wrongly.
        std::string caption = "{";
        // With a count of 3 and 12 points the caption reads "{3} 12".
        caption += std::to_string(count);
        caption += "} ";
        caption += std::to_string(m_state.Points);
        offer(face - 1, m_state.Points, caption);
    }
    auto offerPoints = [&](int box) { offer(box, m_state.Points, std::to_string(m_state.Points)); };
    ThreeOfKind();
    offerPoints(ThreeOfAKind);
    FourOfKind();
    offerPoints(FourOfAKind);
    FullHouse();
    offerPoints(FullHouseBox);
    SmlStraight();
    offerPoints(SmallStraight);
    LgeStraight();
    offerPoints(LargeStraight);
    KwintopTest();
    offer(KwintopBox, m_mod.TestScore, std::to_string(m_mod.TestScore));
    Chance();
    offerPoints(ChanceBox);
    KwintopBonusTest();
    offer(ExtraBox, m_mod.TestScore, std::to_string(m_mod.TestScore));
}

void Game::hideAllPreviews()
{
    for (int b = 0; b < BoxCount; ++b)
        m_board.hidePreview(b);
}

// ---- Rolling and holding -----------------------------------------------------

int16_t Game::drawDie()
{
    // Integer part of r * 6 + 1; the clamp only guards against a source
    // that breaks its promise of r < 1.
    const double r = m_random.next();
    // For example, r = 0.5 gives 4 and r = 0.99 gives 6; an r of 1.0 would give 7 and is cut to 6.
    return static_cast<int16_t>(std::clamp(static_cast<int>(r * 6.0 + 1.0), 1, 6));
}

void Game::Roll()
{
    // A roll the player asks for is a choice: which dice to hold for it.
    if (!m_state.GameOverFlag)
        m_decisions.push_back({Decision::Kind::Roll, m_turnsPlayed + 1, m_state, m_mod.TotalScore, -1});
    // Comes after the record, because it replaces the dice and, on the last roll, clears the holds
    // that the record must keep.
    rollDice();
}

void Game::rollDice()
{
    m_random.reseed();
    hideAllPreviews();
    // Each round draws the free dice anew and shows them; only the values of the last round count.
    for (int round = 0; round < RollRounds; ++round) {
        for (int i = 0; i < DiceCount; ++i) {
            if (!m_state.HoldFlag[i]) {
                m_state.DieVal[i] = drawDie();
                m_board.showDieValue(i, m_state.DieVal[i]);
            }
        }
    }
    m_board.redrawDice();

    m_state.RollNum = addSaturated(m_state.RollNum, 1);
    m_board.setRollLabelFontSize(RollLabelPoints);
    m_board.setRollLabel(rollCaption(m_state.RollNum));

    // ">=" rather than "==": a mode change can leave a turn past its limit
    // (say the five-roll code entered after the fifth roll), and such a turn
    // must still end at its next roll.
    if (m_state.RollNum >= m_state.RollsAllowed) {
        m_board.setRollEnabled(false);
        // The holds can be dropped only now, after the drawing loop has used them.
        ResetHold();
        m_board.setRollLabelFontSize(RollLabelPoints);
        m_board.setRollLabel(texts::ChooseScore);
        // From here dieClicked ignores the dice until a new turn or an access code clears the
        // flag.
        m_state.ChooseFlag = true;
        m_board.setHoldButtonsEnabled(false);
        // Clears the previews before ToolTips puts them back for the final dice, so the player
        // still sees what each open box would give.
        hideAllPreviews();
        m_board.focusResetHold();
    }
    ToolTips();
}

void Game::ToggleHold(int die)
{
    if (die < 0 || die >= DiceCount)
        return;
    m_state.HoldFlag[die] = !m_state.HoldFlag[die];
    m_board.setHoldMark(die, m_state.HoldFlag[die]);
}

void Game::ResetHold()
{
    for (int i = 0; i < DiceCount; ++i) {
        m_board.setHoldMark(i, false);
        m_state.HoldFlag[i] = false;
    }
}

void Game::dieClicked(int die)
{
    if (m_state.ChooseFlag || m_state.GameOverFlag)
        return;
    ToggleHold(die);
}

// ---- Committing --------------------------------------------------------------

void Game::scoreBox(int box)
{
    // The default case takes the upper boxes, where box 0 scores face 1 and box 5 face 6. It would
    // take any other number too, so the caller checks the range first.
    switch (box) {
    case ThreeOfAKind: ThreeOfKind(); break;
    case FourOfAKind: FourOfKind(); break;
    case FullHouseBox: FullHouse(); break;
    case SmallStraight: SmlStraight(); break;
    case LargeStraight: LgeStraight(); break;
    case KwintopBox: Kwintop(); break;
    case ChanceBox: Chance(); break;
    case ExtraBox: KwintopBonus(); break;
    default: numbers(box + 1); break;
    }
}

void Game::boxMouseDown(int box, MouseButton button)
{
    if (button != MouseButton::Left)
        return;
    // A closed box's button is disabled and takes no press; say so here too.
    if (box < 0 || box >= BoxCount || !m_state.BoxOpen[box] || m_state.GameOverFlag)
        return;

    // Scoring an upper box already moves the Part I total, so the state the
    // choice was made in is taken first.
    const GameState before = m_state;
    const int16_t totalBefore = m_mod.TotalScore;
    scoreBox(box);
    if (m_state.Points == 0) {
        m_mod.MsgAnswer = m_board.warningTicked()
            ? static_cast<int16_t>(m_board.askConfirmation(texts::ZeroScoreQuestion, texts::ZeroScoreTitle))
            : 1;
        // An answer of 1 means go on. Any other leaves the box open and the turn running; scoring
        // a zero has added nothing to the totals and set no flag, so there is nothing to undo.
        if (m_mod.MsgAnswer != 1)
            return;
    }
    // The count is raised first, so the commit carries the same turn number as the rolls before
    // it: the first turn's rolls are stored as m_turnsPlayed + 1 = 1, and its commit as 1.
    m_decisions.push_back({Decision::Kind::Commit, ++m_turnsPlayed, before, totalBefore, box});

    // The extra box gathers its points over many commits and stays open while they score; a zero
    // closes it and uses up a turn like any other box.
    if (box == ExtraBox) {
        m_state.XtraTotal = addSaturated(m_state.XtraTotal, m_state.Points);
        m_board.showBoxScore(ExtraBox, std::to_string(m_state.XtraTotal));
        if (m_state.Points == 0) {
            m_state.BoxOpen[ExtraBox] = false;
            m_board.setBoxEnabled(ExtraBox, false);
        } else {
            // Every further five of a kind is a free turn.
            --m_state.TurnsDone;
        }
    } else {
        m_state.BoxScore[box] = m_state.Points;
        m_board.showBoxScore(box, std::to_string(m_state.Points));
        m_state.BoxOpen[box] = false;
        m_board.setBoxEnabled(box, false);
        // A scored Kwintop opens the extra box and steps TurnsDone back, which SumOfPoints then
        // steps forward again. So even as the last ordinary box it doesn't end the game: a turn
        // remains for the extra box. A zero leaves the extra box closed.
        if (box == KwintopBox && m_state.Points == KwintopPoints) {
            m_state.BoxOpen[ExtraBox] = true;
            m_board.setBoxEnabled(ExtraBox, true);
            --m_state.TurnsDone;
        }
    }
    SumOfPoints();
}

void Game::SumOfPoints()
{
    // Must run before rollDice below, whose previews overwrite Points.
    m_mod.TotalScore = addSaturated(m_mod.TotalScore, m_state.Points);
    m_board.showTotalScore(std::to_string(m_mod.TotalScore));
    // Without this the dice held in the old turn would be kept out of the new turn's first roll.
    ResetHold();
    // One turn for each scored box; free turns step TurnsDone back.
    if (m_state.TurnsDone >= ScoredBoxCount - 1) {
        endGame();
        return;
    }
    ++m_state.TurnsDone;
    rollDice();
    // The roll above counted on from the old turn and may even have ended
    // its rolls; the new turn starts afresh at roll 1 whatever it did.
    m_state.RollNum = 1;
    m_board.setRollLabel(rollCaption(m_state.RollNum));
    m_board.setRollEnabled(true);
    m_board.focusRoll();
    m_state.ChooseFlag = false;
    m_board.setHoldButtonsEnabled(true);
}

void Game::endGame()
{
    m_board.setRollLabel(texts::GameOver);
    m_board.setClockRunning(false);
    m_board.setRollEnabled(false);
    m_board.clearDiceAtGameOver();
    m_board.setHoldButtonsEnabled(false);
    hideAllPreviews();
    m_board.setResetHoldEnabled(false);
    m_board.setPwEnabled(false);
    m_board.setSettingsControlsVisible(false);
    m_state.GameOverFlag = true;
    // The status and time are read off the board before the result is built from m_mod. The status
    // is written back last, so that a text the handler puts in StatusText reaches the board.
    m_mod.StatusText = m_board.statusText();
    m_mod.GameTime = m_board.clockText();
    if (m_gameOver)
        m_gameOver(GameResult::of(m_state, m_mod, m_hintShown, m_now()));
    m_board.setStatus(m_mod.StatusText);
}

// ---- Play modes --------------------------------------------------------------

void Game::pwPressed()
{
    if (m_board.entryBoxVisible()) {
        m_board.setEntryBoxVisible(false);
        m_board.focusResetHold();
    } else {
        m_board.setEntryBoxVisible(true);
        m_board.focusEntryBox();
    }
    // Keeps the roll the turn had reached, for evaluateEntry to go back to when the entry matches
    // no code.
    m_state.SavedRollNum = m_state.RollNum;
}

void Game::evaluateEntry()
{
    // A finished game stays finished: an entry left open in the box at the
    // end would otherwise re-enable rolling on it.
    if (m_state.GameOverFlag)
        return;

    const std::string typed = m_board.entryText();
    // The typed text is put in the same form as the stored codes before comparing; with no digest
    // set it is compared as typed.
    const std::string key = m_digest ? m_digest(typed) : typed;
    // A code the owner switched off (left empty) matches nothing.
    auto matches = [&key](const std::string& code) { return !code.empty() && key == code; };

    if (matches(m_mod.UnlockPassword)) {
        m_state.RollsAllowed = static_cast<int16_t>(rollsPerTurn(RollMode::Unlimited));
        m_board.setRollEnabled(true);
        // Stays set through later mode changes until resetMarks or restart, which is why the other
        // two modes have a second status text.
        m_mod.UnlimitedUsed = true;
        m_state.ChooseFlag = false;
        m_board.setHoldButtonsEnabled(true);
        m_board.setNumeralColor(colors::NumeralUnlocked);
        m_board.setRollLabel("Unlocked");
        m_board.setStatusColor(colors::StatusRed);
        m_board.setStatus(texts::UnlockedMode);
    } else if (matches(m_mod.CheatPassword)) {
        // RollNum is left alone, so the code adds to the current turn: after roll 3 the player
        // gets rolls 4 and 5.
        m_state.RollsAllowed = static_cast<int16_t>(rollsPerTurn(RollMode::Five));
        m_board.setRollEnabled(true);
        m_state.ChooseFlag = false;
        m_mod.RollMode = form(RollMode::Five).value;
        m_board.setRollLabel("More Rolls");
        m_board.setStatusColor(colors::StatusBlue);
        m_board.setStatus(m_mod.UnlimitedUsed ? texts::FiveRollAfterUnlimited : texts::FiveRollMode);
        m_board.setHoldButtonsEnabled(true);
        m_board.setNumeralColor(colors::NumeralFiveRolls);
    } else {
        switch (m_state.SavedRollNum) {
        case 2:
            m_state.RollNum = 2;
            m_board.setRollLabel(rollCaption(2));
            break;
        case 3:
            m_state.RollNum = 3;
            m_board.setRollLabel("Choose Score");
            break;
        default:
            m_state.RollNum = 1;
            m_board.setRollLabel(rollCaption(1));
            break;
        }
        m_state.RollsAllowed = static_cast<int16_t>(rollsPerTurn(RollMode::Three));
        m_board.setStatusColor(colors::StatusGreen);
        m_board.setStatus(m_mod.UnlimitedUsed ? texts::NormalAfterUnlimited : texts::NormalMode);
        m_board.setNumeralColor(colors::NumeralNormal);
    }
    m_board.clearEntryText();
    m_board.setEntryBoxVisible(false);
}

// ---- Load and restart --------------------------------------------------------

void Game::seedDice()
{
    m_random.reseed();
}

void Game::loadClockText()
{
    m_board.setClockText("00:00");
}

// Gives each die one value without counting a roll or showing previews; resetRollCounter is what
// makes these dice roll 1.
void Game::drawFirstDice()
{
    for (int i = 0; i < DiceCount; ++i) {
        m_state.DieVal[i] = drawDie();
        m_board.showDieValue(i, m_state.DieVal[i]);
    }
}

void Game::resetMarks()
{
    m_state.KwintopFlag = false;
    m_state.BonusFlag = false;
    m_state.GameOverFlag = false;
    m_state.ChooseFlag = false;
    m_mod.UnlimitedUsed = false;
    m_mod.RollMode = form(RollMode::Three).value;
    forgetDecisions();
}

void Game::forgetDecisions()
{
    m_decisions.clear();
    m_turnsPlayed = 0;
    m_hintShown = false;
}

void Game::resetRollCounter()
{
    m_state.RollNum = 1;
    m_state.RollsAllowed = static_cast<int16_t>(rollsPerTurn(RollMode::Three));
    m_board.setRollLabel(rollCaption(m_state.RollNum));
}

// Clears the flags only; the marks on the board are left to ResetHold.
void Game::releaseHoldFlags()
{
    m_state.HoldFlag.fill(false);
}

void Game::restart()
{
    m_board.setClockText("00:00");

    m_state.BoxScore.fill(0);
    m_mod.TotalScore = 0;
    m_state.KwintopFlag = false;
    m_state.XtraTotal = 0;
    m_state.TurnsDone = 0;
    m_state.PartOneTotal = 0;
    m_state.BonusFlag = false;
    m_state.GameOverFlag = false;
    m_state.ChooseFlag = false;
    m_mod.UnlimitedUsed = false;
    m_mod.RollMode = form(RollMode::Three).value;
    // Starts at 0 because rollDice below counts the first roll and brings it to 1.
    m_state.RollNum = 0;
    m_state.RollsAllowed = static_cast<int16_t>(rollsPerTurn(RollMode::Three));

    for (int b = 0; b < BoxCount; ++b)
        m_board.showBoxScore(b, "");
    m_board.showTotalScore("");
    m_board.setPartOneCaption(texts::PartOneCaption);
    m_board.setStatusColor(colors::StatusGreen);
    m_board.setStatus(texts::NormalMode);
    m_board.setPartOneTotalVisible(true);
    m_board.showPartOneTotal("0");
    m_board.showBonus("");

    for (int b = 0; b < BoxCount; ++b) {
        // The extra box starts closed until a Kwintop is scored. The boxes must be set before
        // rollDice, which previews only open ones.
        m_state.BoxOpen[b] = b != ExtraBox;
        m_board.setBoxEnabled(b, m_state.BoxOpen[b]);
    }
    m_board.setRollEnabled(true);
    m_board.setResetHoldEnabled(true);
    m_board.setPwEnabled(true);
    m_board.setSettingsControlsVisible(true);
    m_board.setHoldButtonsEnabled(true);
    m_board.setNumeralColor(colors::NumeralNormal);

    // Frees all dice first, so the opening roll replaces every value left from the last game.
    ResetHold();
    forgetDecisions();
    rollDice();
    m_mod.StartTime = m_now();
    m_board.setClockRunning(true);
}

} // namespace kwintop
