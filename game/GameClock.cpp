#include "GameClock.h"

#include <cstdio>

namespace kwintop {

std::string clockText(std::chrono::system_clock::duration elapsed)
{
    using namespace std::chrono;
    long long secs = duration_cast<seconds>(elapsed).count();
    if (secs < 0)
        secs = 0; // the system clock went back: show the start, not garbage
    secs %= 24 * 3600;
    char buf[16];
    std::snprintf(buf, sizeof buf, "%lld:%02lld:%02lld", secs / 3600, secs / 60 % 60, secs % 60);
    return std::string(buf).substr(2);
}

} // namespace kwintop
