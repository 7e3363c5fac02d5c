#include "ChanceEngine.h"

#include "BoxPoints.h"
#include "GameState.h"
#include "Rules.h"
#include "StrategyTable.h"
#include "TurnPlan.h"

#include <algorithm>
#include <bit>
#include <climits>

namespace kwintop {

namespace {

constexpr int KwintopBit = 1 << KwintopBox;

// Unwinds the states being worked out when the question is called off.
struct Cancelled {};
constexpr int UpperCap = StrategyTable::UpperCap;
constexpr int UpperTotals = UpperCap + 1; // Part I totals 0..UpperCap
// Needed points are worked out at least this far, so that the needs of one
// game's later positions are covered by the first.
constexpr int LeastCap = 200;
constexpr int CapStep = 50;
// A new game starts afresh beyond this many states kept.
constexpr std::size_t KeptStates = 20000;
// A state's turn is worked out 8 or 16 needed points at a time (a tile),
// as many as the processor's vector instructions take well, the sets of
// dice for them within its nearest cache. Every vector has room for one
// such step beyond its end.
constexpr int MaxTile = 16;
constexpr std::size_t BlockSlots = 256;
constexpr std::size_t Line = 64 / sizeof(double); // doubles to a cache line

int stateKey(int boxes, bool extraOpen, int upper)
{
    return ((boxes * 2) + (extraOpen ? 1 : 0)) * UpperTotals + upper;
}

// The most a box can score, over every roll.
int mostPoints(const DiceSets& dice, int box)
{
    int most = 0;
    for (int d = 0; d < DiceSets::RollCount; ++d)
        most = std::max(most, boxPoints(box, dice.counts(d)));
    return most;
}

// The inner loops, over the needed points side by side: each loads first
// and picks with a plain comparison, which the compiler turns into vector
// instructions. Built twice, for the wider vector instructions where the
// processor has them.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define KWINTOP_WIDE_VECTORS __attribute__((target_clones("avx2", "default")))
#define KWINTOP_WIDEST_VECTORS
#else
#define KWINTOP_WIDE_VECTORS
#endif

// The best of up to eight vectors (the boxes a roll can fill), and a row
// raised to the best of up to five others (its subsets with one die less),
// each in one pass: missing ones point at zeros, as no chance is below 0.
// Most rolls have few boxes and most sets few faces: narrower forms for them.
KWINTOP_WIDE_VECTORS void bestOfEight(double* __restrict out, const double* __restrict const* v, int w)
{
    const double *__restrict a = v[0], *__restrict b = v[1], *__restrict c = v[2], *__restrict d = v[3];
    const double *__restrict e = v[4], *__restrict f = v[5], *__restrict g = v[6], *__restrict h = v[7];
    for (int k = 0; k < w; ++k) {
        const double ab = a[k] > b[k] ? a[k] : b[k], cd = c[k] > d[k] ? c[k] : d[k];
        const double ef = e[k] > f[k] ? e[k] : f[k], gh = g[k] > h[k] ? g[k] : h[k];
        const double x = ab > cd ? ab : cd, y = ef > gh ? ef : gh;
        out[k] = x > y ? x : y;
    }
}

KWINTOP_WIDE_VECTORS void bestOfFour(double* __restrict out, const double* __restrict const* v, int w)
{
    const double *__restrict a = v[0], *__restrict b = v[1], *__restrict c = v[2], *__restrict d = v[3];
    for (int k = 0; k < w; ++k) {
        const double ab = a[k] > b[k] ? a[k] : b[k], cd = c[k] > d[k] ? c[k] : d[k];
        out[k] = ab > cd ? ab : cd;
    }
}

KWINTOP_WIDE_VECTORS void raiseToBestOfThree(double* __restrict row, const double* __restrict const* v, int w)
{
    const double *__restrict a = v[0], *__restrict b = v[1], *__restrict c = v[2];
    for (int k = 0; k < w; ++k) {
        const double r = row[k], ab = a[k] > b[k] ? a[k] : b[k], rc = r > c[k] ? r : c[k];
        row[k] = ab > rc ? ab : rc;
    }
}

KWINTOP_WIDE_VECTORS void raiseToBestOfFive(double* __restrict row, const double* __restrict const* v, int w)
{
    const double *__restrict a = v[0], *__restrict b = v[1], *__restrict c = v[2], *__restrict d = v[3];
    const double* __restrict e = v[4];
    for (int k = 0; k < w; ++k) {
        const double r = row[k], ab = a[k] > b[k] ? a[k] : b[k], cd = c[k] > d[k] ? c[k] : d[k];
        const double re = r > e[k] ? r : e[k], x = ab > cd ? ab : cd;
        row[k] = x > re ? x : re;
    }
}

inline __attribute__((always_inline)) void meanOfSix(double* __restrict out, const double* __restrict c0,
                                                     const double* __restrict c1, const double* __restrict c2,
                                                     const double* __restrict c3, const double* __restrict c4,
                                                     const double* __restrict c5, int w)
{
    constexpr double sixth = 1.0 / 6.0;
    for (int k = 0; k < w; ++k)
        out[k] = (c0[k] + c1[k] + c2[k] + c3[k] + c4[k] + c5[k]) * sixth;
}

// Every set under five dice, largest first: the mean of its sets with one
// more die. One call for all of them, so that the choice of vector
// instructions is made once.
KWINTOP_WIDE_VECTORS void averageSets(double* rows, const DiceSets& dice, int w)
{
    const auto row = [rows, w](int m) { return rows + static_cast<std::size_t>(m) * static_cast<std::size_t>(w); };
    for (int m = DiceSets::RollCount; m < DiceSets::Count; ++m)
        meanOfSix(row(m), row(dice.child(m, 1)), row(dice.child(m, 2)), row(dice.child(m, 3)), row(dice.child(m, 4)),
                  row(dice.child(m, 5)), row(dice.child(m, 6)), w);
}

KWINTOP_WIDE_VECTORS void addTimes(double* __restrict out, const double* __restrict row, double p, int w)
{
    for (int k = 0; k < w; ++k)
        out[k] += p * row[k];
}

} // namespace

// The sets of dice as a tile of the turn walks them, each by its row's
// place in the tile.
struct ChanceLattice {
    static constexpr int Held = DiceSets::Count - DiceSets::RollCount; // sets under five
    // Where each set's row starts in a tile of 8 and of 16 needed points:
    // the six children of each set under five, and each set but the empty
    // one, raised to the best of its parents, with theirs. The raised sets
    // come in runs of one size and one number of parents, smaller sets
    // first.
    struct Places {
        std::array<std::array<std::uint16_t, 6>, Held> children{};
        std::vector<std::uint16_t> raised;
    };
    struct Run {
        int parents, begin, count;
    };
    std::array<Places, 2> places;
    std::vector<Run> runs;
    std::array<double, DiceSets::RollCount> probability{};
    std::array<std::array<std::int16_t, DiceSets::RollCount>, BoxCount> points{}; // each box's, each roll
    std::array<bool, DiceSets::RollCount> five{};

