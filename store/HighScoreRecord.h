#pragma once

#include <QString>

#include <array>
#include <cstdint>

namespace kwintop {

// One entry of the top-twenty list, in the order its fields stand on a line
// of "kwintop.dat".
struct HighScoreRecord {
    int16_t Score = 0;
    QString Name;
    int16_t Rolls = 0;
    QString Date;
    QString Time;
    // How Time stood in the file, so a sort writes it back the same way
    // (an empty unquoted field stays bare). Records written by the game use true.
    bool TimeQuoted = true;
};

inline constexpr int HighScoreCount = 20;
// The characters of a name the game enters in the list.
inline constexpr int HighScoreNameLength = 35;
using HighScoreList = std::array<HighScoreRecord, HighScoreCount>; // rank 1 first

} // namespace kwintop
