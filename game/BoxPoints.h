#pragma once

#include "DiceSets.h"

namespace kwintop {

// The points box 0..13 gives for five dice, from how many show each face.
// The same rules as the Game's scoring procedures, without their side
// effects: no Part I total, no bonus, no flags.
int boxPoints(int box, const FaceCounts& counts);

} // namespace kwintop
