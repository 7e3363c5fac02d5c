#pragma once

#include "Rules.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <string>

namespace kwintop {

// The values that every window of the program shares. The program owns
// exactly one of these and hands it to each window and collaborator.
// Texts are UTF-8.
struct ModKwintop {
    int16_t TotalScore = 0;
    std::array<int16_t, 6> SortedDice{}; // used as 1..5, smallest first
    int16_t TestScore = 0;
    int16_t MsgAnswer = 0;                // 1 = OK, 2 = Cancel
    std::string StatusText;
    std::string GameTime;
    std::chrono::system_clock::time_point StartTime{};

    std::string RollMode{form(kwintop::RollMode::Three).value}; // or the five-rolls mode's value
    bool UnlimitedUsed = false;
    // The mode a game's result counts as: unlimited once the unlocked mode
    // was used in it, whatever came after.
    kwintop::RollMode mode() const
    {
        if (UnlimitedUsed)
            return kwintop::RollMode::Unlimited;
        return RollMode == form(kwintop::RollMode::Five).value ? kwintop::RollMode::Five : kwintop::RollMode::Three;
    }

    // The access codes as SHA-256 digests in lower-case hex, never the
    // codes themselves; see AccessCodes in the store.
    std::string UnlockPassword;
    std::string CheatPassword;

    std::string DieColor = "W";
    int16_t WarnOnZero = 1;               // 0 unticked, 1 ticked, 2 greyed
    int16_t SoundOn = 1;

    std::string Rating;
};

} // namespace kwintop
