#pragma once

#include <QPalette>
#include <QSize>

class QDialog;

namespace kwintop::companion {

// The look of the windows a player opens from a board's menu (rules, about,
// statistics): the board's peach and orange on a light ground, every colour
// role set, so that no desktop theme shows through.
QPalette palette();

// Gives a window that palette, a title bar with only a close button, and
// a fixed size: its natural one (its size hint, unless given) where the
// board's screen has room for it, else what fits there (see ScreenFit.h).
void dress(QDialog& window, QSize natural = QSize());

} // namespace kwintop::companion
