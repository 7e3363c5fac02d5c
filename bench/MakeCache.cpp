// Works out best play's figures for 3 and 5 rolls and keeps them in the
// cache folder, as a game's background does over its first run, but at the
// ordinary priority: bench/exit.sh starts games with the cache in place.
#include "BestPlayCache.h"
#include "StrategyTable.h"

#include <atomic>
#include <cstdio>

int main()
{
    using namespace kwintop;
    const std::string folder = BestPlayCache::defaultFolder();
    if (folder.empty()) {
        std::fprintf(stderr, "kwintop_bench_cache: neither XDG_CACHE_HOME nor HOME is set\n");
        return 2;
    }
    const auto maker = BestPlayCache(folder).maker();
    const std::atomic<bool> cancel{false};
    for (int rolls : {3, 5}) {
        const auto table = StrategyTable::solve(rolls);
        if (!table || !maker(*table, cancel)) {
            std::fprintf(stderr, "kwintop_bench_cache: no figures for %d rolls\n", rolls);
            return 1;
        }
    }
    return 0;
}