    template <int T>
    const Places& in() const
    {
        static_assert(T == 8 || T == 16);
        return places[T == 16 ? 1 : 0];
    }

    explicit ChanceLattice(const DiceSets& dice)
    {
        for (int i = 0; i < 2; ++i) {
            const int t = i == 0 ? 8 : 16;
            const auto at = [t](int row) { return static_cast<std::uint16_t>(row * t); };
            auto& place = places[i];
            for (int m = DiceSets::RollCount; m < DiceSets::Count; ++m)
                for (int f = 1; f <= 6; ++f)
                    place.children[m - DiceSets::RollCount][f - 1] = at(dice.child(m, f));
            for (int size = 1; size <= DiceCount; ++size) {
                for (int k = 1; k <= DiceCount; ++k) {
                    Run run{k, static_cast<int>(place.raised.size()), 0};
                    for (int m = 0; m < DiceSets::Empty; ++m) {
                        const auto p = dice.parents(m);
                        if (dice.size(m) != size || static_cast<int>(p.size()) != k)
                            continue;
                        place.raised.push_back(at(m));
                        for (std::uint16_t q : p)
                            place.raised.push_back(at(q));
                        ++run.count;
                    }
                    if (run.count > 0 && i == 0)
                        runs.push_back(run);
                }
            }
        }
        for (int d = 0; d < DiceSets::RollCount; ++d) {
            probability[d] = dice.probability(d);
            five[d] = dice.fiveAlike(d);
            for (int box = 0; box < BoxCount; ++box)
                points[box][d] = static_cast<std::int16_t>(boxPoints(box, dice.counts(d)));
        }
    }
};

namespace {

// A tile's row as a few values of several doubles, so that each step is a
// few vector instructions whatever the compiler can prove about where rows
// lie.
using Two = double __attribute__((vector_size(2 * sizeof(double)), aligned(sizeof(double))));
using Four = double __attribute__((vector_size(4 * sizeof(double)), aligned(sizeof(double))));
using Eight = double __attribute__((vector_size(8 * sizeof(double)), aligned(sizeof(double))));

template <int Width>
struct LanesOf;
template <>
struct LanesOf<2> {
    using Type = Two;
};
template <>
struct LanesOf<4> {
    using Type = Four;
};
template <>
struct LanesOf<8> {
    using Type = Eight;
};

// A row of a tile: Count vectors of Width doubles.
template <int Width, int Count>
struct TileRow {
    using Lanes = typename LanesOf<Width>::Type;
    static constexpr int Size = Width * Count;
    Lanes v[Count];

