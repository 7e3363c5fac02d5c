#pragma once

#include <QByteArray>
#include <QObject>

#include <vector>

namespace kwintop {

// How the desktop knows the game's windows: by the menu entry's id, which
// is the Wayland app_id and the class of the X11 WM_CLASS, while a window's
// title is only ever the window's own caption, an empty one included.
//
// Qt fills an empty title with the application name, and that name comes
// from the program's name in argv[0] when none is set. So the application
// object gets the program's arguments with an empty name in front and the
// application name stays empty; the app_id comes from the desktop file
// name, and on X11, where Qt would take WM_CLASS from the application name,
// each window gets its WM_CLASS here instead: the program's own name as
// the instance, as Qt would give it, and the id as the class.
class DesktopIdentity : public QObject {
public:
    static constexpr const char* Id = "io.github.kwintop.Kwintop";

    // Keeps the arguments for the application object, which must not
    // outlive this object.
    DesktopIdentity(int argc, char** argv);

    int& argc() { return m_argc; }
    char** argv() { return m_args.data(); }

    // Once the application object exists.
    void apply();

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    std::vector<char*> m_args;
    int m_argc = 0;
    QByteArray m_instance;
    QByteArray m_empty;
};

} // namespace kwintop
