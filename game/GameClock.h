#pragma once

#include <chrono>
#include <string>

namespace kwintop {

// The board clock: the elapsed time as a time of day "h:mm:ss", shown from
// its third character on. So 7 min 42 s reads "07:42", 1 h 7 min 42 s reads
// "07:42" again and 10 h 7 min 42 s reads ":07:42"; whole days are dropped
// and fractions of a second are cut off.
std::string clockText(std::chrono::system_clock::duration elapsed);

} // namespace kwintop