    static inline __attribute__((always_inline)) TileRow load(const double* p)
    {
        TileRow r;
        for (int j = 0; j < Count; ++j)
            r.v[j] = *reinterpret_cast<const Lanes*>(p + Width * j);
        return r;
    }
    inline __attribute__((always_inline)) void put(double* p) const
    {
        for (int j = 0; j < Count; ++j)
            *reinterpret_cast<Lanes*>(p + Width * j) = v[j];
    }
    inline __attribute__((always_inline)) void raise(const TileRow& o)
    {
        for (int j = 0; j < Count; ++j)
            v[j] = o.v[j] > v[j] ? o.v[j] : v[j];
    }
};

template <class Row, int Parents>
inline __attribute__((always_inline)) void raiseRun(double* rows, const std::uint16_t* at, int count)
{
    for (int i = 0; i < count; ++i, at += Parents + 1) {
        Row v = Row::load(rows + at[0]);
        for (int j = 1; j <= Parents; ++j)
            v.raise(Row::load(rows + at[j]));
        v.put(rows + at[0]);
    }
}

// A whole turn for the needed points n0 .. n0 + Row::Size - 1 of one
// state, the steps as in the strategy: each roll's best box with no roll
// left, then for each roll to choose holds for, the mean over the next die
// of every held set and each set raised to the best of its subsets; last
// the chance before the first roll. The first `store` values go to `out`.
template <class Row>
inline __attribute__((always_inline)) void turnTile(double* rows, const ChanceLattice& lattice,
                                                    const std::array<const double*, 8>* base,
                                                    const std::uint8_t* count, int n0, int rolls, double* out,
                                                    int store)
{
    constexpr int T = Row::Size;
    const auto& place = lattice.in<T>();
    for (int d = 0; d < DiceSets::RollCount; ++d) {
        const double* const* b = base[d].data();
        Row v = Row::load(b[0] + n0);
        for (int i = 1; i < count[d]; ++i)
            v.raise(Row::load(b[i] + n0));
        v.put(rows + d * T);
    }
    constexpr double sixth = 1.0 / 6.0;
    for (int r = 1; r < rolls; ++r) {
        for (int m = DiceSets::RollCount; m < DiceSets::Count; ++m) {
            const auto& c = place.children[m - DiceSets::RollCount];
            const Row c0 = Row::load(rows + c[0]), c1 = Row::load(rows + c[1]), c2 = Row::load(rows + c[2]);
            const Row c3 = Row::load(rows + c[3]), c4 = Row::load(rows + c[4]), c5 = Row::load(rows + c[5]);
            Row mean;
            for (std::size_t j = 0; j < std::size(mean.v); ++j)
                mean.v[j] = (c0.v[j] + c1.v[j] + c2.v[j] + c3.v[j] + c4.v[j] + c5.v[j]) * sixth;
            mean.put(rows + m * T);
        }
        // Smallest sets first, so that a set's parents already hold the
        // best of their own subsets.
        for (const auto& run : lattice.runs) {
            const std::uint16_t* at = place.raised.data() + run.begin;
            switch (run.parents) {
            case 1: raiseRun<Row, 1>(rows, at, run.count); break;
            case 2: raiseRun<Row, 2>(rows, at, run.count); break;
            case 3: raiseRun<Row, 3>(rows, at, run.count); break;
            case 4: raiseRun<Row, 4>(rows, at, run.count); break;
            default: raiseRun<Row, 5>(rows, at, run.count); break;
            }
        }
    }
    Row sum{};
    for (int d = 0; d < DiceSets::RollCount; ++d) {
        const Row row = Row::load(rows + d * T);
        for (std::size_t j = 0; j < std::size(sum.v); ++j)
            sum.v[j] += lattice.probability[d] * row.v[j];
    }
    double values[T];
    sum.put(values);
    for (int k = 0; k < store; ++k)
        out[k] = values[k];
}

// The turn built for two, four and eight doubles to an instruction, 8, 8
// and 16 needed points at a time: the first any x86-64 processor has, the
// others where the processor has them.
void chanceTile(double* rows, const ChanceLattice& lattice, const std::array<const double*, 8>* base,
                const std::uint8_t* count, int n0, int rolls, double* out, int store)
{
    turnTile<TileRow<2, 4>>(rows, lattice, base, count, n0, rolls, out, store);
}

#ifdef KWINTOP_WIDEST_VECTORS
__attribute__((target("avx2"))) void chanceTileWide(double* rows, const ChanceLattice& lattice,
                                                    const std::array<const double*, 8>* base,
                                                    const std::uint8_t* count, int n0, int rolls, double* out,
                                                    int store)
{
    turnTile<TileRow<4, 2>>(rows, lattice, base, count, n0, rolls, out, store);
}

__attribute__((target("avx512f"))) void chanceTileWidest(double* rows, const ChanceLattice& lattice,
                                                         const std::array<const double*, 8>* base,
                                                         const std::uint8_t* count, int n0, int rolls, double* out,
                                                         int store)
{
    turnTile<TileRow<8, 2>>(rows, lattice, base, count, n0, rolls, out, store);
}

int vectorWidth()
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx512f") ? 8 : __builtin_cpu_supports("avx2") ? 4 : 2;
}
#else
int vectorWidth()
{
    return 2;
}
#endif

} // namespace

