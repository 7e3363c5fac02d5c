#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace kwintop {

// How many dice show each face, index 0 for ones up to 5 for sixes.
using FaceCounts = std::array<std::uint8_t, 6>;

// Every way to hold from none to all five dice, as face counts: 462 sets,
// of which 252 are whole rolls of five. Only the counts matter to a box, so
// the strategy works on these sets rather than on the 7776 ordered rolls.
//
// Rows are ordered by size, largest first: the 252 rolls of five are rows
// 0 to 251, then the sets of four, three, two, one, and the empty set last.
// A set's children (one more die) therefore come before it, and its parents
// (one die less) after it.
class DiceSets {
public:
    static constexpr int Count = 462;
    static constexpr int RollCount = 252;
    static constexpr int Empty = Count - 1;

    DiceSets();

    const FaceCounts& counts(int row) const { return m_counts[row]; }
    int size(int row) const { return m_size[row]; }
    int sum(int row) const { return m_sum[row]; }
    bool fiveAlike(int row) const;

    // The set with one more die showing face (1..6); only for sets under five.
    int child(int row, int face) const { return m_child[row][face - 1]; }
    // The sets with one die less, one for each face the set holds.
    std::span<const std::uint16_t> parents(int row) const
    {
        return {m_parents.data() + m_parentStart[row], m_parents.data() + m_parentStart[row + 1]};
    }

    // The chance of rolling exactly this set with all five dice; rows 0..251.
    double probability(int row) const { return m_probability[row]; }

    // The row of these counts, or -1 for more than five dice.
    int rowOf(const FaceCounts& counts) const;
    // The row of five (or fewer) die values 1..6.
    int rowOfDice(std::span<const int> dice) const;

private:
    static int key(const FaceCounts& counts);

    std::array<FaceCounts, Count> m_counts{};
    std::array<std::uint8_t, Count> m_size{};
    std::array<std::uint8_t, Count> m_sum{};
    std::array<std::array<std::uint16_t, 6>, Count> m_child{};
    std::array<std::uint16_t, Count + 1> m_parentStart{};
    std::vector<std::uint16_t> m_parents;
    std::array<double, RollCount> m_probability{};
    std::vector<std::uint16_t> m_rowByKey; // base-6 key of the counts -> row
};

} // namespace kwintop
