#pragma once

#include "RandomSource.h"

#include <deque>
#include <initializer_list>

namespace kwintop {

// A dice source for tests: hands out queued values of r, then `fallback`.
// faceR(f) is an r that draws face f.
class ScriptedRandom final : public RandomSource {
public:
    static constexpr float faceR(int face) { return (static_cast<float>(face) - 0.5f) / 6.0f; }

    void reseed() override { ++reseeds; }
    float next() override
    {
        if (queue.empty())
            return fallback;
        const float r = queue.front();
        queue.pop_front();
        return r;
    }

    // Queue the draws of one ordinary roll (ten rounds over the free dice)
    // so that the free dice end on `faces` (one entry per die; entries of
    // held dice are ignored).
    template<typename Held>
    void queueRoll(std::initializer_list<int> faces, const Held& held)
    {
        for (int round = 0; round < 10; ++round) {
            int i = 0;
            for (int face : faces) {
                if (!held[i])
                    queue.push_back(round == 9 ? faceR(face) : faceR(1 + (round + i) % 6));
                ++i;
            }
        }
    }
    void queueFaces(std::initializer_list<int> faces)
    {
        for (int face : faces)
            queue.push_back(faceR(face));
    }

    std::deque<float> queue;
    float fallback = faceR(1);
    int reseeds = 0;
};

} // namespace kwintop