ChanceEngine::ChanceEngine(int rollsPerTurn, const StrategyTable* table)
    : m_rolls(std::clamp(rollsPerTurn, 1, TurnPlan::MaxRolls))
    , m_table(table)
    , m_lattice(std::make_unique<ChanceLattice>(m_dice))
    , m_tile(static_cast<std::size_t>(DiceSets::Count) * MaxTile + 8)
    , m_rows(DiceSets::Count)
    , m_vectorWidth(vectorWidth())
{
    // Rows on whole cache lines: a vector load across two costs more.
    void* rows = m_tile.data();
    std::size_t room = m_tile.size() * sizeof(double);
    m_tileRows = static_cast<double*>(std::align(64, sizeof(double) * DiceSets::Count * MaxTile, rows, room));
    if (m_table)
        m_plan = std::make_unique<TurnPlan>(*m_table);
}

ChanceEngine::~ChanceEngine() = default;

int ChanceEngine::openBoxes(int filled)
{
    return ScoredBoxCount - std::popcount(static_cast<unsigned>(filled & StrategyTable::AllFilled));
}

bool ChanceEngine::answers(int filled, bool extraOpen)
{
    if (filled < 0 || filled > StrategyTable::AllFilled)
        return false;
    if (extraOpen && (filled & KwintopBit) == 0)
        return false;
    if (filled == StrategyTable::AllFilled && !extraOpen)
        return false; // the game is over
    return openBoxes(filled) <= MaxOpenBoxes;
}

std::size_t ChanceEngine::bytes() const
{
    return (m_blocks.size() * (BlockSlots * slotSize() + Line) + Pad + m_cap + MaxTile) * sizeof(double)
        + m_index.size() * sizeof(std::int32_t) + (m_rows.size() + m_tile.size()) * sizeof(double);
}

void ChanceEngine::forget()
{
    m_slots.clear();
    m_blocks.clear();
    m_blockFree = 0;
    m_index.clear();
    m_stateCount = 0;
    m_root = -1;
}

void ChanceEngine::reserve(int need)
{
    need = std::clamp(need, 0, MaxNeed);
    if (need <= m_cap && m_over)
        return;
    const int cap = std::max(LeastCap, (need + CapStep - 1) / CapStep * CapStep);
    forget();
    m_cap = cap;
    m_over = std::make_unique<double[]>(static_cast<std::size_t>(Pad + m_cap + MaxTile));
    std::fill_n(m_over.get(), Pad, 1.0);
    std::fill_n(m_over.get() + Pad, m_cap + MaxTile, 0.0);
}

void ChanceEngine::keepRoot(int filled, int need, int banked)
{
    // Play only fills boxes: a position whose filled boxes include the
    // first one's is a later position of the same game, and the states it
    // can reach are among those kept. Its need is the first one's less
    // what was scored since, which is at least what it has banked beyond
    // the first one's: it asks for no more than was worked out.
    if (m_root >= 0
        && ((filled & m_root) != m_root || m_stateCount > KeptStates || need + banked > m_budget))
        forget();
    if (m_root < 0) {
        m_root = filled;
        // Every state kept fills at least the first one's boxes: it is
        // looked up by which of the boxes open there it has filled.
        m_rootOpen.clear();
        for (int box = 0; box < ScoredBoxCount; ++box)
            if ((filled & (1 << box)) == 0)
                m_rootOpen.push_back(box);
        m_index.assign((std::size_t{1} << m_rootOpen.size()) * 2 * UpperTotals * 2, -1);
        m_budget = m_cap + banked;
    }
}

