#pragma once

#include "GameState.h"
#include "ModKwintop.h"
#include "Rules.h"

#include <array>
#include <climits>
#include <chrono>
#include <string>

namespace kwintop {

// A finished game as its board shows it at the end. The game builds it once
// and hands it to the end-of-game evaluation and to the history.
struct GameResult {
    int total = 0;
    RollMode mode = RollMode::Three;
    std::string time;   // as the clock showed it
    std::string rating; // of the total, in its mode
    std::array<int, ScoredBoxCount> boxes{}; // boxes 0..12, Ones to Chance
    int bonus = 0;      // 0 or PartOneBonus
    int extra = 0;      // the extra box's points
    bool hinted = false; // a hint was shown during the game
    std::chrono::system_clock::time_point finished{};

    // The result of the game `state` holds, with the program's values as
    // they stand at its end (TotalScore, the mode, GameTime).
    static GameResult of(const GameState& state, const ModKwintop& mod, bool hinted,
                         std::chrono::system_clock::time_point finished);
};

// The rating of a final total: "Crappy Player" up to "Expert Player", and
// "... but Cheating Player" with five rolls a turn.
// The levels of the rating, lowest first: a total below `below` has the
// level's name; the last level takes every total above.
struct RatingLevel {
    int below;
    const char* name;
};
inline constexpr RatingLevel RatingLevels[] = {{50, "Crappy"},     {100, "Amateur"},  {150, "Average"},
                                               {200, "Good"},      {250, "Very Good"}, {300, "Excellent"},
                                               {INT_MAX, "Expert"}};

std::string ratingOf(int total, RollMode mode);

} // namespace kwintop
