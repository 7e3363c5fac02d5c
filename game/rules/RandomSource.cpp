#include "RandomSource.h"

#include <chrono>

namespace kwintop {

namespace {
std::uint64_t splitmix(std::uint64_t& state)
{
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}
} // namespace

ClockRandom::ClockRandom()
{
    reseed();
}

void ClockRandom::reseed()
{
    const auto now = std::chrono::high_resolution_clock::now().time_since_epoch();
    mix(static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()));
}

void ClockRandom::mix(std::uint64_t reading)
{
    // XOR into the state and stir once, so that two reseeds with the same
    // reading still leave the generator at different places.
    m_state ^= reading;
    splitmix(m_state);
}

float ClockRandom::next()
{
    // 24 random bits fill a float's mantissa exactly: r = k / 2^24 < 1.
    return static_cast<float>(splitmix(m_state) >> 40) * (1.0f / 16777216.0f);
}

} // namespace kwintop