namespace {

// The points a state stands for: what its upper boxes have banked, the
// bonus included, and the Kwintop box's points while the extra box is open
// (it opens only once they are in). The stand-in total is never above the
// real one, so this never overstates what was scored.
int banked(int upper, bool extraOpen)
{
    return (upper >= UpperCap ? UpperCap + PartOneBonus : upper) + (extraOpen ? KwintopPoints : 0);
}

// The most still to be scored from a state, or the cap when the Kwintop box
// or the extra box can still score again and again.

struct Reach {
    std::array<int, BoxCount> box{};
    int most(int filled, bool extraOpen, int upper, int cap) const
    {
        if (extraOpen || (filled & KwintopBit) == 0)
            return cap;
        int sum = 0, upperGain = 0;
        for (int box = 0; box < ScoredBoxCount; ++box) {
            if (filled & (1 << box))
                continue;
            if (box <= Sixes)
                upperGain += this->box[box];
            else
                sum += this->box[box];
        }
        sum += upperGain;
        if (upper < UpperCap && upper + upperGain >= UpperCap)
            sum += PartOneBonus;
        return std::min(sum, cap);
    }
};

} // namespace

const double* ChanceEngine::vectorOf(int filled, bool extraOpen, int upper, Play play)
{
    if (filled == StrategyTable::AllFilled && !extraOpen)
        return m_over.get() + Pad - 1;
    int boxes = 0;
    for (std::size_t i = 0; i < m_rootOpen.size(); ++i)
        boxes |= (filled >> m_rootOpen[i] & 1) << i;
    const std::size_t key = static_cast<std::size_t>(stateKey(boxes, extraOpen, upper)) * 2
        + (play == Play::Score ? 1 : 0);
    if (m_index[key] >= 0)
        return m_slots[static_cast<std::size_t>(m_index[key])] + Pad - 1;

    // Every state a commit can lead to first, so that this turn finds them
    // all worked out.
    for (int box = 0; box < ScoredBoxCount; ++box) {
        if (filled & (1 << box))
            continue;
        const int after = filled | (1 << box);
        if (box <= Sixes) {
            const int face = box + 1;
            for (int n = 0; n <= DiceCount; ++n)
                vectorOf(after, extraOpen,
                         StrategyTable::standIn(after, std::min(upper + face * n, UpperCap)), play);
        } else if (box == KwintopBox) {
            vectorOf(after, true, StrategyTable::standIn(after, upper), play);
            vectorOf(after, false, StrategyTable::standIn(after, upper), play);
        } else {
            vectorOf(after, extraOpen, StrategyTable::standIn(after, upper), play);
        }
    }
    if (extraOpen)
        vectorOf(filled, false, upper, play);

    if (m_cancel && m_cancel->load(std::memory_order_relaxed))
        throw Cancelled{};
    double* at = newSlot() + Pad - 1;
    solveState(filled, extraOpen, upper, play, at);
    m_index[key] = static_cast<std::int32_t>(m_slots.size() - 1);
    ++m_stateCount;
    return at;
}

std::size_t ChanceEngine::slotSize() const
{
    // Slots of whole cache lines, each vector's needed points from 1 on one.
    return (static_cast<std::size_t>(Pad + m_cap + MaxTile) + Line - 1) / Line * Line;
}

double* ChanceEngine::newSlot()
{
    const std::size_t size = slotSize();
    if (m_blockFree == 0) {
        m_blocks.push_back(std::make_unique_for_overwrite<double[]>(size * BlockSlots + Line));
        m_blockFree = BlockSlots;
    }
    double* first = m_blocks.back().get();
    first += (Line - reinterpret_cast<std::uintptr_t>(first) / sizeof(double) % Line) % Line;
    double* slot = first + size * (BlockSlots - m_blockFree);
    --m_blockFree;
    std::fill_n(slot, Pad, 1.0);
    std::fill_n(slot + Pad, m_cap + MaxTile, 0.0);
    m_slots.push_back(slot);
    return slot;
}

