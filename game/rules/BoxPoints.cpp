/*
 * Works out what a box pays for a set of dice, given as counts by face. The box's rule picks how
 * to count, and the helpers answer from the counts alone, so the order of the dice never matters.
 */
#include "BoxPoints.h"

#include "Rules.h"

namespace kwintop {

namespace {

int sumOf(const FaceCounts& c)
{
    int s = 0;
    // c[f] counts the dice showing f + 1.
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

// Some `length` faces in a row all show.
bool run(const FaceCounts& c, int length)
{
    // A run of 4 can start at faces 1 to 3, a run of 5 at 1 or 2.
    for (int first = 0; first + length <= 6; ++first) {
        int f = first;
        while (f < first + length && c[f] > 0)
            ++f;
        if (f == first + length)
            return true;
    }
    return false;
}

bool fullHouse(const FaceCounts& c)
{
    bool three = false, two = false;
    for (auto n : c) {
        three = three || n == 3;
        two = two || n == 2;
    }
    // Five alike counts as a full house too.
    return (three && two) || most(c) == DiceCount;
}

} // namespace

int boxPoints(int box, const FaceCounts& c)
{
    if (box < 0 || box >= BoxCount)
        return 0;
    const BoxRule& rule = BoxRules[box];
    switch (rule.counting) {
    // Here need is the face itself: three dice showing 4 pay 4 * c[3] = 12.
    case Counting::Face: return rule.need * c[rule.need - 1];
    case Counting::SumIfAlike: return most(c) >= rule.need ? sumOf(c) : 0;
    case Counting::FullHouse: return fullHouse(c) ? rule.points : 0;
    case Counting::Run: return run(c, rule.need) ? rule.points : 0;
    case Counting::FiveAlike: return most(c) == DiceCount ? rule.points : 0;
    case Counting::Sum: return sumOf(c);
    }
    return 0;
}

} // namespace kwintop
