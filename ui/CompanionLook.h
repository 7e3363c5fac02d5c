#pragma once

#include <QPalette>

class QDialog;

namespace kwintop::companion {

// The look of the windows a player opens from a board's menu (rules, about,
// statistics): the board's peach and orange on a light ground, every colour
// role set, so that no desktop theme shows through.
QPalette palette();

// Gives a window that palette, a fixed size once it is laid out, and a
// title bar with only a close button.
void dress(QDialog& window);

} // namespace kwintop::companion
