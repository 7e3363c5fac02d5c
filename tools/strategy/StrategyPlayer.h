#pragma once

#include "SeededRandom.h"
#include "TurnAdvisor.h"

#include <cstdint>

namespace kwintop {

class StrategyTable;

// What a run of games came to.
struct Simulation {
    long games = 0;
    double mean = 0;
    double standardError = 0;
    int largest = 0;
};

// Plays whole games through the rules engine the boards use, on a board
// without a window, always taking the table's best choice: which dice to
// hold before each roll, and which box to fill.
class StrategyPlayer {
public:
    StrategyPlayer(const StrategyTable& table, std::uint64_t seed);

    // One game from its first dice to its end; the final total.
    int playOne();
    Simulation play(long games);

private:
    const StrategyTable& m_table;
    TurnAdvisor m_advisor;
    SeededRandom m_random;
};

} // namespace kwintop
