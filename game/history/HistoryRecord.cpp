/*
 * Turns a finished game's result into the record the history keeps, and decides whether its
 * choices can be priced at a single number of rolls.
 */
#include "HistoryRecord.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace kwintop {

HistoryRecord HistoryRecord::of(const GameResult& result, const std::string& board)
{
    HistoryRecord r;
    r.finished = isoLocalTime(result.finished);
    r.board = board;
    r.rolls = form(result.mode).history;
    r.total = result.total;
    r.boxes = result.boxes;
    r.bonus = result.bonus;
    r.extra = result.extra;
    r.gameTime = result.time;
    r.hinted = result.hinted;
    return r;
}

int HistoryRecord::reviewRolls(const std::vector<Decision>& decisions) const
{
    const std::optional<RollMode> mode = rollModeOfHistory(this->rolls);
    // Unlimited rolls and a text that names no mode both give 0, and with 0 either way out below
    // returns 0.
    const int rolls = mode && *mode != RollMode::Unlimited ? rollsPerTurn(*mode) : 0;
    // One choice at other rolls is enough: a record of "5" with a single decision made at 3 gives
    // 0.
    for (const Decision& d : decisions)
        if (d.before.RollsAllowed != rolls)
            return 0;
    return decisions.empty() ? 0 : rolls;
}

std::string isoLocalTime(std::chrono::system_clock::time_point when)
{
    const std::time_t t = std::chrono::system_clock::to_time_t(when);
    std::tm local{};
    if (!localtime_r(&t, &local))
        return {};
    // Minutes east of UTC; no zone is more than a day away.
    const int offset = static_cast<int>(std::clamp<long>(local.tm_gmtoff / 60, -1439, 1439));
    // The sign is printed apart from the hours because they can be 0: -30 minutes is "-00:30", and
    // -30 / 60 alone would lose the minus.
    const int away = std::abs(offset);
    char buf[64];
    // The remainders bound the width of each field, so the text fits the buffer whatever the
    // calendar fields hold.
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d%c%02d:%02d", (local.tm_year + 1900) % 10000,
                  (local.tm_mon + 1) % 100, local.tm_mday % 100, local.tm_hour % 100, local.tm_min % 100,
                  local.tm_sec % 100, offset < 0 ? '-' : '+', away / 60, away % 60);
    return buf;
}

} // namespace kwintop
