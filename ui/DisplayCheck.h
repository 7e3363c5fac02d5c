#pragma once

namespace kwintop {

// Whether the program has a display to show its windows on, asked before
// the application object connects to one: Qt's own connection ends the
// process by abort when the display is missing or dead. Looks only at the
// X and Wayland displays that Qt would use; any other platform asked for
// (offscreen, say) passes. On failure, prints one line on stderr naming the
// display tried, or saying that none is set.
bool displayReachable(int argc, char** argv);

} // namespace kwintop
