#pragma once

struct xcb_connection_t;

namespace kwintop {

// Whether the program has a display to show its windows on, asked before
// the application object connects to one: Qt's own connection ends the
// process by abort when the display is missing or dead. Looks only at the
// X and Wayland displays that Qt would use; any other platform asked for
// (offscreen, say) passes. On failure, prints one line on stderr naming the
// display tried, or saying that none is set.
class DisplayCheck {
public:
    DisplayCheck(int argc, char** argv);
    ~DisplayCheck();
    DisplayCheck(const DisplayCheck&) = delete;
    DisplayCheck& operator=(const DisplayCheck&) = delete;

    bool reachable() const { return m_reachable; }

private:
    bool check(int argc, char** argv);
    bool xReachable(const char* display);

    // The X connection that answered stays open as long as this object, which
    // main keeps until the application has connected: an X server resets when
    // its last client leaves (Xvfb does, with no window manager), and Qt's
    // connection would come in just then.
    xcb_connection_t* m_x = nullptr;
    bool m_reachable = false;
};

} // namespace kwintop
