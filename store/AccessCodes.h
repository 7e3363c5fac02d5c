#pragma once

#include "ModKwintop.h"

#include <string>

namespace kwintop {

// The two access codes are secrets: the settings hold only their SHA-256
// digests, section "AccessCodes", keys "Unlock" and "Cheat", read from the
// per-user store with the system-wide one as fallback. A missing key gives
// the built-in code; a value that is not a digest switches that code off.
class AccessCodes {
public:
    static void load(ModKwintop& mod);
    // Lower-case hex SHA-256 of the UTF-8 text, the form the codes are kept in.
    static std::string digest(const std::string& typed);
};

} // namespace kwintop