void ChanceEngine::setUpOptions(int filled, bool extraOpen, int upper, Play play, const double* self)
{
    struct After {
        const double* at;
        int points;
    };
    std::array<std::array<After, DiceCount + 1>, 6> upperAfter{};
    std::array<const double*, BoxCount> lowerAfter{};
    const double* kwintopFive = nullptr;
    const double* kwintopOther = nullptr;
    const double* extraOther = nullptr;
    for (int box = 0; box < ScoredBoxCount; ++box) {
        if (filled & (1 << box))
            continue;
        const int after = filled | (1 << box);
        if (box <= Sixes) {
            const int face = box + 1;
            for (int n = 0; n <= DiceCount; ++n) {
                const int points = face * n;
                const int total = std::min(upper + points, UpperCap);
                const int bonus = upper < UpperCap && upper + points >= UpperCap ? PartOneBonus : 0;
                upperAfter[box][n] = {vectorOf(after, extraOpen, StrategyTable::standIn(after, total), play),
                                      points + bonus};
            }
        } else if (box == KwintopBox) {
            // Fifty opens the extra box; a zero leaves it shut for good.
            kwintopFive = vectorOf(after, true, StrategyTable::standIn(after, upper), play);
            kwintopOther = vectorOf(after, false, StrategyTable::standIn(after, upper), play);
        } else {
            lowerAfter[box] = vectorOf(after, extraOpen, StrategyTable::standIn(after, upper), play);
        }
    }
    if (extraOpen)
        extraOther = vectorOf(filled, false, upper, play); // anything but five alike closes it

    for (int d = 0; d < DiceSets::RollCount; ++d) {
        const FaceCounts& counts = m_dice.counts(d);
        const bool five = m_lattice->five[d];
        const auto& points = m_lattice->points;
        auto& options = m_options[d];
        int n = 0;
        for (int box = 0; box < ScoredBoxCount; ++box) {
            if (filled & (1 << box))
                continue;
            if (box <= Sixes)
                options[n++] = {upperAfter[box][counts[box]].at, upperAfter[box][counts[box]].points, box};
            else if (box == KwintopBox)
                options[n++] = {five ? kwintopFive : kwintopOther, points[box][d], box};
            else
                options[n++] = {lowerAfter[box], points[box][d], box};
        }
        if (extraOpen)
            options[n++] = {five ? self : extraOther, points[ExtraBox][d], ExtraBox};
        m_optionCount[d] = static_cast<std::uint8_t>(n);
        for (int i = 0; i < n; ++i)
            m_optionBase[d][i] = options[i].at - options[i].points;
    }
}

void ChanceEngine::lastRoll(Play play, int lo, int width)
{
    const int w = width;
    for (int d = 0; d < DiceSets::RollCount; ++d) {
        double* row = &m_rows[static_cast<std::size_t>(d) * w];
        const auto& options = m_options[d];
        const int count = m_optionCount[d];
        if (play == Play::Score) {
            const int box = m_plan->box(d);
            for (int i = 0; i < count; ++i) {
                if (options[i].box != box)
                    continue;
                const double* a = options[i].at + lo - options[i].points;
                std::copy_n(a, w, row);
            }
            continue;
        }
        const double* v[MaxOptions];
        for (int i = 0; i < MaxOptions; ++i)
            v[i] = i < count ? options[i].at + lo - options[i].points : m_over.get() + Pad;
        if (count <= 4)
            bestOfFour(row, v, w);
        else
            bestOfEight(row, v, w);
    }
}

void ChanceEngine::averageRolls(int width)
{
    averageSets(m_rows.data(), m_dice, width);
}

void ChanceEngine::bestHolds(int width)
{
    // Smallest sets first, so that a set's parents already hold the best of
    // their own subsets.
    const int w = width;
    for (int m = DiceSets::Empty - 1; m >= 0; --m) {
        const auto parents = m_dice.parents(m);
        const double* v[DiceCount];
        for (std::size_t i = 0; i < DiceCount; ++i)
            v[i] = i < parents.size() ? &m_rows[static_cast<std::size_t>(parents[i]) * w] : m_over.get() + Pad;
        if (parents.size() <= 3)
            raiseToBestOfThree(&m_rows[static_cast<std::size_t>(m) * w], v, w);
        else
            raiseToBestOfFive(&m_rows[static_cast<std::size_t>(m) * w], v, w);
    }
}

void ChanceEngine::plannedHolds(int rollsLeft, int width)
{
    const int w = width;
    for (int d = 0; d < DiceSets::RollCount; ++d) {
        const int held = m_plan->hold(rollsLeft, d);
        if (held != d)
            std::copy_n(&m_rows[static_cast<std::size_t>(held) * w], w, &m_rows[static_cast<std::size_t>(d) * w]);
    }
}

