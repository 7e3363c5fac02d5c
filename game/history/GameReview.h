#pragma once

#include "Decision.h"
#include "TurnAdvisor.h"

#include <functional>
#include <vector>

namespace kwintop {

class StrategyTable;

// What one choice of the player cost against the best play: the expected
// final score of the best choice there less that of the choice made.
struct ReviewedChoice {
    int turn = 0;
    int rollNum = 0; // rolls made in the turn when the choice was made
    std::array<int, DiceCount> dice{};
    Choice made;
    Choice best;
    double cost = 0;
};

// A finished game looked back on, choice by choice.
struct GameReview {
    // The table for a number of rolls per turn, or nothing while it is not
    // ready.
    using Tables = std::function<const StrategyTable*(int rollsPerTurn)>;

    bool ready = false;  // every table the game needs was there
    double totalCost = 0;
    int reviewed = 0;
    int unreviewed = 0;  // choices made with unlimited rolls, which have no best play
    std::vector<ReviewedChoice> costliest; // at most two, costliest first, none that cost nothing

    static GameReview of(const std::vector<Decision>& decisions, const Tables& tables);
};

} // namespace kwintop
