#pragma once

#include <string>

namespace kwintop {

// What the game needs of sound: play a wave file to its end, and close the
// device. A sound that cannot play is simply not heard.
class Sound {
public:
    virtual ~Sound() = default;
    virtual void PlaySound(const std::string& fileName) = 0; // returns once the sound has been heard
    virtual void close() = 0;                                // harmless when nothing is open
};

} // namespace kwintop
