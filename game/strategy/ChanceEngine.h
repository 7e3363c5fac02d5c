#pragma once

#include "DiceSets.h"
#include "TurnAdvisor.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace kwintop {

class StrategyTable;
class TurnPlan;
struct ChanceLattice;

// One thing to do with the dice as they lie, and the chance it leaves.
struct ChanceMove {
    enum class Kind { Keep, Box };
    Kind kind = Kind::Box;
    FaceCounts keep{}; // Keep: the dice held; the others are rolled
    int box = -1;      // Box: 0..13, filled with the dice as they lie
    int points = 0;    // Box: what it scores, the Part I bonus left out
    double chance = 0;

    bool sameAs(const ChanceMove& other) const
    {
        return kind == other.kind && (kind == Kind::Box ? box == other.box : keep == other.keep);
    }
};

struct ChanceAnswer {
    // The greatest chance of scoring the points still needed.
    double best = 0;
    // In a turn: every different move, best first (boxes before holds, of
    // equal chances). Holding all five dice is left out: it only spends a
    // roll.
    std::vector<ChanceMove> moves;
    // With a strategy table: the chance when the best play for the
    // expected score is followed from here to the end, and in a turn the
    // move it makes now (the hint's first choice).
    bool scored = false;
    double bestScore = 0;
    ChanceMove bestScoreMove;
};

// The exact chance of scoring at least N more points by the end of a game,
// with the play that makes it greatest, for positions in the second half of
// a game (at most seven of the thirteen boxes open).
//
// What is still to come depends on the open boxes, the Part I total that
// still counts towards the bonus and whether the extra box is open, as in
// StrategyTable; here each such state carries a vector over the points
// still needed, n = 1..N (at n <= 0 the chance is 1). A turn is worked out
// backwards as the strategy does it, every step on 8 or 16 n at once: a roll
// with no roll left is worth, for each n, its best box (the state after
// the box, at n less the box's points); holding a set is worth the mean of
// the sets with one more die; a roll is worth its best hold, taken for each
// n on its own. Only states reachable from the position asked about are
// worked out, and each only as far in n as its open boxes can still score.
// Worked-out states are kept, so a later position of the same game is
// answered from them; a position of another game starts afresh.
//
// The open extra box leads back to its own state with 100 points: its
// vector at n depends on itself at n - 100 only, so it is worked out in
// steps of 100 needed points, each from the ones before.
class ChanceEngine {
public:
    static constexpr int MaxOpenBoxes = 7;
    static constexpr int MaxNeed = 1000;

    // With a table, the answers also give the chance of the best play for
    // the expected score. The table must be for the same rolls per turn.
    explicit ChanceEngine(int rollsPerTurn, const StrategyTable* table = nullptr);
    ~ChanceEngine();
    ChanceEngine(const ChanceEngine&) = delete;
    ChanceEngine& operator=(const ChanceEngine&) = delete;

    int rollsPerTurn() const { return m_rolls; }

    // Of the thirteen boxes, how many are open.
    static int openBoxes(int filled);
    // The engine answers for this set of filled boxes: at most seven open,
    // and the game not over.
    static bool answers(int filled, bool extraOpen);

    // Before a turn's first roll. Nothing where the engine does not answer.
    std::optional<ChanceAnswer> beforeTurn(int filled, int upperTotal, bool extraOpen, int need);
    // In a turn, the dice as they lie, position.rollsLeft rolls to come.
    std::optional<ChanceAnswer> inTurn(const TurnPosition& position, int need);

    // Needed points up to `need` are worked out for every state from now
    // on, so that asking for several needs costs one pass. Asking for a
    // larger need than before starts afresh.
    void reserve(int need);

    // While `cancel` reads true, a question being worked out stops within
    // a state and has no answer. What was worked out before is kept.
    void setCancel(const std::atomic<bool>* cancel) { m_cancel = cancel; }

    // For benchmarks: states worked out (each state and way of play once)
    // and the memory their vectors take.
    std::size_t states() const { return m_stateCount; }
    std::size_t bytes() const;

private:
    enum class Play { Chance, Score };
    struct Option {
        const double* at; // the state after, indexed by needed points
        int points;       // what the box brings, bonus included
        int box;
    };
    static constexpr int Pad = 104; // needed points 0 down to -103 read as chance 1
    static constexpr int MaxOptions = 8;

    const double* vectorOf(int filled, bool extraOpen, int upper, Play play);
    void solveState(int filled, bool extraOpen, int upper, Play play, double* at);
    void setUpOptions(int filled, bool extraOpen, int upper, Play play, const double* self);
    void lastRoll(Play play, int lo, int width);
    void averageRolls(int width);
    void bestHolds(int width);
    void plannedHolds(int rollsLeft, int width);
    void plannedTurn(double* at, int last, bool extraOpen);
    double startValue(int row, int width, int k) const;
    std::optional<ChanceAnswer> answer(int filled, int upperTotal, bool extraOpen, int need,
                                       const TurnPosition* position);
    std::optional<ChanceAnswer> work(int filled, int upperTotal, bool extraOpen, int need,
                                     const TurnPosition* position);
    void forget();
    double* newSlot();
    std::size_t slotSize() const;
    void keepRoot(int filled, int need, int banked);

    int m_rolls;
    const StrategyTable* m_table;
    DiceSets m_dice;
    std::unique_ptr<TurnPlan> m_plan;
    int m_cap = 0; // needed points worked out, 1..m_cap
    int m_root = -1; // the filled boxes of the earliest position kept
    // The need of the earliest position kept plus what its Part I had
    // banked: a state is worked out up to this less its own Part I gain.
    int m_budget = 0;
    std::vector<int> m_rootOpen;       // the boxes open in the earliest position kept
    std::vector<std::int32_t> m_index; // state -> slot, -1 none yet
    std::vector<double*> m_slots;      // in blocks of BlockSlots
    std::vector<std::unique_ptr<double[]>> m_blocks;
    std::size_t m_blockFree = 0;       // slots left in the last block
    std::unique_ptr<double[]> m_over; // the end of the game: nothing more
    std::size_t m_stateCount = 0;
    const std::atomic<bool>* m_cancel = nullptr;

    std::array<std::array<Option, MaxOptions>, DiceSets::RollCount> m_options{};
    std::array<std::uint8_t, DiceSets::RollCount> m_optionCount{};
    // The same options as vectors read at the needed points themselves:
    // each state after less the points that lead there.
    std::array<std::array<const double*, MaxOptions>, DiceSets::RollCount> m_optionBase{};
    std::unique_ptr<const ChanceLattice> m_lattice;
    std::vector<double> m_tile; // DiceSets::Count rows of a tile, from m_tileRows
    double* m_tileRows = nullptr;
    std::vector<double> m_rows; // DiceSets::Count rows, for one needed value
    int m_vectorWidth;          // doubles to a vector instruction on this processor
};

} // namespace kwintop
