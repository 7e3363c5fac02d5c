#include "HighScoreFile.h"

#include "Descriptor.h"
#include "FileLock.h"
#include "NamedFile.h"
#include "TextFile.h"

#include <QFile>
#include <QStringDecoder>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>
#include <utility>
#include <vector>

namespace kwintop {

namespace {

constexpr const char* ListFileName = "kwintop.dat";
constexpr const char* BackupFileName = "kwintop.bak";

// No record the game writes comes near this; a longer line is damage. The
// limit holds for a line as read and for the same record as the game would
// write it (every text quoted, CR LF): a record whose written form would not
// fit is not read either, or it would be lost at the next write.
constexpr qint64 MaxLineBytes = 4096;

struct Field {
    QString text;
    bool quoted = false;
};

// A NUL counts as a blank: it is what a crash leaves in a file, never part
// of a number or of a field's edge that anyone typed.
bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c.isNull();
}

QString trimmed(QStringView text)
{
    auto space = [](QChar c) { return c.isSpace() || c.isNull(); };
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && space(text[begin]))
        ++begin;
    while (end > begin && space(text[end - 1]))
        --end;
    return text.mid(begin, end - begin).toString();
}

// Splits one line (without its line end) into fields. A quoted field runs to
// the next double quote that is not doubled and may hold commas; a doubled
// quote inside it, as spreadsheets write one, is a quote of the text. An
// unquoted field runs to the next comma, blanks around it ignored. Anything
// else after a closing quote, or a quote that is never closed, makes the
// line unreadable.
std::optional<std::vector<Field>> splitFields(const QString& line)
{
    std::vector<Field> fields;
    const qsizetype n = line.size();
    qsizetype i = 0;
    for (;;) {
        while (i < n && isBlank(line[i]))
            ++i;
        Field field;
        if (i < n && line[i] == QLatin1Char('"')) {
            qsizetype from = i + 1;
            for (;;) {
                const qsizetype close = line.indexOf(QLatin1Char('"'), from);
                if (close < 0)
                    return std::nullopt;
                field.text += QStringView(line).mid(from, close - from);
                if (close + 1 < n && line[close + 1] == QLatin1Char('"')) {
                    field.text += QLatin1Char('"');
                    from = close + 2;
                    continue;
                }
                i = close + 1;
                break;
            }
            field.quoted = true;
            while (i < n && isBlank(line[i]))
                ++i;
            if (i < n && line[i] != QLatin1Char(','))
                return std::nullopt;
        } else {
            qsizetype comma = line.indexOf(QLatin1Char(','), i);
            if (comma < 0)
                comma = n;
            field.text = trimmed(QStringView(line).mid(i, comma - i));
            i = comma;
        }
        fields.push_back(std::move(field));
        if (i >= n)
            return fields;
        ++i; // past the comma
    }
}

std::optional<int16_t> toInt16(const QString& text)
{
    if (text.isEmpty())
        return int16_t(0);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        const bool sign = i == 0 && (c == QLatin1Char('-') || c == QLatin1Char('+'));
        if (!sign && (c < QLatin1Char('0') || c > QLatin1Char('9')))
            return std::nullopt;
    }
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok || value < INT16_MIN || value > INT16_MAX)
        return std::nullopt;
    return int16_t(value);
}

QString quoted(const QString& text)
{
    return QLatin1Char('"') + textfile::fieldSafe(text) + QLatin1Char('"');
}

// One record as the game writes it, line end included. A bare Time is kept
// bare only while it cannot be mistaken for something else when read back.
QByteArray recordLine(const HighScoreRecord& r, bool quoteTime)
{
    const bool bare = !quoteTime && !r.TimeQuoted && !r.Time.contains(QLatin1Char(','))
        && r.Time == textfile::fieldSafe(r.Time);
    const QString line = QString::number(r.Score) + QLatin1Char(',') + quoted(r.Name) + QLatin1Char(',')
        + QString::number(r.Rolls) + QLatin1Char(',') + quoted(r.Date) + QLatin1Char(',')
        + (bare ? r.Time : quoted(r.Time));
    return textfile::encode(line) + "\r\n";
}

