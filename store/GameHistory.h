#pragma once

#include "HistoryRecord.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kwintop {

// Every finished game, one line each, in "kwintop-history.csv" in the
// game's folder: UTF-8, comma separated, a header line first.
//
// The file is only ever added to, never rewritten: each game is one write
// at its end (O_APPEND, under an advisory lock), so two games that end at
// once in two programs each get their whole line, one after the other.
// What may stand at the name follows the game's other files (NamedFile).
// A damaged line is skipped when reading and stays in the file as it is.
// Nothing limits the file's length: it is read as a stream.
class GameHistory {
public:
    static constexpr const char* FileName = "kwintop-history.csv";
    static constexpr const char* Header =
        "finished,board,rolls,total,ones,twos,threes,fours,fives,sixes,bonus,three_of_a_kind,four_of_a_kind,"
        "full_house,small_straight,large_straight,kwintop,chance,extra,game_time,hinted,points_lost";

    // Another program holds the lock only for one write; one that keeps it
    // longer is not waited for past this.
    static constexpr std::chrono::milliseconds LockPatience{1000};

    // A bare name is looked for in the current directory at each call.
    explicit GameHistory(std::string path = FileName, std::chrono::milliseconds lockPatience = LockPatience);

    // Adds the game's line, and the header first when the file is new.
    // False when the line could not be written whole.
    bool append(const HistoryRecord& record) const;
    // The games the file holds, oldest first; empty when there is no file.
    std::vector<HistoryRecord> read() const;

    // What one reading found.
    struct Reading {
        long long games = 0;   // handed on
        long long damaged = 0; // lines skipped (the header line is not one)
        bool stopped = false;  // `stop` turned true before the end
    };
    // Hands each game the file holds to `each`, oldest first, reading a
    // piece of the file at a time, so that a history of any length takes
    // no more memory than a line. Looks at `stop` after every line. Lines
    // may end in a line feed, a carriage return or both.
    Reading forEachGame(const std::function<void(const HistoryRecord&)>& each,
                        const std::atomic<bool>* stop = nullptr) const;

    // One record as its line, without the line feed, and back.
    static std::string line(const HistoryRecord& record);
    static std::optional<HistoryRecord> parse(std::string_view line);

    const std::string& path() const { return m_path; }

private:
    std::string m_path;
    std::chrono::milliseconds m_lockPatience;
};

} // namespace kwintop
