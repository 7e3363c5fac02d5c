#include "GameHistory.h"

#include "BoxPoints.h"
#include "Descriptor.h"
#include "FileLock.h"
#include "NamedFile.h"

#include <array>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstring>
#include <vector>

#include <pthread.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kwintop {

namespace {

constexpr std::size_t FieldCount = 22;
// A real line is about a hundred bytes; one far longer is damaged, and is
// not gathered up however long it runs.
constexpr std::size_t MaxLineBytes = 1024;
constexpr int MaxTotal = MaxGameTotal;

// The line's fields, or false when it does not have exactly FieldCount.
bool split(std::string_view line, std::array<std::string_view, FieldCount>& fields)
{
    for (std::size_t i = 0;; ++i) {
        if (i == fields.size())
            return false;
        const auto comma = line.find(',');
        fields[i] = line.substr(0, comma);
        if (comma == std::string_view::npos)
            return i + 1 == fields.size();
        line.remove_prefix(comma + 1);
    }
}

bool whole(std::string_view text, int low, int high, int& out)
{
    if (text.empty() || text.size() > 6 || (text.size() > 1 && text[0] == '0'))
        return false;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
    return error == std::errc() && end == text.data() + text.size() && out >= low && out <= high;
}

bool digits(std::string_view text, std::size_t at, std::size_t count)
{
    for (std::size_t i = at; i < at + count; ++i)
        if (text[i] < '0' || text[i] > '9')
            return false;
    return true;
}

// "2026-12-17T10:28:21+01:00"
bool finishedForm(std::string_view t)
{
    return t.size() == 25 && digits(t, 0, 4) && t[4] == '-' && digits(t, 5, 2) && t[7] == '-' && digits(t, 8, 2)
        && t[10] == 'T' && digits(t, 11, 2) && t[13] == ':' && digits(t, 14, 2) && t[16] == ':' && digits(t, 17, 2)
        && (t[19] == '+' || t[19] == '-') && digits(t, 20, 2) && t[22] == ':' && digits(t, 23, 2);
}

// The clock's text: "07:42", or ":07:42" past ten hours.
bool clockForm(std::string_view t)
{
    if (t.size() != 5 && t.size() != 6)
        return false;
    const std::size_t at = t.size() - 5;
    return (at == 0 || t[0] == ':') && digits(t, at, 2) && t[at + 2] == ':' && digits(t, at + 3, 2);
}

// The points a box can hold: whatever some roll of five dice scores there,
// and 0, which a box left empty shows too.
class BoxValues {
public:
    BoxValues()
    {
        for (auto& can : m_can)
            can.assign(1, true);
        for (int roll = 0; roll < 6 * 6 * 6 * 6 * 6; ++roll) {
            FaceCounts counts{};
            for (int die = 0, rest = roll; die < DiceCount; ++die, rest /= 6)
                ++counts[rest % 6];
            for (int box = 0; box < ScoredBoxCount; ++box) {
                auto& can = m_can[box];
                const auto points = static_cast<std::size_t>(boxPoints(box, counts));
                if (points >= can.size())
                    can.resize(points + 1, false);
                can[points] = true;
            }
        }
    }
    int most(int box) const { return static_cast<int>(m_can[box].size()) - 1; }
    bool can(int box, int points) const { return points >= 0 && points <= most(box) && m_can[box][points]; }

private:
    std::array<std::vector<bool>, ScoredBoxCount> m_can;
};

const BoxValues& boxValues()
{
    static const BoxValues values;
    return values;
}

// Adds `bytes` at the end of the file, which is `size` bytes long and held
// under our lock: all of them, or none. A write cut off part-way (a full
// disk, the file-size limit, an error of the device) is taken back by
// cutting the file to its old length. No signal may end the program between
// the first byte and that cut; one that comes meanwhile waits until after
// it. A write past the size limit is not even tried: it would raise
// SIGXFSZ, which ends a program that has not set it aside.
bool appendWhole(int fd, off_t size, std::string_view bytes)
{
    rlimit limit{};
    if (::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY
        && static_cast<rlim_t>(size) + bytes.size() > limit.rlim_cur)
        return false;

    sigset_t all;
    sigset_t before;
    sigfillset(&all);
    const bool blocked = ::pthread_sigmask(SIG_BLOCK, &all, &before) == 0;
    bool ok = namedfile::writeAll(fd, bytes);
    // What the device has not taken yet may still fail; it is asked now,
    // while the file can still be cut back.
    ok = ok && ::fdatasync(fd) == 0;
    if (!ok) {
        while (::ftruncate(fd, size) != 0 && errno == EINTR) {
        }
    }
    if (blocked)
        ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
    return ok;
}

} // namespace

