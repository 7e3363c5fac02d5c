#pragma once

#include <cstdio>

namespace kwintop {

// The chance of one position on the command line (--need and the options
// that go with it): writes the answer to `out`, or one line to `err` and
// returns 2 for an impossible position or argument.
int chanceQuery(int argc, char* argv[], std::FILE* out, std::FILE* err);

// Whether the command line asks for a chance.
bool asksForChance(int argc, char* argv[]);

} // namespace kwintop
