#pragma once

#include <QDialog>

namespace kwintop {

// About Kwintop: the version, the licence, where the pictures and sounds
// come from, and the fonts the game shows its texts in with their licences.
class frmAbout : public QDialog {
    Q_OBJECT
public:
    explicit frmAbout(QWidget* board);

    // What the window says, as HTML.
    static QString text();
};

} // namespace kwintop
