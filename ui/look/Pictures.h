#pragma once

#include <QHash>
#include <QIcon>
#include <QPixmap>
#include <QString>

namespace kwintop {

// The game's own pictures, compiled into the program under :/pictures/: the
// die faces and the program's icon. A picture is read when it is first
// asked for, so one that is never shown is never decoded. On a screen of
// higher density (1.25, 1.5, 1.75, 2 or 3 device pixels to a pixel) the die
// pictures come as drawn for that density, pixel for pixel.
class Pictures {
public:
    // A die picture by its name ("imgWOne", "imgOver", ...) at its own size,
    // 40 x 40 (device-independent pixels); an empty one for a name that has
    // no picture.
    QPixmap picture(const QString& name) const;

    // The icon every window carries.
    static QIcon programIcon();

private:
    mutable QHash<QString, QPixmap> m_read;
};

} // namespace kwintop
