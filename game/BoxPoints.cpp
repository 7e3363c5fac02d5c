/*
 * Scores five dice from their face counts alone, so the order of the dice does not matter. A box
 * is decided by the largest count, the sum of the faces or a run of faces present, and gives 0
 * when its condition is not met.
 */
#include "BoxPoints.h"

#include "GameState.h"

namespace kwintop {

namespace {

int sumOf(const FaceCounts& c)
{
    int s = 0;
    for (int f = 0; f < 6; ++f)
        s += (f + 1) * c[f];
    return s;
}

int most(const FaceCounts& c)
{
    int m = 0;
    for (auto n : c)
        m = n > m ? n : m;
    return m;
}

// Faces first..first+length-1 all show.
bool run(const FaceCounts& c, int first, int length)
{
    for (int f = first; f < first + length; ++f)
        if (c[f - 1] == 0)
            return false;
    return true;
}

} // namespace

int boxPoints(int box, const FaceCounts& c)
{
    switch (box) {
    case ThreeOfAKind: return most(c) >= 3 ? sumOf(c) : 0;
    case FourOfAKind: return most(c) >= 4 ? sumOf(c) : 0;
    case FullHouseBox: {
        bool three = false, two = false;
        for (auto n : c) {
            three = three || n == 3;
            two = two || n == 2;
        }
        // Five alike counts as a full house too.
        return (three && two) || most(c) == 5 ? 25 : 0;
    }
    case SmallStraight: return run(c, 1, 4) || run(c, 2, 4) || run(c, 3, 4) ? 30 : 0;
    case LargeStraight: return run(c, 1, 5) || run(c, 2, 5) ? 40 : 0;
    case KwintopBox: return most(c) == 5 ? 50 : 0;
    case ChanceBox: return sumOf(c);
    case ExtraBox: return most(c) == 5 ? 100 : 0;
    default:
        // Ones is 0, so the box number doubles as the index into the counts and the face is one
        // more: three fours in box 3 give (3 + 1) * 3 = 12.
        if (box >= Ones && box <= Sixes)
            return (box + 1) * c[box];
        return 0;
    }
}

} // namespace kwintop
