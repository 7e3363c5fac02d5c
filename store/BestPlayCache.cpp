/*
 * Keeps best play's figures between runs as lines of text closed by a checksum. text() writes the
 * lines in a fixed order and parse() reads them in that same order, so the two must change
 * together. load() hands a file's text to parse(), which answers with null at the first thing
 * wrong; save() makes the folder and writes what text() gives. maker() joins these for the
 * strategy library: kept figures first, else fresh ones, which are then saved.
 */
#include "BestPlayCache.h"

#include "Descriptor.h"
#include "HistoryRecord.h"
#include "NamedFile.h"
#include "StrategyTable.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace kwintop {

namespace {

// Bounds what load() gathers in memory, however long the file is.
constexpr std::size_t MaxBytes = 1 << 20;
// Checked before the vector is resized, so that a damaged count cannot ask for a huge allocation;
// possible() then applies the limit set by the game's totals.
constexpr std::size_t MaxTotals = 100000;

// 64-bit FNV-1a; the multiplication wraps, as unsigned arithmetic does. A change here makes
// parse() refuse the files already kept.
std::uint64_t fnv1a(std::string_view bytes)
{
    std::uint64_t h = 0xcbf29ce484222325u;
    for (unsigned char c : bytes) {
        h ^= c;
        h *= 0x100000001b3u;
    }
    return h;
}

// Numbers as text that reads back to the same double, whatever the locale.
std::string exact(double v)
{
    char buf[32];
    const auto [end, error] = std::to_chars(buf, buf + sizeof buf, v);
    return error == std::errc() ? std::string(buf, end) : std::string("nan");
}

std::string hex(std::uint64_t v)
{
    // 64 bits take at most 16 hex digits, so the conversion fits; 255 gives "ff", without leading
    // zeros.
    char buf[17];
    const auto [end, error] = std::to_chars(buf, buf + 16, v, 16);
    return std::string(buf, error == std::errc() ? end : buf);
}

// Reads "<word> <number>" lines one by one.
class Lines {
public:
    explicit Lines(std::string_view text)
        : m_rest(text)
    {
    }
    bool next(std::string_view& line)
    {
        const auto end = m_rest.find('\n');
        if (end == std::string_view::npos)
            return false; // every line ends with its line feed
        line = m_rest.substr(0, end);
        m_rest.remove_prefix(end + 1);
        return true;
    }
    // The number must fill the line after the word and one space: for "rolls", "rolls 3" gives 3
    // and "rolls 3x" fails. A line that fails is already used up, so the caller has to give up
    // rather than try another word.
    template<typename T>
    bool value(std::string_view word, T& out)
    {
        std::string_view line;
        if (!next(line) || line.substr(0, word.size()) != word || line.size() <= word.size()
            || line[word.size()] != ' ')
            return false;
        line.remove_prefix(word.size() + 1);
        const auto [end, error] = std::from_chars(line.data(), line.data() + line.size(), out);
        return error == std::errc() && end == line.data() + line.size();
    }
    std::string_view rest() const { return m_rest; }

private:
    std::string_view m_rest;
};

// Whether the figures are ones best play can have: each box's mean within
// what the box can hold, the means adding up to the expected score, and the
// spread of totals a set of shares that adds up to one. A file that says
// otherwise is damaged, however right its checksum.
bool possible(const BestPlayFigures& f)
{
    constexpr double Slack = 1e-6;
    auto within = [](double v, double low, double high) { return std::isfinite(v) && v >= low && v <= high; };
    double sum = 0;
    for (int box = 0; box < ScoredBoxCount; ++box)
        if (!within(f.boxMeans[box], 0, boxMost(box)))
            return false;
    if (!within(f.boxMeans[BestPlayFigures::BonusIndex], 0, PartOneBonus)
        || !within(f.boxMeans[BestPlayFigures::ExtraIndex], 0, MaxGameTotal)
        || !within(f.expectedTotal, 0, MaxGameTotal))
        return false;
    for (double mean : f.boxMeans)
        sum += mean;
    // Adding many doubles rounds, so the sums need not match exactly: at an expected score of 250
    // the means may be off by 0.00025. There is at most one share for each total from 0 to
    // MaxGameTotal.
    if (std::abs(sum - f.expectedTotal) > Slack * std::max(1.0, f.expectedTotal) || f.totalShare.size() > MaxGameTotal + 1)
        return false;
    double shares = 0;
    for (double share : f.totalShare) {
        if (!within(share, 0, 1))
            return false;
        shares += share;
    }
    return f.totalShare.empty() || std::abs(shares - 1) <= Slack;
}

bool makeFolder(const std::string& folder)
{
    // Each missing level, private to the user as a cache should be.
    for (std::size_t at = 1; at <= folder.size(); ++at) {
        // For "/a/b" this makes "/a", then "/a/b"; starting at 1 passes over the leading slash.
        if (at != folder.size() && folder[at] != '/')
            continue;
        const std::string part = folder.substr(0, at);
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
    }
    // A plain file at the name gives EEXIST too, so the last level is checked to be a folder.
    struct stat st {};
    return ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

} // namespace

BestPlayCache::BestPlayCache(std::string folder)
    : m_folder(std::move(folder))
{
}

std::string BestPlayCache::defaultFolder()
{
    const char* cache = std::getenv("XDG_CACHE_HOME");
    // A relative path counts as not set, since it would move with the directory the game is
    // started in.
    if (cache && cache[0] == '/')
        return std::string(cache) + "/kwintop";
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/')
        return std::string(home) + "/.cache/kwintop";
    return {};
}

std::string BestPlayCache::path(int rollsPerTurn) const
{
    return m_folder + "/best-play-" + std::to_string(rollsPerTurn) + ".txt";
}

std::string BestPlayCache::text(const BestPlayFigures& f)
{
    std::string s = std::string(Version) + '\n';
    s += "rolls " + std::to_string(f.rollsPerTurn) + '\n';
    // 0 stands for totals that were not simulated; parse() takes only a count equal to
    // BestPlaySimulatedGames.
    s += "games " + std::to_string(f.totalsSimulated ? f.simulatedGames : 0) + '\n';
    s += "expected " + exact(f.expectedTotal) + '\n';
    for (double mean : f.boxMeans)
        s += "box " + exact(mean) + '\n';
    s += "totals " + std::to_string(f.totalShare.size()) + '\n';
    for (double share : f.totalShare)
        s += "share " + exact(share) + '\n';
    // The sum is worked out before the line is appended, so it covers every byte above, line feeds
    // included, but not its own line.
    s += "checksum " + hex(fnv1a(s)) + '\n';
    return s;
}

std::unique_ptr<BestPlayFigures> BestPlayCache::parse(std::string_view text, int rollsPerTurn, double expectedTotal)
{
    auto f = std::make_unique<BestPlayFigures>();
    Lines lines(text);
    std::string_view version;
    long games = -1;
    std::size_t totals = 0;
    // The expected score is compared exactly, which works because exact() writes doubles that read
    // back unchanged. A "nan" equals nothing and is refused here.
    if (!lines.next(version) || version != Version || !lines.value("rolls", f->rollsPerTurn)
        || f->rollsPerTurn != rollsPerTurn || !lines.value("games", games) || games != BestPlaySimulatedGames
        || !lines.value("expected", f->expectedTotal) || f->expectedTotal != expectedTotal)
        return nullptr;
    for (double& mean : f->boxMeans)
        if (!lines.value("box", mean))
            return nullptr;
    if (!lines.value("totals", totals) || totals > MaxTotals)
        return nullptr;
    f->totalShare.resize(totals);
    for (double& share : f->totalShare)
        if (!lines.value("share", share))
            return nullptr;
    if (!possible(*f))
        return nullptr;
    // The length of the text before the checksum line, the part text() summed; it has to be taken
    // before that line is read.
    const std::size_t summed = text.size() - lines.rest().size();
    std::uint64_t checksum = 0;
    std::string_view last;
    if (!lines.next(last) || last.substr(0, 9) != "checksum " || !lines.rest().empty())
        return nullptr;
    const auto [end, error] = std::from_chars(last.data() + 9, last.data() + last.size(), checksum, 16);
    if (error != std::errc() || end != last.data() + last.size() || checksum != fnv1a(text.substr(0, summed)))
        return nullptr;
    f->totalsSimulated = true;
    f->simulatedGames = games;
    return f;
}

std::unique_ptr<BestPlayFigures> BestPlayCache::load(const StrategyTable& table) const
{
    if (m_folder.empty())
        return nullptr;
    const Descriptor fd(namedfile::openForReading(path(table.rollsPerTurn())));
    if (fd.get() < 0)
        return nullptr;
    std::string text;
    char buf[16384];
    for (;;) {
        const ssize_t n = namedfile::readAll(fd.get(), buf, sizeof buf);
        if (n <= 0 || text.size() + static_cast<std::size_t>(n) > MaxBytes)
            break;
        text.append(buf, static_cast<std::size_t>(n));
        // A piece that does not fill the buffer ends the loop without another read.
        if (static_cast<std::size_t>(n) < sizeof buf)
            break; // the end of the file
    }
    return parse(text, table.rollsPerTurn(), table.expected(0, 0, false));
}

bool BestPlayCache::save(const BestPlayFigures& figures) const
{
    return !m_folder.empty() && makeFolder(m_folder)
        && namedfile::replaceWhole(path(figures.rollsPerTurn), text(figures));
}

StrategyLibrary::FiguresMaker BestPlayCache::maker(StrategyLibrary::FiguresMaker work) const
{
    if (!work)
        work = [](const StrategyTable& table, const std::atomic<bool>& cancel) {
            return bestPlayFigures(table, BestPlaySimulatedGames, BestPlaySeed, &cancel);
        };
    // The cache is copied into the function, which may therefore outlive this object. A failed
    // save is ignored: the figures are still returned, and a later run can work them out again. A
    // null result from the work is passed on and not kept.
    return [cache = *this, work](const StrategyTable& table, const std::atomic<bool>& cancel) {
        if (auto kept = cache.load(table))
            return kept;
        auto made = work(table, cancel);
        if (made)
            cache.save(*made);
        return made;
    };
}

} // namespace kwintop
