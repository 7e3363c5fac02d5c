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

namespace kwintop::design::colors {
inline constexpr VbColor Peach = 0x00C0E0FF;       // window, labels, check boxes, frame, status strip
inline constexpr VbColor LightOrange = 0x0080C0FF; // command buttons
inline constexpr VbColor Orange = 0x000080FF;      // the roll button
inline constexpr VbColor BurntOrange = 0x000040C0; // score labels and total
inline constexpr VbColor Blue = 0x00C00000;        // numerals, previews
inline constexpr VbColor DarkRed = 0x000000C0;     // roll counter
inline constexpr VbColor Red = 0x000000FF;         // "Total"
inline constexpr VbColor Maroon = 0x00000080;      // Part I total row
inline constexpr VbColor Navy = 0x00800000;        // check boxes, clock, options
inline constexpr VbColor Green = 0x00008000;       // status line
inline constexpr VbColor Brown = 0x00004080;       // frame lines
inline constexpr VbColor Salmon = 0x008080FF;      // separator lines
inline constexpr VbColor Yellow = 0x0000FFFF;      // held die
inline constexpr VbColor White = 0x00FFFFFF;       // free die
inline constexpr VbColor Black = 0x00000000;
} // namespace kwintop::design::colors
