#pragma once

#include <chrono>
#include <string>

namespace kwintop {

// The board clock: the elapsed time as a time of day "h:mm:ss", shown from
// its third character on. So 7 min 42 s reads "07:42", 1 h 7 min 42 s reads
// "07:42" again and 10 h 7 min 42 s reads ":07:42"; whole days are dropped
// and fractions of a second are cut off.
std::string clockText(std::chrono::system_clock::duration elapsed);

// The clock at `now` for a game that started at `start`. Before any game
// has started (`start` never set) the elapsed time counts from a midnight
// of local time, so the text is the local time of day.
std::string clockText(std::chrono::system_clock::time_point now, std::chrono::system_clock::time_point start);

} // namespace kwintop
