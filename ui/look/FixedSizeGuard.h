#pragma once

#include <QObject>
#include <QPointer>

class QWidget;
class QWindow;

namespace kwintop {

// Keeps a window of fixed size out of the maximised and full-screen states.
// Its minimum and maximum size already tell X11 window managers and most
// Wayland desktops not to offer either. Qt's own title bar on Wayland shows
// a maximise button all the same, and a desktop that obeys it would have
// the window commit its one size as the maximised one, which the Wayland
// protocol punishes by ending the program. So the request is taken back at
// once: Qt is told the window is not maximised, and on Wayland the window
// is mapped anew, so the desktop's answer never reaches it.
class FixedSizeGuard : public QObject {
    Q_OBJECT
public:
    // Watches the window from now on; more calls for one window change
    // nothing. A window that can be resized is left alone.
    static void watch(QWidget& window);

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    explicit FixedSizeGuard(QWidget& window);
    void stateChanged(Qt::WindowState state);
    void mapAnew();

    QWidget& m_window;
    QPointer<QWindow> m_handle;
};

} // namespace kwintop
