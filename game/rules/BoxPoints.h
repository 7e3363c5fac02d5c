#pragma once

#include "DiceSets.h"

namespace kwintop {

// The points box 0..13 gives for five dice, from how many show each face,
// as the box's rule counts them. The game's scoring procedures and the
// strategy both score through this one function.
int boxPoints(int box, const FaceCounts& counts);

} // namespace kwintop
