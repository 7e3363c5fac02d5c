/*
 * Takes the program's name out of the arguments, then labels each top-level X11 window with it.
 * The object is built first, its argc() and argv() go to the application object, and apply() then
 * installs the event filter that does the labelling.
 */
#include "DesktopIdentity.h"

#include <QGuiApplication>
#include <QPlatformSurfaceEvent>
#include <QWindow>

#include <xcb/xcb.h>

#include <cstring>

namespace kwintop {

DesktopIdentity::DesktopIdentity(int argc, char** argv)
    : m_args(argv, argv + argc)
    , m_argc(argc)
    , m_empty(1, '\0')
{
    // "/usr/games/kwintop" gives the instance "kwintop".
    if (argc > 0 && argv[0]) {
        const char* slash = std::strrchr(argv[0], '/');
        m_instance = slash ? slash + 1 : argv[0];
        // Points into m_empty's own buffer, so m_empty must stay unchanged from here on.
        m_args[0] = m_empty.data();
    }
    // Ends the array as argv ends by convention; m_argc does not count it.
    m_args.push_back(nullptr);
}

void DesktopIdentity::apply()
{
    QGuiApplication::setDesktopFileName(QString::fromLatin1(Id));
    if (QGuiApplication::platformName() == QLatin1String("xcb") && !m_instance.isEmpty())
        qApp->installEventFilter(this);
}

bool DesktopIdentity::eventFilter(QObject* watched, QEvent* e)
{
    // A window's WM_CLASS is read when it is mapped: set it as soon as the
    // window exists on the server, before it is shown.
    if (e->type() != QEvent::PlatformSurface
        || static_cast<QPlatformSurfaceEvent*>(e)->surfaceEventType() != QPlatformSurfaceEvent::SurfaceCreated)
        return false;
    auto* window = qobject_cast<QWindow*>(watched);
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!window || !window->isTopLevel() || !x11)
        return false;
    // Both strings carry their terminating NUL, and the size counts them: "kwintop" gives 7 + 1 +
    // 25 + 1 = 34 bytes.
    const QByteArray wmClass = m_instance + '\0' + QByteArray(Id) + '\0';
    xcb_connection_t* connection = x11->connection();
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, xcb_window_t(window->winId()), XCB_ATOM_WM_CLASS,
                        XCB_ATOM_STRING, 8, uint32_t(wmClass.size()), wmClass.constData());
    // xcb buffers requests; this sends the property out now.
    xcb_flush(connection);
    return false;
}

} // namespace kwintop
