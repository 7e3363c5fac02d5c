#pragma once

#include "Sound.h"

namespace kwintop {

class WavePlayer;

// The game's sounds on a wave player: each sound is opened, played and
// rewound; the device stays open until the next close.
class PlayerSound final : public Sound {
public:
    explicit PlayerSound(WavePlayer& player);

    void PlaySound(const std::string& fileName) override;
    void close() override;

private:
    WavePlayer& player_;
};

} // namespace kwintop
