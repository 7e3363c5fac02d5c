#include "DisplayCheck.h"

#include "Descriptor.h"

#include <QDir>
#include <QLibraryInfo>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <xcb/xcb.h>

namespace kwintop {

namespace {

// The value of a Qt option given on the command line ("-platform xcb"),
// empty when it is not given.
std::string option(int argc, char** argv, std::string_view name)
{
    for (int i = 1; i + 1 < argc; ++i) {
        std::string_view arg = argv[i];
        if (arg.starts_with("--"))
            arg.remove_prefix(1);
        if (arg.size() == name.size() + 1 && arg[0] == '-' && arg.substr(1) == name)
            return argv[i + 1];
    }
    return {};
}

std::string environment(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

// The socket a Wayland client connects to, found as libwayland-client finds
// it; connecting is all a client does before it speaks.
bool waylandReachable(const std::string& display)
{
    if (!environment("WAYLAND_SOCKET").empty())
        return true; // handed over already connected
    std::string path = display.empty() ? "wayland-0" : display;
    if (path[0] != '/') {
        const std::string runtime = environment("XDG_RUNTIME_DIR");
        if (runtime.empty())
            return false;
        path = runtime + "/" + path;
    }
    sockaddr_un address{};
    if (path.size() >= sizeof address.sun_path)
        return false;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const Descriptor fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    return fd.get() >= 0 && ::connect(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
}

// Without Qt's Wayland plugin a Wayland display is of no use to us.
bool waylandPluginInstalled()
{
    const QDir platforms(QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/platforms"));
    return !platforms.entryList({QStringLiteral("libqwayland*")}, QDir::Files).isEmpty();
}

} // namespace

DisplayCheck::DisplayCheck(int argc, char** argv)
    : m_reachable(check(argc, argv))
{
}

DisplayCheck::~DisplayCheck()
{
    if (m_x)
        xcb_disconnect(m_x);
}

bool DisplayCheck::xReachable(const char* display)
{
    int screen = 0;
    xcb_connection_t* connection = xcb_connect(display, &screen);
    if (xcb_connection_has_error(connection) != 0) {
        xcb_disconnect(connection);
        return false;
    }
    m_x = connection;
    return true;
}

bool DisplayCheck::check(int argc, char** argv)
{
    std::string platform = option(argc, argv, "platform");
    if (platform.empty())
        platform = environment("QT_QPA_PLATFORM");

    // Which kinds of display Qt may try: the platforms asked for (a list
    // separated by semicolons, each with options after a colon), or, when
    // none is, Wayland where a session names one and X in any case.
    bool tryX = false;
    bool tryWayland = false;
    if (platform.empty()) {
        tryX = true;
        tryWayland = !environment("WAYLAND_DISPLAY").empty() || environment("XDG_SESSION_TYPE") == "wayland";
    } else {
        std::string_view rest = platform;
        while (!rest.empty()) {
            const std::string_view entry = rest.substr(0, rest.find(';'));
            rest.remove_prefix(std::min(rest.size(), entry.size() + 1));
            const std::string_view name = entry.substr(0, entry.find(':'));
            if (name == "xcb")
                tryX = true;
            else if (name.starts_with("wayland"))
                tryWayland = true;
            else
                return true; // offscreen, vnc, a framebuffer: none of ours to check
        }
    }

    std::string xDisplay = option(argc, argv, "display");
    if (xDisplay.empty())
        xDisplay = environment("DISPLAY");
    const std::string waylandDisplay = environment("WAYLAND_DISPLAY");

    std::vector<std::string> tried;
    if (tryWayland) {
        const bool plugin = waylandPluginInstalled();
        if (plugin && waylandReachable(waylandDisplay))
            return true;
        tried.push_back("Wayland display \"" + (waylandDisplay.empty() ? std::string("wayland-0") : waylandDisplay)
                        + (plugin ? "\"" : "\" (Qt's Wayland plugin is not installed)"));
    }
    if (tryX && !xDisplay.empty()) {
        if (xReachable(xDisplay.c_str()))
            return true;
        tried.push_back("X display \"" + xDisplay + "\"");
    }

    if (tried.empty()) {
        std::fprintf(stderr, "kwintop: no display to show the game on: neither DISPLAY nor WAYLAND_DISPLAY is set\n");
    } else {
        std::string names = tried[0];
        for (std::size_t i = 1; i < tried.size(); ++i)
            names += " nor to " + tried[i];
        std::fprintf(stderr, "kwintop: cannot connect to %s\n", names.c_str());
    }
    return false;
}

} // namespace kwintop
