#include "GameClock.h"

#include <cstdio>
#include <ctime>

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

std::string clockText(std::chrono::system_clock::time_point now, std::chrono::system_clock::time_point start)
{
    using namespace std::chrono;
    if (start != system_clock::time_point{})
        return clockText(now - start);
    // The epoch is a midnight in UTC; the local offset at `now` moves it to
    // a local one.
    const std::time_t t = system_clock::to_time_t(now);
    std::tm local{};
    long offset = 0;
    if (::localtime_r(&t, &local))
        offset = local.tm_gmtoff;
    return clockText(now.time_since_epoch() + seconds(offset));
}

} // namespace kwintop
