#include "FixedSizeGuard.h"

#include <QEvent>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QWidget>
#include <QWindow>

namespace kwintop {

// QT_LOGGING_RULES="kwintop.window.debug=true" shows each request withdrawn.
Q_LOGGING_CATEGORY(lcWindow, "kwintop.window", QtInfoMsg)

void FixedSizeGuard::watch(QWidget& window)
{
    if (!window.findChild<FixedSizeGuard*>(QString(), Qt::FindDirectChildrenOnly))
        new FixedSizeGuard(window);
}

FixedSizeGuard::FixedSizeGuard(QWidget& window)
    : QObject(&window)
    , m_window(window)
{
    window.installEventFilter(this);
}

bool FixedSizeGuard::eventFilter(QObject* watched, QEvent* e)
{
    // The window's handle exists from its first showing on.
    if (watched == &m_window && e->type() == QEvent::Show && m_window.windowHandle() != m_handle) {
        m_handle = m_window.windowHandle();
        if (m_handle)
            connect(m_handle, &QWindow::windowStateChanged, this, &FixedSizeGuard::stateChanged);
    }
    return QObject::eventFilter(watched, e);
}

void FixedSizeGuard::stateChanged(Qt::WindowState state)
{
    if (!(state & (Qt::WindowMaximized | Qt::WindowFullScreen)) || !m_handle)
        return;
    if (m_window.minimumSize() != m_window.maximumSize())
        return;
    qCDebug(lcWindow) << "withdrew a request to" << (state & Qt::WindowFullScreen ? "fill the screen" : "maximise")
                      << m_window.objectName();
    m_handle->setWindowStates(Qt::WindowNoState);
    // The request has been written for the compositor already; after this
    // event, before it can be sent, the window's surface goes and a new one
    // comes. A modal dialog ends as its close box would end it.
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        QMetaObject::invokeMethod(this, &FixedSizeGuard::mapAnew, Qt::QueuedConnection);
}

void FixedSizeGuard::mapAnew()
{
    if (!m_window.isVisible())
        return;
    const bool active = m_window.isActiveWindow();
    m_window.hide();
    m_window.show();
    m_window.raise();
    if (active)
        m_window.activateWindow();
}

} // namespace kwintop