GameHistory::GameHistory(std::string path, std::chrono::milliseconds lockPatience)
    : m_path(std::move(path))
    , m_lockPatience(lockPatience)
{
}

std::string GameHistory::line(const HistoryRecord& r)
{
    std::string s = r.finished + ',' + r.board + ',' + r.rolls + ',' + std::to_string(r.total);
    for (int box = Ones; box <= Sixes; ++box)
        s += ',' + std::to_string(r.boxes[box]);
    s += ',' + std::to_string(r.bonus);
    for (int box = ThreeOfAKind; box <= ChanceBox; ++box)
        s += ',' + std::to_string(r.boxes[box]);
    s += ',' + std::to_string(r.extra) + ',' + r.gameTime + ',' + (r.hinted ? '1' : '0') + ',';
    if (r.pointsLost) {
        // to_chars, unlike printf, writes a point whatever the locale.
        char buf[32];
        const auto [end, error] = std::to_chars(buf, buf + sizeof buf, *r.pointsLost, std::chars_format::fixed, 2);
        if (error == std::errc())
            s.append(buf, end);
    }
    return s;
}

std::optional<HistoryRecord> GameHistory::parse(std::string_view text)
{
    if (!text.empty() && text.back() == '\r')
        text.remove_suffix(1);
    std::array<std::string_view, FieldCount> f;
    if (!split(text, f))
        return std::nullopt;

    HistoryRecord r;
    if (!finishedForm(f[0]) || (f[1] != "numbers" && f[1] != "dice")
        || !rollModeOfHistory(f[2]) || !clockForm(f[19]) || (f[20] != "0" && f[20] != "1"))
        return std::nullopt;
    const bool unlimited = rollModeOfHistory(f[2]) == RollMode::Unlimited;
    r.finished = f[0];
    r.board = f[1];
    r.rolls = f[2];
    r.gameTime = f[19];
    r.hinted = f[20] == "1";

    if (!whole(f[3], 0, MaxTotal, r.total) || !whole(f[10], 0, PartOneBonus, r.bonus)
        || (r.bonus != 0 && r.bonus != PartOneBonus) || !whole(f[18], 0, MaxTotal, r.extra)
        || r.extra % ExtraBoxPoints != 0)
        return std::nullopt;
    const BoxValues& values = boxValues();
    int sum = r.bonus + r.extra;
    for (int box = Ones; box < ScoredBoxCount; ++box) {
        // The bonus sits between Sixes and the lower boxes.
        const std::string_view field = f[box <= Sixes ? 4 + box : 5 + box];
        if (!whole(field, 0, values.most(box), r.boxes[box]) || !values.can(box, r.boxes[box]))
            return std::nullopt;
        sum += r.boxes[box];
    }
    // The game's totals stop at 32767.
    if (r.total != std::min(sum, MaxTotal))
        return std::nullopt;

    if (!f[21].empty()) {
        if (unlimited)
            return std::nullopt;
        double lost = 0;
        const auto [end, error] = std::from_chars(f[21].data(), f[21].data() + f[21].size(), lost,
                                                  std::chars_format::fixed);
        if (error != std::errc() || end != f[21].data() + f[21].size() || !std::isfinite(lost) || lost < 0)
            return std::nullopt;
        r.pointsLost = lost;
    }
    return r;
}

