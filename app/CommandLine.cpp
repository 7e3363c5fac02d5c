/*
 * Goes through the arguments once and either prints a reply and returns exit status 0 or returns
 * an empty optional. The overload without a stream forwards to the other one with std::cout.
 */
#include "CommandLine.h"

#include "KwintopVersion.h"

#include <iostream>
#include <string_view>

namespace kwintop {

namespace {

constexpr std::string_view usage =
    "Usage: kwintop [--help | --version]\n"
    "\n"
    "Kwintop is a one-player dice game: roll five dice up to three times a\n"
    "turn, hold the ones you like and fill thirteen scoring boxes.\n"
    "\n"
    "  -h, --help  show this help and exit\n"
    "  --version   show the version and exit\n"
    "\n"
    "The game keeps its top-twenty list, settings and sounds in the folder\n"
    "it starts in. The installed kwintop command starts it in\n"
    "$XDG_DATA_HOME/kwintop, by default ~/.local/share/kwintop.\n";

} // namespace

std::optional<int> CommandLine::answer(int argc, const char* const argv[], std::ostream& out)
{
    bool wantsVersion = false;
    // Starts at 1 because argv[0] is the program's name; with argc 0 or 1 the loop is skipped.
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            out << usage;
            return 0;
        }
        // Only noted here, so that help wins in either order: "--version -h" prints the usage
        // alone.
        wantsVersion = wantsVersion || arg == "--version";
    }
    if (!wantsVersion)
        return std::nullopt;
    out << "kwintop " << version::text << '\n';
    return 0;
}

std::optional<int> CommandLine::answer(int argc, char* argv[])
{
    return answer(argc, argv, std::cout);
}

} // namespace kwintop
