/*
 * Each input replaces one history file in a temporary folder shared by the whole process. The
 * games read from it go through text and back, then one fixed game is appended. The file is
 * compared with the input bytes, and the game count with the one taken before the append.
 */
#include "GameHistory.h"
#include "Require.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

using namespace kwintop;

// Any bytes at all as "kwintop-history.csv": reading never fails, every
// game read is written as a line that reads back to the same game, and a
// game added keeps every byte that was there and reads as one game more.

namespace {

std::string folder;

// Runs at exit, when the string inside path() is already destroyed, so it builds the name from
// `folder`, which outlives it.
void removeFolder()
{
    std::remove((folder + "/kwintop-history.csv").c_str());
    ::rmdir(folder.c_str());
}

const std::string& path()
{
    static const std::string p = [] {
        // mkdtemp writes the chosen name over the X's, so this must be a writable array.
        char made[] = "/tmp/kwintop-fuzz-XXXXXX";
        require(::mkdtemp(made) != nullptr, "no folder to work in");
        folder = made;
        std::atexit(removeFolder);
        return folder + "/kwintop-history.csv";
    }();
    return p;
}

std::string contents(const std::string& file)
{
    std::string text;
    if (FILE* f = std::fopen(file.c_str(), "rb")) {
        char buf[4096];
        std::size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
            text.append(buf, n);
        std::fclose(f);
    }
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    {
        // "wb" empties the file, dropping the game appended for the previous input.
        FILE* f = std::fopen(path().c_str(), "wb");
        // Buffered bytes may fail to reach the file until fclose, so its result counts too.
        require(f && std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size() && std::fclose(f) == 0,
                "the input could not be put in place");
    }
    const GameHistory history(path());
    const std::vector<HistoryRecord> games = history.read();
    for (const HistoryRecord& game : games) {
        const std::string line = GameHistory::line(game);
        const auto again = GameHistory::parse(line);
        require(again.has_value(), "a game read does not read back from its own line");
        require(GameHistory::line(*again) == line, "a game's line changed on the way back");
    }

    HistoryRecord added;
    added.finished = "2026-12-17T11:28:21+01:00";
    added.board = "dice";
    added.rolls = "5";
    added.gameTime = "01:02";
    added.pointsLost = 1.25;
    require(history.append(added), "the game could not be added");
    const std::string after = contents(path());
    // A file shorter than the input also compares unequal, so truncation is caught.
    require(after.compare(0, bytes.size(), bytes) == 0, "a byte that was there changed");
    require(history.read().size() == games.size() + 1, "the added game does not read as one game more");
    return 0;
}
