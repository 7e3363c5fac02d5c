#pragma once

#include <cstdint>

namespace kwintop {

// Colours as the design gives them: 0x00BBGGRR. The windows convert them once.
using VbColor = std::uint32_t;

// Every colour the game shows, in one palette: the boards, the start-up and
// top-twenty windows, the windows opened from a board's menu, the look of
// the controls, and the colours the game itself asks of a board. A window
// names its colours from here and writes none of its own.
namespace colors {
// The boards.
inline constexpr VbColor Peach = 0x00C0E0FF;       // window, labels, check boxes, frame, status strip
inline constexpr VbColor LightOrange = 0x0080C0FF; // command buttons
inline constexpr VbColor Orange = 0x000080FF;      // the roll button; the player in Statistics
inline constexpr VbColor BurntOrange = 0x000040C0; // score labels and total
inline constexpr VbColor Blue = 0x00C00000;        // numerals, previews; 3-roll games in the top twenty
inline constexpr VbColor DarkRed = 0x000000C0;     // roll counter; other games in the top twenty
inline constexpr VbColor Red = 0x000000FF;         // "Total"
inline constexpr VbColor Maroon = 0x00000080;      // Part I total row
inline constexpr VbColor Navy = 0x00800000;        // check boxes, clock, options; best play in Statistics
inline constexpr VbColor Green = 0x00008000;       // status line
inline constexpr VbColor Brown = 0x00004080;       // frame lines
inline constexpr VbColor Salmon = 0x008080FF;      // separator lines; the top twenty's buttons
inline constexpr VbColor Yellow = 0x0000FFFF;      // held die; a new entry's text in the top twenty
inline constexpr VbColor White = 0x00FFFFFF;       // free die
inline constexpr VbColor Black = 0x00000000;
inline constexpr VbColor BrightBlue = 0x00FF0000;  // a new entry in the top twenty
// The start-up window.
inline constexpr VbColor Cyan = 0x00FFFF00;        // the window
inline constexpr VbColor LightCyan = 0x00FFFF80;   // behind the countdown
// The top-twenty window.
inline constexpr VbColor Pink = 0x00C0C0FF;        // the window
inline constexpr VbColor PaleYellow = 0x00C0FFFF;  // the cells
inline constexpr VbColor DarkNavy = 0x00400000;    // the cells' text before the list is read
inline constexpr VbColor Purple = 0x00800080;      // the ranks
// The windows opened from a board's menu.
inline constexpr VbColor Cream = 0x00E6F3FF;       // every other row
inline constexpr VbColor Grey = 0x00808080;        // disabled text; games with a hint in Statistics
// The classic desktop scheme, which the designs leave the rest to.
inline constexpr VbColor ClassicFace = 0x00C8D0D4;
inline constexpr VbColor TooltipYellow = 0x00E1FFFF;
inline constexpr VbColor MidGrey = 0x00A0A0A0;
inline constexpr VbColor DarkGrey = 0x00404040;

// What the game shows in them.
inline constexpr VbColor StatusGreen = Green;
inline constexpr VbColor StatusBlue = BrightBlue;
inline constexpr VbColor StatusRed = Red;
inline constexpr VbColor NumeralNormal = Blue;
inline constexpr VbColor NumeralFiveRolls = BurntOrange;
inline constexpr VbColor NumeralUnlocked = Red;
} // namespace colors

} // namespace kwintop
