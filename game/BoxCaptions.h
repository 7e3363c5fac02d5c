#pragma once

namespace kwintop {

// The boxes as the boards caption them, box 0..13 (the extra box last),
// then the bonus.
inline constexpr const char* BoxCaptions[15] = {"Ones", "Twos", "Threes", "Fours", "Fives", "Sixes", "3 of Kind",
                                                "4 of Kind", "Full House", "Sml Straight", "Lge Straight", "Kwintop",
                                                "Chance", "Xtra Kwin", "Bonus"};

} // namespace kwintop