std::optional<HighScoreRecord> parseRecord(const QString& line)
{
    const auto fields = splitFields(line);
    if (!fields || fields->size() != 5)
        return std::nullopt;
    const auto score = toInt16((*fields)[0].text);
    const auto rolls = toInt16((*fields)[2].text);
    if (!score || !rolls)
        return std::nullopt;
    // A text is taken as the writer would put it back: an unquoted field may
    // hold a double quote and any field a lone CR, which no written line can.
    HighScoreRecord record;
    record.Score = *score;
    record.Name = textfile::fieldSafe((*fields)[1].text);
    record.Rolls = *rolls;
    record.Date = textfile::fieldSafe((*fields)[3].text);
    record.Time = textfile::fieldSafe((*fields)[4].text);
    record.TimeQuoted = (*fields)[4].quoted;
    if (recordLine(record, true).size() > MaxLineBytes)
        return std::nullopt;
    return record;
}

// The lines of a list file, one at a time. Lines end with CR LF or LF as
// the game and most editors write them, or with a bare CR as old Macintosh
// editors do: the first line end in the file tells which. In a file of CR LF
// or LF ends a lone CR is part of its line, as it always was. A UTF-8
// byte-order mark at the start is skipped, and marks the lines as UTF-8.
class LineReader {
public:
    explicit LineReader(int fd)
        : m_fd(fd)
    {
        if (fill() && m_len >= 3 && QByteArrayView(m_buffer, 3) == "\xEF\xBB\xBF") {
            m_pos = 3;
            m_utf8 = true;
        }
    }

    bool utf8() const { return m_utf8; }

    // The next line without its end, false at the end of the file. A line
    // longer than any record is cut after MaxLineBytes + 1 bytes, enough to
    // tell it is too long; the rest of it is passed over.
    bool next(QByteArray& line)
    {
        line.clear();
        int c = get();
        if (c < 0)
            return false;
        for (; c >= 0; c = get()) {
            if (c == '\n') {
                if (m_ends == Ends::Unknown)
                    m_ends = Ends::LineFeed;
                break;
            }
            if (c == '\r') {
                if (peek() == '\n') {
                    get();
                    if (m_ends == Ends::Unknown)
                        m_ends = Ends::LineFeed;
                    break;
                }
                if (m_ends == Ends::Unknown)
                    m_ends = Ends::Any;
                if (m_ends == Ends::Any)
                    break;
            }
            if (line.size() <= MaxLineBytes)
                line.append(char(c));
        }
        return true;
    }

    // Whether anything but line ends follows.
    bool textFollows()
    {
        for (int c = get(); c >= 0; c = get()) {
            if (c != '\r' && c != '\n')
                return true;
        }
        return false;
    }

private:
    enum class Ends { Unknown, LineFeed, Any };

    bool fill()
    {
        if (m_end)
            return false;
        ssize_t n = 0;
        do
            n = ::read(m_fd, m_buffer, sizeof m_buffer);
        while (n < 0 && errno == EINTR);
        m_pos = 0;
        m_len = n > 0 ? n : 0;
        m_end = n <= 0;
        return !m_end;
    }
    int peek()
    {
        if (m_pos == m_len && !fill())
            return -1;
        return static_cast<unsigned char>(m_buffer[m_pos]);
    }
    int get()
    {
        const int c = peek();
        if (c >= 0)
            ++m_pos;
        return c;
    }

    int m_fd;
    char m_buffer[8192];
    ssize_t m_pos = 0;
    ssize_t m_len = 0;
    bool m_end = false;
    bool m_utf8 = false;
    Ends m_ends = Ends::Unknown;
};

// A line after a byte-order mark is UTF-8 where it is valid UTF-8; anything
// else is the game's code page. A character the code page lacks is read as
// the '?' it will be written as, so the record reads the same once written.
QString decodeLine(const QByteArray& line, bool utf8)
{
    if (utf8) {
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString text = decoder.decode(line);
        if (!decoder.hasError())
            return textfile::decode(textfile::encode(text));
    }
    return textfile::decode(line);
}

