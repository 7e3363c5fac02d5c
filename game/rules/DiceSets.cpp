/*
 * Lays out tables of all dice sets once, in the constructor, so that later lookups need no search.
 * The constructor first numbers the sets and maps each set's key to its row, then uses that map to
 * link sets that differ by one die, and last works out the chance of each full roll. The linking
 * needs the whole map, so it can't be merged into the numbering pass.
 */
#include "DiceSets.h"

#include <algorithm>

namespace kwintop {

namespace {

constexpr int KeySpace = 6 * 6 * 6 * 6 * 6 * 6; // each count 0..5 as a base-6 digit
constexpr std::uint16_t NoRow = 0xFFFF;

} // namespace

// Sixes are the leading digit: one die of 1 and one of 6 give 1 + 7776 = 7777.
int DiceSets::key(const FaceCounts& counts)
{
    int k = 0;
    for (int f = 5; f >= 0; --f)
        k = k * 6 + counts[f];
    return k;
}

DiceSets::DiceSets()
    : m_rowByKey(KeySpace, NoRow)
{
    // All count vectors with at most five dice, largest sets first.
    int row = 0;
    for (int size = 5; size >= 0; --size) {
        FaceCounts c{};
        // Every way to spread `size` dice over six faces.
        auto spread = [&](auto&& self, int face, int left) -> void {
            if (face == 5) {
                c[5] = static_cast<std::uint8_t>(left);
                m_counts[row] = c;
                m_size[row] = static_cast<std::uint8_t>(size);
                int s = 0;
                for (int f = 0; f < 6; ++f)
                    s += (f + 1) * c[f];
                m_sum[row] = static_cast<std::uint8_t>(s);
                m_rowByKey[key(c)] = static_cast<std::uint16_t>(row);
                ++row;
                return;
            }
            // Larger counts come first, so row 0 is five ones and row 251 five sixes.
            for (int n = left; n >= 0; --n) {
                c[face] = static_cast<std::uint8_t>(n);
                self(self, face + 1, left - n);
            }
        };
        spread(spread, 0, size);
    }

    for (int r = 0; r < Count; ++r) {
        FaceCounts c = m_counts[r];
        // A full roll has no children; its entries stay 0, which is also a real row.
        if (m_size[r] < 5) {
            for (int f = 0; f < 6; ++f) {
                ++c[f];
                m_child[r][f] = m_rowByKey[key(c)];
                --c[f];
            }
        }
        m_parentStart[r] = static_cast<std::uint16_t>(m_parents.size());
        for (int f = 0; f < 6; ++f) {
            if (c[f] == 0)
                continue;
            --c[f];
            m_parents.push_back(m_rowByKey[key(c)]);
            ++c[f];
        }
    }
    m_parentStart[Count] = static_cast<std::uint16_t>(m_parents.size());

    // Multinomial chance of each roll of five: 5! / (c1! ... c6!) / 6^5.
    const int factorial[] = {1, 1, 2, 6, 24, 120};
    for (int r = 0; r < RollCount; ++r) {
        int ways = factorial[5];
        for (int f = 0; f < 6; ++f)
            ways /= factorial[m_counts[r][f]];
        // A full house gives 120 / 3! / 2! = 10 ways, so 10 / 7776.
        m_probability[r] = ways / 7776.0;
    }
}

bool DiceSets::fiveAlike(int row) const
{
    const FaceCounts& c = m_counts[row];
    return std::find(c.begin(), c.end(), 5) != c.end();
}

int DiceSets::rowOf(const FaceCounts& counts) const
{
    int total = 0;
    for (auto n : counts)
        total += n;
    // Must come before key(): six ones would give key 6, the same as a single two.
    if (total > 5)
        return -1;
    const std::uint16_t r = m_rowByKey[key(counts)];
    return r == NoRow ? -1 : r;
}

int DiceSets::rowOfDice(std::span<const int> dice) const
{
    FaceCounts c{};
    for (int d : dice) {
        if (d < 1 || d > 6)
            return -1;
        ++c[d - 1];
    }
    return rowOf(c);
}

} // namespace kwintop
