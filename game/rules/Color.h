#pragma once

#include <cstdint>

namespace kwintop {

// Colours as the design gives them: 0x00BBGGRR. The windows convert them once.
using VbColor = std::uint32_t;

namespace colors {
inline constexpr VbColor StatusGreen = 0x00008000;
inline constexpr VbColor StatusBlue = 0x00FF0000;
inline constexpr VbColor StatusRed = 0x000000FF;
inline constexpr VbColor NumeralNormal = 0x00C00000;
inline constexpr VbColor NumeralFiveRolls = 0x000040C0;
inline constexpr VbColor NumeralUnlocked = 0x000000FF;
} // namespace colors

} // namespace kwintop
