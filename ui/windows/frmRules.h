#pragma once

#include <QDialog>

class QTextBrowser;

namespace kwintop {

// How to play: the rules of the game in words, with the boards, the modes,
// the top twenty and the keys. A window of its own beside the board; it
// changes nothing in the game. Esc or its button closes it.
class frmRules : public QDialog {
    Q_OBJECT
public:
    explicit frmRules(QWidget* board);

    // The rules as the window shows them, as HTML: the page from the
    // resources with the rules' figures and box names filled in.
    static QString text();
    // The page as it is kept, with its placeholders.
    static QString page();
};

} // namespace kwintop