void ChanceEngine::plannedTurn(double* at, int last, bool extraOpen)
{
    // Best play for the score holds and fills the same way whatever is still
    // needed, so its turn is a spread of outcomes, each a state after and the
    // points that lead there, with a chance that needs no vector. First the
    // chance of each roll the turn ends on: the first roll's, then, with r
    // rolls still to come, each roll's mass goes to the set it holds, and the
    // held sets roll their other dice one at a time.
    std::array<double, DiceSets::Count> mass{};
    for (int d = 0; d < DiceSets::RollCount; ++d)
        mass[d] = m_dice.probability(d);
    for (int r = m_rolls - 1; r >= 1; --r) {
        for (int d = 0; d < DiceSets::RollCount; ++d) {
            const int held = m_plan->hold(r, d);
            if (held != d) {
                mass[held] += mass[d];
                mass[d] = 0;
            }
        }
        // Smaller sets first: each spreads over its sets with one more die.
        for (int m = DiceSets::Empty; m >= DiceSets::RollCount; --m) {
            if (mass[m] == 0)
                continue;
            const double sixth = mass[m] / 6.0;
            for (int f = 1; f <= 6; ++f)
                mass[m_dice.child(m, f)] += sixth;
            mass[m] = 0;
        }
    }

    // Then the outcomes: the box each roll fills, rolls that lead to the
    // same state with the same points taken together.
    struct Outcome {
        const double* at;
        int points;
        double chance;
    };
    std::array<Outcome, DiceSets::RollCount> outcomes;
    int count = 0;
    for (int d = 0; d < DiceSets::RollCount; ++d) {
        if (mass[d] == 0)
            continue;
        const int box = m_plan->box(d);
        for (int i = 0; i < m_optionCount[d]; ++i) {
            const Option& o = m_options[d][i];
            if (o.box != box)
                continue;
            int k = 0;
            while (k < count && (outcomes[k].at != o.at || outcomes[k].points != o.points))
                ++k;
            if (k == count)
                outcomes[count++] = {o.at, o.points, 0.0};
            outcomes[k].chance += mass[d];
        }
    }

    // The extra box's five alike reads this state 100 points further down:
    // steps of that size find it worked out already.
    const int step = extraOpen ? ExtraBoxPoints : std::max(last, 1);
    for (int lo = 1; lo <= last; lo += step) {
        const int w = std::min(step, last - lo + 1);
        double* out = at + lo;
        std::fill_n(out, w, 0.0);
        for (int k = 0; k < count; ++k)
            addTimes(out, outcomes[k].at + lo - outcomes[k].points, outcomes[k].chance, w);
    }
}

void ChanceEngine::solveState(int filled, bool extraOpen, int upper, Play play, double* at)
{
    static const Reach reach = [] {
        Reach r;
        const DiceSets dice;
        for (int box = 0; box < ScoredBoxCount; ++box)
            r.box[box] = mostPoints(dice, box);
        return r;
    }();
    // A state is reached with at least its Part I gain since the first
    // position scored, so it is asked for no more than the budget less that
    // gain; below 1 the chance is 1, and beyond what its boxes can still
    // score, 0.
    const int last = std::min(reach.most(filled, extraOpen, upper, m_cap), m_budget - banked(upper, extraOpen));
    if (play == Play::Score) {
        m_plan->plan(filled, extraOpen, upper);
        setUpOptions(filled, extraOpen, upper, play, at);
        plannedTurn(at, last, extraOpen);
        return;
    }
    setUpOptions(filled, extraOpen, upper, play, at);

    // The extra box's five alike reads this state 100 points further down:
    // steps of that size find it worked out already.
    const int step = extraOpen ? ExtraBoxPoints : std::max(last, 1);
    for (int lo = 1; lo <= last; lo += step) {
        const int w = std::min(step, last - lo + 1);
        const int tile = m_vectorWidth == 8 ? 16 : 8;
        for (int t = 0; t < w; t += tile) {
            const int store = std::min(tile, w - t);
#ifdef KWINTOP_WIDEST_VECTORS
            if (m_vectorWidth == 8) {
                chanceTileWidest(m_tileRows, *m_lattice, m_optionBase.data(), m_optionCount.data(), lo + t,
                                 m_rolls, at + lo + t, store);
                continue;
            }
            if (m_vectorWidth == 4) {
                chanceTileWide(m_tileRows, *m_lattice, m_optionBase.data(), m_optionCount.data(), lo + t,
                               m_rolls, at + lo + t, store);
                continue;
            }
#endif
            chanceTile(m_tileRows, *m_lattice, m_optionBase.data(), m_optionCount.data(), lo + t, m_rolls,
                       at + lo + t, store);
        }
    }
}

std::optional<ChanceAnswer> ChanceEngine::beforeTurn(int filled, int upperTotal, bool extraOpen, int need)
{
    return answer(filled, upperTotal, extraOpen, need, nullptr);
}