bool GameHistory::append(const HistoryRecord& record) const
{
    Descriptor fd(namedfile::openForAppending(m_path));
    if (fd.get() < 0 || namedfile::lockWithin(fd.get(), LOCK_EX, m_lockPatience) != namedfile::Locking::Held)
        return false;

    std::string bytes;
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0)
        return false;
    if (st.st_size == 0) {
        bytes = std::string(Header) + '\n';
    } else {
        // A line cut short by someone else (another program, a crash) is left
        // as it is, but ours must not run on from it.
        char last = '\n';
        if (namedfile::readAll(fd.get(), &last, 1, st.st_size - 1) != 1)
            return false;
        if (last != '\n')
            bytes += '\n';
    }
    bytes += line(record) + '\n';
    return appendWhole(fd.get(), st.st_size, bytes) && fd.close();
}

std::vector<HistoryRecord> GameHistory::read() const
{
    std::vector<HistoryRecord> records;
    forEachGame([&records](const HistoryRecord& r) { records.push_back(r); });
    return records;
}

GameHistory::Reading GameHistory::forEachGame(const std::function<void(const HistoryRecord&)>& each,
                                              const std::atomic<bool>* stop) const
{
    Reading reading;
    Descriptor fd(namedfile::openForReading(m_path));
    if (fd.get() < 0)
        return reading;
    // A game being added in another program is waited for (a lock kept for
    // long is not); the file is then read up to where it ended at that
    // moment, without the lock, so that a long read never holds up a game
    // that ends meanwhile. Lines are only ever added after that point.
    const bool locked = namedfile::lockWithin(fd.get(), LOCK_SH, m_lockPatience) == namedfile::Locking::Held;
    struct stat st {};
    const bool sized = ::fstat(fd.get(), &st) == 0;
    if (locked)
        ::flock(fd.get(), LOCK_UN);
    if (!sized)
        return reading;
    off_t left = st.st_size;

    std::string line;         // the line read so far, when it spans two pieces
    bool overlong = false;    // the line so far is longer than any game's
    bool first = true;
    auto take = [&](std::string_view text) {
        if (first && text.substr(0, 3) == "\xEF\xBB\xBF") // a byte-order mark a spreadsheet may add
            text.remove_prefix(3);
        first = false;
        if (text.empty() || text == Header)
            return;
        if (auto record = parse(text)) {
            ++reading.games;
            each(*record);
        } else {
            ++reading.damaged;
        }
    };

    std::vector<char> buf(1 << 16);
    while (left > 0) {
        if (stop && stop->load(std::memory_order_relaxed)) {
            reading.stopped = true;
            return reading;
        }
        const ssize_t n = namedfile::readAll(fd.get(), buf.data(), static_cast<std::size_t>(std::min<off_t>(left, buf.size())));
        if (n <= 0)
            break;
        left -= n;
        // A line ends at a line feed, a carriage return, or both.
        std::string_view rest(buf.data(), static_cast<std::size_t>(n));
        while (!rest.empty()) {
            const auto end = rest.find_first_of("\r\n");
            const std::string_view piece = rest.substr(0, end);
            if (end != std::string_view::npos && line.empty() && !overlong && piece.size() <= MaxLineBytes) {
                // The usual case: a whole line within the piece read.
                take(piece);
                rest.remove_prefix(end + 1);
                if (stop && stop->load(std::memory_order_relaxed)) {
                    reading.stopped = true;
                    return reading;
                }
                continue;
            }
            if (!overlong && line.size() + piece.size() > MaxLineBytes) {
                overlong = true;
                line.clear();
            }
            if (!overlong)
                line.append(piece);
            if (end == std::string_view::npos)
                break;
            rest.remove_prefix(end + 1);
            if (overlong)
                ++reading.damaged;
            else
                take(line);
            line.clear();
            overlong = false;
            if (stop && stop->load(std::memory_order_relaxed)) {
                reading.stopped = true;
                return reading;
            }
        }
    }
    // The last line may lack its line end.
    if (overlong)
        ++reading.damaged;
    else if (!line.empty())
        take(line);
    return reading;
}

} // namespace kwintop
