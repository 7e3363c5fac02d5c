#pragma once

#include <cstdint>

namespace kwintop {

// Where the dice come from: a uniform generator of 0 <= r < 1.
class RandomSource {
public:
    virtual ~RandomSource() = default;
    // Stir the clock into the generator. Called at board load and before
    // every roll; the sequence goes on from where it was, it never restarts.
    virtual void reseed() = 0;
    virtual float next() = 0;
};

// The generator the game plays with: SplitMix64, with each reseed mixing the
// current clock reading into the running state.
class ClockRandom final : public RandomSource {
public:
    ClockRandom();
    void reseed() override;
    float next() override;

    // For tests: mix a chosen reading instead of the clock.
    void mix(std::uint64_t reading);

private:
    std::uint64_t m_state = 0x9E3779B97F4A7C15ull;
};

} // namespace kwintop
