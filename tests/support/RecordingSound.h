#pragma once

#include "Sound.h"

#include <string>
#include <vector>

namespace kwintop {

// Plays nothing; remembers what it was asked to do, in order.
class RecordingSound final : public Sound {
public:
    void PlaySound(const std::string& fileName) override { calls.push_back("play " + fileName); }
    void close() override { calls.push_back("close"); }

    std::vector<std::string> calls;
};

} // namespace kwintop
