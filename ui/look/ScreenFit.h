#pragma once

#include <QList>
#include <QMargins>
#include <QRect>
#include <QSize>

class QWidget;

namespace kwintop::companion {

// The windows a player opens beside a board keep inside the screen the
// board is on, at every scale and screen size: each takes its natural size
// where that fits and otherwise what fits, with its body scrolling, while
// the buttons below the body stay in view.

// Puts a window's body where it can scroll. The body keeps at least its
// minimum size and fills the room it is given; the returned widget asks for
// the body's natural size. A body that scrolls by itself (a text browser)
// is not wrapped twice: its minimum size becomes what it asks for, so that
// the window can still be made smaller than that.
QWidget* scrolling(QWidget* body);

// The frame the desktop puts around `window`, or around the board while
// the window has not been shown yet; none where no window manager runs.
QMargins frameMargins(const QWidget& window, const QWidget& anchor);

// Where a window of its own can lie on the screen of `anchor` (the board):
// the screen's available geometry less the frame the desktop puts around a
// window, as `window` has it or, before it has been shown, as the board has.
QRect room(const QWidget& window, const QWidget& anchor);

// The size of a window that would like `natural` in `room`: natural where it
// fits. Where one side is cut, the other gains the width of a scroll bar if
// it can, so that the one bar does not bring on a second.
QSize fitted(QSize natural, const QRect& room, int scrollBarExtent);

// Fixes a window's size to what fits on the board's screen every time it is
// shown, and keeps a window the player has moved inside that screen. An
// empty `natural` takes the window's own size hint at each showing.
void keepOnScreen(QWidget& window, QWidget& anchor, QSize natural = QSize());

// Where a window whose frame is `size` goes beside `board` in `area` (all
// in screen coordinates): to the right of the board where there is room,
// else to its left, else below or above it; where none of these fits, over
// the board but clear of `keepClear` (the dice, their hold buttons and the
// roll button). Failing even that, wherever it covers least of them.
// Returns the frame's top-left corner.
QPoint placeBeside(const QRect& board, const QList<QRect>& keepClear, const QRect& area, QSize size, int gap);

} // namespace kwintop::companion
