/*
 * Copies a finished game's figures by value from its board state and the shared program values,
 * deriving only the bonus and the rating.
 */
#include "GameResult.h"

namespace kwintop {

GameResult GameResult::of(const GameState& state, const ModKwintop& mod, bool hinted,
                          std::chrono::system_clock::time_point finished)
{
    GameResult r;
    r.total = mod.TotalScore;
    r.mode = mod.mode();
    r.time = mod.GameTime;
    r.rating = ratingOf(r.total, r.mode);
    for (int box = 0; box < ScoredBoxCount; ++box)
        r.boxes[box] = state.BoxScore[box];
    r.bonus = state.BonusFlag ? PartOneBonus : 0;
    r.extra = state.XtraTotal;
    r.hinted = hinted;
    r.finished = finished;
    return r;
}

std::string ratingOf(int total, RollMode mode)
{
    const char* level = RatingLevels[0].name;
    for (const RatingLevel& l : RatingLevels) {
        level = l.name;
        // The bound is exclusive: a total of 100 passes 50 and 100, then stops at 150 as Average.
        if (total < l.below)
            break;
    }
    // Unlimited rolls get the plain ending, as three rolls do.
    return std::string(level) + (mode == RollMode::Five ? " but Cheating Player" : " Player");
}

} // namespace kwintop
