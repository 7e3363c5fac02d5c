#pragma once

#include <optional>
#include <ostream>

namespace kwintop {

// The two options a player may ask the command for, answered before the
// application connects to a display so that they work in a terminal with
// none. Every other argument is left to Qt or ignored.
class CommandLine {
public:
    // For "--help" (or "-h") writes a short usage, for "--version" the
    // program's name and version, and returns the exit status; returns
    // nothing when the game should start.
    static std::optional<int> answer(int argc, const char* const argv[], std::ostream& out);
    static std::optional<int> answer(int argc, char* argv[]);
};

} // namespace kwintop
