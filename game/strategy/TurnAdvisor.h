#pragma once

#include "GameState.h"
#include "TurnSolver.h"

#include <array>
#include <optional>
#include <vector>

namespace kwintop {

class StrategyTable;

// Where a turn stands, as far as the best play is concerned.
struct TurnPosition {
    int filled = 0;         // boxes 0..12 already filled, one bit each
    int upperTotal = 0;     // Part I total towards the bonus, 63 once earned
    bool extraOpen = false;
    std::array<int, DiceCount> dice{};
    std::array<bool, DiceCount> held{};
    int rollsLeft = 0;
    int total = 0;          // points scored so far

    // The position of a game as the rules engine has it.
    static TurnPosition of(const GameState& state, int totalScore);
};

// One thing the player can do now: hold some dice and roll the others, or
// fill a box with the dice as they lie.
struct Choice {
    enum class Kind { Roll, Fill };
    Kind kind = Kind::Fill;
    std::array<bool, DiceCount> hold{}; // Roll: the dice held
    int box = -1;                       // Fill: the box, 0..13
    int points = 0;                     // Fill: what the box scores now
    double expected = 0;                // final score to expect, with the best play after it
};

// What the hint tells of the choices: the best, any other as good as it
// (within EqualWithin points of it), and the next best where that is a
// different decision within NextBestWithin points of the best; a worse
// copy of the best, with dice more or fewer held, says nothing.
struct Advice {
    static constexpr double EqualWithin = 0.01;
    static constexpr double NextBestWithin = 5.0;

    std::vector<Choice> best; // the best first, then those equally good
    std::optional<Choice> nextBest;

    // From every choice, best first, for the dice as they lie.
    static Advice of(const std::vector<Choice>& choices, const std::array<int, DiceCount>& dice);
    // Two holds are one decision when the dice both keep are at least half
    // of the larger hold; rolling all five is a decision of its own.
    static bool sameDecision(const Choice& a, const Choice& b, const std::array<int, DiceCount>& dice);
};

// The best play within a turn, from a table of the states between turns.
class TurnAdvisor {
public:
    explicit TurnAdvisor(const StrategyTable& table);

    // Every different choice, best first. Holding all five dice is left
    // out: it only spends a roll. Of several ways to hold the same values
    // the one closest to the dice held now is given.
    std::vector<Choice> choices(const TurnPosition& position);
    // The expected final score after one choice, holding all five included.
    double expected(const TurnPosition& position, const Choice& choice);

private:
    void prepare(const TurnPosition& position);

    const StrategyTable& m_table;
    TurnSolver m_turn;
    double m_self = 0;
};

} // namespace kwintop