HighScoreList emptyList()
{
    HighScoreList list;
    list.fill(HighScoreFile::emptySlot());
    return list;
}

enum class TimeForm { Quoted, AsRead };

QByteArray layout(const HighScoreList& list, TimeForm timeForm)
{
    QByteArray bytes;
    for (const HighScoreRecord& r : list)
        bytes += recordLine(r, timeForm == TimeForm::Quoted);
    return bytes;
}

// The game's exchange sort, kept exactly: equal scores are never exchanged
// directly, so the order of ties on an unordered list depends on these
// exchanges and a library or stable sort would give another order. A record
// that an exchange brings forward is written with its Time quoted from then on.
void exchangeSort(HighScoreList& list)
{
    for (int p = 0; p < HighScoreCount - 1; ++p) {
        for (int q = p + 1; q < HighScoreCount; ++q) {
            if (list[q].Score > list[p].Score) {
                std::swap(list[p], list[q]);
                list[p].TimeQuoted = true;
            }
        }
    }
}

// Whether the file holds exactly these bytes.
bool holds(int fd, const QByteArray& bytes)
{
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0 || st.st_size != bytes.size())
        return false;
    QByteArray found(bytes.size(), Qt::Uninitialized);
    qsizetype done = 0;
    while (done < found.size()) {
        const ssize_t n = ::pread(fd, found.data() + done, std::size_t(found.size() - done), off_t(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return found == bytes;
}

} // namespace

// The list as it stands in the file, with the file still open: a damaged
// list is copied aside from the very bytes that were read.
struct HighScoreFile::Snapshot {
    HighScoreList list = emptyList();
    bool found = false;   // a readable file stood at the name
    bool damaged = false; // it held something that is not in `list`
    Descriptor file;
};

HighScoreFile::HighScoreFile(QDir dir, std::chrono::milliseconds lockPatience)
    : m_dir(std::move(dir))
    , m_lockPatience(lockPatience)
{
}

HighScoreFile HighScoreFile::waitingUpTo(std::chrono::milliseconds patience, const std::atomic<bool>* stop) const
{
    HighScoreFile file = *this;
    file.m_lockPatience = patience;
    file.m_stop = stop;
    return file;
}

QString HighScoreFile::path(const char* name) const
{
    return m_dir.filePath(QString::fromLatin1(name));
}

std::string HighScoreFile::nativePath(const char* name) const
{
    return QFile::encodeName(path(name)).toStdString();
}

HighScoreRecord HighScoreFile::emptySlot()
{
    HighScoreRecord slot;
    slot.TimeQuoted = false;
    return slot;
}

QString HighScoreFile::damagedNote(const QString& keptAs)
{
    return QStringLiteral("The damaged high-score list was kept as %1.").arg(keptAs);
}

bool HighScoreFile::exists() const
{
    // Only a list that can be read counts; whatever else may stand at the
    // name is as good as no file.
    const Descriptor file(namedfile::openForReading(nativePath(ListFileName)));
    return file.get() >= 0;
}

HighScoreFile::Snapshot HighScoreFile::load() const
{
    Snapshot s{emptyList(), false, false, Descriptor(namedfile::openForReading(nativePath(ListFileName)))};
    if (s.file.get() < 0)
        return s;
    s.found = true;
    // Each line is the record of its rank; a line that cannot be read leaves
    // its rank an empty slot, so no record slides into another's place. An
    // empty line holds nothing to lose, and neither do fewer than twenty.
    LineReader lines(s.file.get());
    QByteArray line;
    int rank = 0;
    for (; rank < HighScoreCount && lines.next(line); ++rank) {
        const auto record = line.size() > MaxLineBytes ? std::nullopt : parseRecord(decodeLine(line, lines.utf8()));
        if (record)
            s.list[rank] = *record;
        else if (!line.isEmpty())
            s.damaged = true;
    }
    if (rank == HighScoreCount && lines.textFollows())
        s.damaged = true;
    return s;
}

HighScoreList HighScoreFile::read() const
{
    return load().list;
}

bool HighScoreFile::keepDamaged(const Snapshot& s, QString* keptAs) const
{
    if (!s.damaged)
        return true;
    const std::string name = namedfile::keepCopy(s.file.get(), nativePath(ListFileName), ".damaged");
    if (name.empty())
        return false;
    if (keptAs)
        *keptAs = QFile::decodeName(QByteArray::fromStdString(name));
    return true;
}

void HighScoreFile::whileHeld() const
{
    if (m_whileHeld)
        m_whileHeld();
}

bool HighScoreFile::write(const HighScoreList& list) const
{
    const namedfile::FileLock lock(nativePath(ListFileName), m_lockPatience, m_stop);
    return lock.held() && textfile::replaceWhole(path(ListFileName), layout(list, TimeForm::Quoted));
}

bool HighScoreFile::writeBackup(const HighScoreList& list) const
{
    const namedfile::FileLock lock(nativePath(ListFileName), m_lockPatience, m_stop);
    return lock.held() && textfile::replaceWhole(path(BackupFileName), layout(list, TimeForm::Quoted));
}

bool HighScoreFile::SortHighScores(HighScoreList* sorted, QString* keptAs) const
{
    const namedfile::FileLock lock(nativePath(ListFileName), m_lockPatience, m_stop);
    if (!lock.held())
        return false;
    const Snapshot now = load();
    whileHeld();
    HighScoreList list = now.list;
    exchangeSort(list);
    const QByteArray bytes = layout(list, TimeForm::AsRead);
    // A list already in order and in the game's own form is left alone.
    // Otherwise what stood there is kept first: a damaged file byte for
    // byte, and the list as read in the backup.
    if (!now.found || !holds(now.file.get(), bytes)) {
        if (!keepDamaged(now, keptAs))
            return false;
        if (now.found && !textfile::replaceWhole(path(BackupFileName), layout(now.list, TimeForm::Quoted)))
            return false;
        if (!textfile::replaceWhole(path(ListFileName), bytes))
            return false;
    }
    if (sorted)
        *sorted = list;
    return true;
}

HighScoreFile::Entry HighScoreFile::enter(const HighScoreRecord& record, HighScoreList* now, QString* keptAs) const
{
    const namedfile::FileLock lock(nativePath(ListFileName), m_lockPatience, m_stop);
    if (!lock.held())
        return Entry::Failed;
    // The list as it stands now, not as it stood when the game ended: another
    // game may have entered or reset it in the meantime.
    const Snapshot current = load();
    whileHeld();
    HighScoreList list = current.list;
    exchangeSort(list);
    if (now)
        *now = list;
    if (record.Score <= list[HighScoreCount - 1].Score)
        return Entry::NoRoom;

    // The game's own way in: the last rank drops, the entry goes on top and
    // the sort moves it down to directly above the first record it does not
    // beat.
    for (int rank = HighScoreCount - 1; rank > 0; --rank)
        list[rank] = list[rank - 1];
    list[0] = record;
    list[0].TimeQuoted = true;
    exchangeSort(list);

    if (!keepDamaged(current, keptAs)
        || !textfile::replaceWhole(path(BackupFileName), layout(current.list, TimeForm::Quoted))
        || !textfile::replaceWhole(path(ListFileName), layout(list, TimeForm::Quoted)))
        return Entry::Failed;
    if (now)
        *now = list;
    return Entry::Entered;
}

bool HighScoreFile::reset(QString* keptAs) const
{
    const namedfile::FileLock lock(nativePath(ListFileName), m_lockPatience, m_stop);
    if (!lock.held())
        return false;
    const Snapshot current = load();
    whileHeld();
    HighScoreRecord cleared;
    cleared.Rolls = 3;
    HighScoreList list;
    list.fill(cleared);
    return keepDamaged(current, keptAs) && textfile::replaceWhole(path(ListFileName), layout(list, TimeForm::Quoted));
}

} // namespace kwintop
