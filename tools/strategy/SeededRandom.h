#pragma once

#include "RandomSource.h"

#include <cstdint>

namespace kwintop {

// SplitMix64 from a chosen seed, the clock left out: the same seed plays
// the same games.
class SeededRandom final : public RandomSource {
public:
    explicit SeededRandom(std::uint64_t seed)
        : m_state(seed)
    {
    }
    void reseed() override {}
    float next() override
    {
        std::uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        z ^= z >> 31;
        // 24 bits fill a float's mantissa exactly: 0 <= r < 1.
        return static_cast<float>(z >> 40) * (1.0f / 16777216.0f);
    }

private:
    std::uint64_t m_state;
};

} // namespace kwintop
