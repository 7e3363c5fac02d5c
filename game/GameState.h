#pragma once

#include <array>
#include <cstdint>

namespace kwintop {

inline constexpr int DiceCount = 5;
inline constexpr int BoxCount = 14;      // boxes 0..13, the extra box included
inline constexpr int ScoredBoxCount = 13; // boxes 0..12 keep a score of their own

// The fourteen boxes of the scorecard. The number is also the index of the
// box's preview label and of BoxScore.
enum Box : int {
    Ones = 0, Twos, Threes, Fours, Fives, Sixes,
    ThreeOfAKind = 6, FourOfAKind, FullHouseBox, SmallStraight, LargeStraight,
    KwintopBox = 11, ChanceBox = 12,
    ExtraBox = 13,
};

// One game, owned by one board. Names follow the scorecard's own vocabulary.
struct GameState {
    std::array<int16_t, DiceCount> DieVal{};
    std::array<bool, DiceCount> HoldFlag{}; // true: the next roll leaves the die alone
    int16_t Points = 0;                     // scratch result of the last scoring call
    std::array<int16_t, ScoredBoxCount> BoxScore{};
    std::array<bool, BoxCount> BoxOpen{true, true, true, true, true, true, true,
                                       true, true, true, true, true, true, false};
    int16_t XtraTotal = 0;
    int16_t PartOneTotal = 0;
    bool BonusFlag = false;
    bool KwintopFlag = false;
    int16_t TurnsDone = 0;
    int16_t RollNum = 1;
    int16_t RollsAllowed = 3;
    bool ChooseFlag = false;
    bool GameOverFlag = false;
    int16_t SavedRollNum = 0;
};

} // namespace kwintop