std::optional<ChanceAnswer> ChanceEngine::inTurn(const TurnPosition& position, int need)
{
    return answer(position.filled, position.upperTotal, position.extraOpen, need, &position);
}

std::optional<ChanceAnswer> ChanceEngine::answer(int filled, int upperTotal, bool extraOpen, int need,
                                                 const TurnPosition* position)
{
    try {
        return work(filled, upperTotal, extraOpen, need, position);
    } catch (const Cancelled&) {
        return std::nullopt; // every state kept was worked out whole
    }
}

std::optional<ChanceAnswer> ChanceEngine::work(int filled, int upperTotal, bool extraOpen, int need,
                                               const TurnPosition* position)
{
    if (!answers(filled, extraOpen) || need > MaxNeed || upperTotal < 0)
        return std::nullopt;
    const int row = position ? m_dice.rowOfDice(position->dice) : 0;
    if (row < 0 || row >= DiceSets::RollCount)
        return std::nullopt;
    need = std::max(need, 0);
    reserve(need);
    const int upper = StrategyTable::standIn(filled, std::min(upperTotal, UpperCap));
    keepRoot(filled, need, banked(upper, extraOpen));

    ChanceAnswer a;
    const double* self = vectorOf(filled, extraOpen, upper, Play::Chance);
    const double* scoreSelf = m_table ? vectorOf(filled, extraOpen, upper, Play::Score) : nullptr;
    a.scored = m_table != nullptr;
    if (!position) {
        a.best = self[need];
        a.bestScore = scoreSelf ? scoreSelf[need] : 0.0;
        return a;
    }

    const FaceCounts& dice = m_dice.counts(row);
    const int rollsLeft = std::clamp(position->rollsLeft, 0, m_rolls - 1);
    setUpOptions(filled, extraOpen, upper, Play::Chance, self);
    for (int i = 0; i < m_optionCount[row]; ++i) {
        const Option& o = m_options[row][i];
        ChanceMove m;
        m.kind = ChanceMove::Kind::Box;
        m.box = o.box;
        m.points = boxPoints(o.box, dice);
        m.chance = o.at[need - o.points];
        a.moves.push_back(m);
    }
    if (rollsLeft >= 1) {
        lastRoll(Play::Chance, need, 1);
        for (int r = 1; r < rollsLeft; ++r) {
            averageRolls(1);
            bestHolds(1);
        }
        averageRolls(1);
        // Every set of values the dice can keep, all five aside.
        for (int keep = DiceSets::RollCount; keep < DiceSets::Count; ++keep) {
            const FaceCounts& k = m_dice.counts(keep);
            bool within = true;
            for (int f = 0; f < 6; ++f)
                within = within && k[f] <= dice[f];
            if (!within)
                continue;
            ChanceMove m;
            m.kind = ChanceMove::Kind::Keep;
            m.keep = k;
            m.chance = m_rows[static_cast<std::size_t>(keep)];
            a.moves.push_back(m);
        }
    }
    // Equal chances keep their order, whatever the last bit of rounding.
    std::stable_sort(a.moves.begin(), a.moves.end(),
                     [](const ChanceMove& x, const ChanceMove& y) { return x.chance > y.chance + 1e-12; });
    a.best = a.moves.empty() ? 0.0 : a.moves.front().chance;

    if (!m_table)
        return a;
    const std::vector<Choice> choices = TurnAdvisor(*m_table).choices(*position);
    if (choices.empty())
        return a;
    const Choice& c = choices.front();
    m_plan->plan(filled, extraOpen, upper);
    setUpOptions(filled, extraOpen, upper, Play::Score, scoreSelf);
    ChanceMove& m = a.bestScoreMove;
    if (c.kind == Choice::Kind::Fill) {
        m.kind = ChanceMove::Kind::Box;
        m.box = c.box;
        m.points = boxPoints(c.box, dice);
        for (int i = 0; i < m_optionCount[row]; ++i)
            if (m_options[row][i].box == c.box)
                a.bestScore = m_options[row][i].at[need - m_options[row][i].points];
    } else {
        m.kind = ChanceMove::Kind::Keep;
        for (int i = 0; i < DiceCount; ++i)
            if (c.hold[i])
                ++m.keep[position->dice[i] - 1];
        lastRoll(Play::Score, need, 1);
        for (int r = 1; r < rollsLeft; ++r) {
            averageRolls(1);
            plannedHolds(r, 1);
        }
        averageRolls(1);
        a.bestScore = m_rows[static_cast<std::size_t>(m_dice.rowOf(m.keep))];
    }
    m.chance = a.bestScore;
    return a;
}

} // namespace kwintop
