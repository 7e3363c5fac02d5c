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
constexpr int UpperCap = StrategyTable::UpperCap;
// Needed points are worked out at least this far, so that the needs of one
// game's later positions are covered by the first.
constexpr int LeastCap = 200;
constexpr int CapStep = 50;
// A new game starts afresh beyond this many states kept.
constexpr std::size_t KeptStates = 20000;

int stateKey(int filled, bool extraOpen, int upper)
{
    return ((filled * 2) + (extraOpen ? 1 : 0)) * 64 + upper;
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
#else
#define KWINTOP_WIDE_VECTORS
#endif

KWINTOP_WIDE_VECTORS void takeBest(double* __restrict row, const double* __restrict a, int w)
{
    for (int k = 0; k < w; ++k) {
        const double r = row[k], v = a[k];
        row[k] = v > r ? v : r;
    }
}

KWINTOP_WIDE_VECTORS void meanOfSix(double* __restrict out, const double* c0, const double* c1, const double* c2,
                                    const double* c3, const double* c4, const double* c5, int w)
{
    constexpr double sixth = 1.0 / 6.0;
    for (int k = 0; k < w; ++k)
        out[k] = (c0[k] + c1[k] + c2[k] + c3[k] + c4[k] + c5[k]) * sixth;
}

KWINTOP_WIDE_VECTORS void addTimes(double* __restrict out, const double* __restrict row, double p, int w)
{
    for (int k = 0; k < w; ++k)
        out[k] += p * row[k];
}

} // namespace

ChanceEngine::ChanceEngine(int rollsPerTurn, const StrategyTable* table)
    : m_rolls(std::clamp(rollsPerTurn, 1, TurnPlan::MaxRolls))
    , m_table(table)
{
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
    return (m_slots.size() + 1) * static_cast<std::size_t>(Pad + m_cap) * sizeof(double)
        + m_index.size() * sizeof(std::int32_t) + m_rows.size() * sizeof(double);
}

void ChanceEngine::forget()
{
    m_slots.clear();
    std::fill(m_index.begin(), m_index.end(), -1);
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
    m_over = std::make_unique<double[]>(static_cast<std::size_t>(Pad + m_cap));
    std::fill_n(m_over.get(), Pad, 1.0);
    std::fill_n(m_over.get() + Pad, m_cap, 0.0);
    m_rows.assign(static_cast<std::size_t>(DiceSets::Count) * static_cast<std::size_t>(m_cap), 0.0);
    if (m_index.empty())
        m_index.assign(static_cast<std::size_t>(StrategyTable::FilledCount) * 2 * 64 * 2, -1);
}

void ChanceEngine::keepRoot(int filled)
{
    // Play only fills boxes: a position whose filled boxes include the
    // first one's is a later position of the same game, and the states it
    // can reach are among those kept.
    if (m_root >= 0 && ((filled & m_root) != m_root || m_stateCount > KeptStates))
        forget();
    if (m_root < 0)
        m_root = filled;
}

// The most still to be scored from a state, or the cap when the Kwintop box
// or the extra box can still score again and again.
namespace {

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
    const std::size_t key = static_cast<std::size_t>(stateKey(filled, extraOpen, upper)) * 2
        + (play == Play::Score ? 1 : 0);
    if (m_index[key] >= 0)
        return m_slots[static_cast<std::size_t>(m_index[key])].get() + Pad - 1;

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

    auto buffer = std::make_unique<double[]>(static_cast<std::size_t>(Pad + m_cap));
    std::fill_n(buffer.get(), Pad, 1.0);
    std::fill_n(buffer.get() + Pad, m_cap, 0.0);
    double* at = buffer.get() + Pad - 1;
    solveState(filled, extraOpen, upper, play, at);
    m_index[key] = static_cast<std::int32_t>(m_slots.size());
    m_slots.push_back(std::move(buffer));
    ++m_stateCount;
    return at;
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
        const bool five = m_dice.fiveAlike(d);
        auto& options = m_options[d];
        int n = 0;
        for (int box = 0; box < ScoredBoxCount; ++box) {
            if (filled & (1 << box))
                continue;
            if (box <= Sixes)
                options[n++] = {upperAfter[box][counts[box]].at, upperAfter[box][counts[box]].points, box};
            else if (box == KwintopBox)
                options[n++] = {five ? kwintopFive : kwintopOther, boxPoints(box, counts), box};
            else
                options[n++] = {lowerAfter[box], boxPoints(box, counts), box};
        }
        if (extraOpen)
            options[n++] = {five ? self : extraOther, boxPoints(ExtraBox, counts), ExtraBox};
        m_optionCount[d] = static_cast<std::uint8_t>(n);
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
        std::fill_n(row, w, 0.0);
        for (int i = 0; i < count; ++i)
            takeBest(row, options[i].at + lo - options[i].points, w);
    }
}

void ChanceEngine::averageRolls(int width)
{
    const int w = width;
    for (int m = DiceSets::RollCount; m < DiceSets::Count; ++m) {
        const double* c[6];
        for (int f = 0; f < 6; ++f)
            c[f] = &m_rows[static_cast<std::size_t>(m_dice.child(m, f + 1)) * w];
        meanOfSix(&m_rows[static_cast<std::size_t>(m) * w], c[0], c[1], c[2], c[3], c[4], c[5], w);
    }
}

void ChanceEngine::bestHolds(int width)
{
    // Smallest sets first, so that a set's parents already hold the best of
    // their own subsets.
    const int w = width;
    for (int m = DiceSets::Empty - 1; m >= 0; --m) {
        double* row = &m_rows[static_cast<std::size_t>(m) * w];
        for (std::uint16_t p : m_dice.parents(m))
            takeBest(row, &m_rows[static_cast<std::size_t>(p) * w], w);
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

void ChanceEngine::solveState(int filled, bool extraOpen, int upper, Play play, double* at)
{
    static const Reach reach = [] {
        Reach r;
        const DiceSets dice;
        for (int box = 0; box < ScoredBoxCount; ++box)
            r.box[box] = mostPoints(dice, box);
        return r;
    }();
    const int last = reach.most(filled, extraOpen, upper, m_cap);
    if (play == Play::Score)
        m_plan->plan(filled, extraOpen, upper);
    setUpOptions(filled, extraOpen, upper, play, at);

    // The extra box's five alike reads this state 100 points further down:
    // steps of that size find it worked out already.
    const int step = extraOpen ? ExtraBoxPoints : std::max(last, 1);
    for (int lo = 1; lo <= last; lo += step) {
        const int w = std::min(step, last - lo + 1);
        lastRoll(play, lo, w);
        // The first roll of a turn is automatic, so the turn has one roll
        // less to choose holds for.
        for (int r = 1; r < m_rolls; ++r) {
            averageRolls(w);
            if (play == Play::Chance)
                bestHolds(w);
            else
                plannedHolds(r, w);
        }
        double* out = at + lo;
        std::fill_n(out, w, 0.0);
        for (int d = 0; d < DiceSets::RollCount; ++d) {
            addTimes(out, &m_rows[static_cast<std::size_t>(d) * w], m_dice.probability(d), w);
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
    if (!answers(filled, extraOpen) || need > MaxNeed || upperTotal < 0)
        return std::nullopt;
    const int row = position ? m_dice.rowOfDice(position->dice) : 0;
    if (row < 0 || row >= DiceSets::RollCount)
        return std::nullopt;
    need = std::max(need, 0);
    reserve(need);
    keepRoot(filled);
    const int upper = StrategyTable::standIn(filled, std::min(upperTotal, UpperCap));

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
