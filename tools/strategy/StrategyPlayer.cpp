#include "StrategyPlayer.h"

#include "Game.h"
#include "QuietBoard.h"
#include "StrategyTable.h"

#include <algorithm>
#include <cmath>

namespace kwintop {

namespace {

// More moves than any game can take without a fault: thirteen counted
// turns of at most five rolls, and the free ones a five of a kind brings.
constexpr int MaxMoves = 100000;
const char* const FiveRollsCode = "five rolls";

} // namespace

StrategyPlayer::StrategyPlayer(const StrategyTable& table, std::uint64_t seed)
    : m_table(table)
    , m_advisor(table)
    , m_random(seed)
{
}

int StrategyPlayer::playOne()
{
    QuietBoard board;
    ModKwintop mod;
    Game game(board, mod, m_random);
    // A board's load, in the numbers board's order.
    game.seedDice();
    game.loadClockText();
    game.drawFirstDice();
    game.resetMarks();
    game.resetRollCounter();
    game.releaseHoldFlags();
    game.ToolTips();
    if (m_table.rollsPerTurn() == 5) {
        // The five-roll mode the way a player gets it: its access code.
        mod.CheatPassword = FiveRollsCode;
        game.pwPressed();
        board.entry = FiveRollsCode;
        game.evaluateEntry();
    }

    const GameState& state = game.state();
    for (int move = 0; move < MaxMoves && !state.GameOverFlag; ++move) {
        const Choice best = m_advisor.choices(TurnPosition::of(state, mod.TotalScore)).front();
        if (best.kind == Choice::Kind::Fill) {
            game.boxMouseDown(best.box, MouseButton::Left);
            continue;
        }
        for (int i = 0; i < DiceCount; ++i)
            if (state.HoldFlag[i] != best.hold[i])
                game.ToggleHold(i);
        game.Roll();
    }
    return mod.TotalScore;
}

Simulation StrategyPlayer::play(long games)
{
    Simulation s;
    double sum = 0, squares = 0;
    for (long g = 0; g < games; ++g) {
        const int total = playOne();
        sum += total;
        squares += static_cast<double>(total) * total;
        s.largest = g == 0 || total > s.largest ? total : s.largest;
    }
    s.games = games;
    if (games > 0)
        s.mean = sum / games;
    if (games > 1) {
        const double variance = (squares - sum * s.mean) / (games - 1);
        s.standardError = std::sqrt(std::max(0.0, variance) / games);
    }
    return s;
}

} // namespace kwintop
