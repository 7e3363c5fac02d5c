#pragma once

namespace kwintop {

// The screen densities the die pictures are drawn for, in device pixels to
// one of the design's: 1x and the common steps above it. 40 times each is a
// whole number, so every size has pixels of its own. The build lists the
// same files (assets/CMakeLists.txt).
inline constexpr double PictureScales[] = {1.0, 1.25, 1.5, 1.75, 2.0, 3.0};

} // namespace kwintop
