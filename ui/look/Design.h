#pragma once

#include "Color.h"

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QRect>

class QWidget;

namespace kwintop::design {

// The window designs are measured in twips: 1440 to the inch, so 15 to a
// pixel at 96 dpi. Qt's own high-DPI scaling takes care of other screens.
constexpr int TwipsPerPixel = 15;

int px(int twips);
QRect rect(int left, int top, int width, int height);
QPoint point(int left, int top);

// Colours come as 0x00BBGGRR. Values with the top bit set name one of the
// desktop's own colours; the three the designs use map onto the palette.
inline constexpr VbColor WindowBackground = 0x80000005; // text-entry background
inline constexpr VbColor WindowText = 0x80000008;
inline constexpr VbColor HighlightText = 0x8000000E;
inline constexpr VbColor ButtonFace = 0x8000000F; // dialogs and plain buttons

// A colour of the palette (Color.h) as Qt has it. Inline, so that the
// statistics library, which does not link this file, converts alike.
inline QColor rgb(VbColor value)
{
    return QColor(static_cast<int>(value & 0xFF), static_cast<int>((value >> 8) & 0xFF),
                  static_cast<int>((value >> 16) & 0xFF));
}

QColor color(VbColor value, const QPalette& palette);
// A desktop colour as the classic palette has it.
QColor color(VbColor value);

// The classic light scheme, every colour role set in every state: the
// colours a window shows wherever its design leaves one to the platform.
// The desktop's theme never reaches a window that uses it.
QPalette classicPalette();

// Gives a window a palette of its own, the classic one with the design's
// background and text colours, before its controls are built: they take
// every colour they do not set themselves from it, so a dark, light or
// custom desktop theme changes nothing in the window.
void useFixedPalette(QWidget& window, VbColor back = ButtonFace, VbColor text = WindowText);

// A font by its design face and size in points. The faces are the
// designer's; installFontSubstitutes() maps them to what Linux has.
QFont font(const char* face, double points, bool bold = false, bool italic = false);

// Places a window in the middle of its screen.
void centreOnScreen(QWidget& window);

// Called once at start-up, before any window is built.
void installFontSubstitutes();

} // namespace kwintop::design
