/*
 * Turns each request into named commands for a borrowed player, which must outlive this object.
 */
#include "PlayerSound.h"

#include "WavePlayer.h"

namespace kwintop {

PlayerSound::PlayerSound(WavePlayer& player)
    : player_(player)
{
}

void PlayerSound::PlaySound(const std::string& fileName)
{
    player_.FileName = fileName;
    // Closes any earlier device first; if opening fails, the next two commands do nothing.
    player_.Command("open");
    player_.Command("play");
    player_.Command("prev");
}

void PlayerSound::close()
{
    player_.Command("close");
}

} // namespace kwintop
