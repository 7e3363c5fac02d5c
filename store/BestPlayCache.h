#pragma once

#include "BestPlay.h"
#include "StrategyLibrary.h"

#include <memory>
#include <string>
#include <string_view>

namespace kwintop {

class StrategyTable;

// Best play's figures kept between runs, one small text file per number of
// rolls in the user's cache folder, so that they are worked out once rather
// than at every start. A file is used only when it is whole and right: its
// version, its size and checksum, the games it was drawn from, and the
// expected score of the table it came from, which changes with any change
// to the rules the strategy follows. Anything else is worked out again and
// the file replaced.
class BestPlayCache {
public:
    static constexpr const char* Version = "kwintop best play 1";

    // Empty: nothing is read or kept.
    explicit BestPlayCache(std::string folder);
    // $XDG_CACHE_HOME/kwintop, or ~/.cache/kwintop; empty when neither is set.
    static std::string defaultFolder();

    std::unique_ptr<BestPlayFigures> load(const StrategyTable& table) const;
    bool save(const BestPlayFigures& figures) const;

    // For the strategy library: the kept figures when they are right,
    // otherwise worked out from the table by `work` (empty: with
    // bestPlayFigures, BestPlaySimulatedGames games) and kept.
    StrategyLibrary::FiguresMaker maker(StrategyLibrary::FiguresMaker work = {}) const;

    static std::string text(const BestPlayFigures& figures);
    static std::unique_ptr<BestPlayFigures> parse(std::string_view text, int rollsPerTurn, double expectedTotal);
    std::string path(int rollsPerTurn) const;

private:
    std::string m_folder;
};

} // namespace kwintop
