#pragma once

// The rules of the scorecard, each written here once: the boxes in their
// order with their captions and what they count, the Part I bonus, and the
// roll modes with the texts that stand for them in the program's values,
// the top-twenty file and the history. Everything that scores, checks or
// names a box takes it from here.

#include <array>
#include <optional>
#include <string_view>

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

// How a box counts the five dice.
enum class Counting {
    Face,       // the dice showing the box's face, added up
    SumIfAlike, // all five dice added up, when at least `need` of them are alike
    FullHouse,  // the box's points for three alike and two alike, or five alike
    Run,        // the box's points for `need` faces in a row
    FiveAlike,  // the box's points for five alike
    Sum,        // all five dice added up
};

struct BoxRule {
    const char* caption; // as the boards show it
    Counting counting;
    int need;            // Face: the face; SumIfAlike: dice alike; Run: faces in a row
    int points;          // the box's own points, for the boxes that have them
};

inline constexpr std::array<BoxRule, BoxCount> BoxRules = {{
    {"Ones", Counting::Face, 1, 0},
    {"Twos", Counting::Face, 2, 0},
    {"Threes", Counting::Face, 3, 0},
    {"Fours", Counting::Face, 4, 0},
    {"Fives", Counting::Face, 5, 0},
    {"Sixes", Counting::Face, 6, 0},
    {"3 of Kind", Counting::SumIfAlike, 3, 0},
    {"4 of Kind", Counting::SumIfAlike, 4, 0},
    {"Full House", Counting::FullHouse, 0, 25},
    {"Sml Straight", Counting::Run, 4, 30},
    {"Lge Straight", Counting::Run, 5, 40},
    {"Kwintop", Counting::FiveAlike, 0, 50},
    {"Chance", Counting::Sum, 0, 0},
    // Open only once the Kwintop box holds its points; every further five
    // alike scores here again and gives a free turn.
    {"Xtra Kwin", Counting::FiveAlike, 0, 100},
}};

inline constexpr int KwintopPoints = BoxRules[KwintopBox].points;
inline constexpr int ExtraBoxPoints = BoxRules[ExtraBox].points;

// Part I: the upper boxes' total earns the bonus once it reaches the
// threshold.
inline constexpr int PartOneBonus = 35;
inline constexpr int PartOneThreshold = 63;

// The rows of a scorecard summary (the statistics, best play's figures):
// the thirteen scored boxes, then the bonus, then the extra box.
inline constexpr int BonusRow = ScoredBoxCount;
inline constexpr int ExtraRow = ScoredBoxCount + 1;
inline constexpr int BoxRowCount = ScoredBoxCount + 2;
inline constexpr const char* BonusCaption = "Bonus";

constexpr const char* rowCaption(int row)
{
    return row == BonusRow ? BonusCaption : BoxRules[row == ExtraRow ? ExtraBox : row].caption;
}

// The rolls a turn allows. The unlocked mode is never saved in the top
// twenty and keeps the program's RollMode value as it was.
enum class RollMode { Three, Five, Unlimited };

struct RollModeForm {
    int rollsPerTurn;          // also the top-twenty file's rolls field
    std::string_view value;    // the program's RollMode value
    std::string_view history;  // the rolls field of a history line
};

inline constexpr std::array<RollModeForm, 3> RollModeForms = {{
    {3, "3rolls", "3"},
    {5, "5rolls", "5"},
    {999, "", "unlimited"},
}};

constexpr const RollModeForm& form(RollMode mode)
{
    return RollModeForms[static_cast<std::size_t>(mode)];
}

constexpr int rollsPerTurn(RollMode mode)
{
    return form(mode).rollsPerTurn;
}

constexpr std::optional<RollMode> rollModeOfHistory(std::string_view text)
{
    for (std::size_t m = 0; m < RollModeForms.size(); ++m)
        if (RollModeForms[m].history == text)
            return static_cast<RollMode>(m);
    return std::nullopt;
}

} // namespace kwintop
