#pragma once

#include "ModKwintop.h"

#include <QString>

#include <cstdint>
#include <string>

namespace kwintop {

// The player's three settings in the per-user settings store: organisation
// and application "Kwintop", section "Config", values kept as text.
class SettingsStore {
public:
    SettingsStore();

    // DieColor as stored; WarnOnZero and SoundOn as the number of the stored
    // text. A check box has only the states 0, 1 and 2, so any other number
    // reads as the default 1, as if the key were missing.
    void read(ModKwintop& mod) const;
    void write(const std::string& dieColor, int warning, int sound) const;

    // The text read as a decimal number: leading blanks skipped, 0 when it
    // does not begin with a number, a fraction rounded to the nearest whole
    // number with a half going to the even one, held to the 16-bit range.
    static int16_t numberOf(const QString& stored);
};

} // namespace kwintop
