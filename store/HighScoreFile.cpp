#include "HighScoreFile.h"

#include "NamedFile.h"
#include "TextFile.h"

#include <QFile>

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

bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

// Splits one line (without its line end) into fields. A quoted field runs to
// the next double quote and may hold commas; an unquoted one runs to the
// next comma, blanks around it ignored. Anything else after a closing quote,
// or a quote that is never closed, makes the line unreadable.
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
            const qsizetype close = line.indexOf(QLatin1Char('"'), i + 1);
            if (close < 0)
                return std::nullopt;
            field.text = line.mid(i + 1, close - i - 1);
            field.quoted = true;
            i = close + 1;
            while (i < n && isBlank(line[i]))
                ++i;
            if (i < n && line[i] != QLatin1Char(','))
                return std::nullopt;
        } else {
            qsizetype comma = line.indexOf(QLatin1Char(','), i);
            if (comma < 0)
                comma = n;
            field.text = line.mid(i, comma - i).trimmed();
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

// Reads one line without its line end, through a buffer of MaxLineBytes + 1
// bytes. A line longer than any record is damage: it is consumed to its end
// and reported as unreadable, so that its remainder is not taken for the next
// record.
std::optional<QByteArray> readLine(QFile& file, QByteArray& buffer)
{
    // readLine(data, n) stops after n - 1 bytes and adds a terminating zero.
    auto next = [&] {
        const qint64 n = file.readLine(buffer.data(), buffer.size());
        return QByteArray(buffer.constData(), n > 0 ? qsizetype(n) : 0);
    };
    QByteArray line = next();
    if (!line.endsWith('\n') && !file.atEnd()) {
        do
            line = next();
        while (!line.isEmpty() && !line.endsWith('\n'));
        return std::nullopt;
    }
    if (line.endsWith('\n'))
        line.chop(1);
    if (line.endsWith('\r'))
        line.chop(1);
    return line;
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

} // namespace

HighScoreFile::HighScoreFile(QDir dir)
    : m_dir(std::move(dir))
{
}

QString HighScoreFile::path(const char* name) const
{
    return m_dir.filePath(QString::fromLatin1(name));
}

HighScoreRecord HighScoreFile::emptySlot()
{
    HighScoreRecord slot;
    slot.TimeQuoted = false;
    return slot;
}

bool HighScoreFile::exists() const
{
    // Only a list that can be read counts; whatever else may stand at the
    // name is as good as no file.
    const int fd = namedfile::openForReading(QFile::encodeName(path(ListFileName)).toStdString());
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

HighScoreList HighScoreFile::read() const
{
    HighScoreList list = emptyList();
    QFile file;
    const int fd = namedfile::openForReading(QFile::encodeName(path(ListFileName)).toStdString());
    if (fd < 0 || !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        if (fd >= 0)
            ::close(fd);
        return list;
    }
    QByteArray buffer(MaxLineBytes + 1, Qt::Uninitialized);
    for (HighScoreRecord& slot : list) {
        if (file.atEnd())
            break;
        const auto line = readLine(file, buffer);
        if (!line)
            continue;
        if (const auto record = parseRecord(textfile::decode(*line)))
            slot = *record;
    }
    return list;
}

bool HighScoreFile::write(const HighScoreList& list) const
{
    return textfile::replaceWhole(path(ListFileName), layout(list, TimeForm::Quoted));
}

bool HighScoreFile::writeBackup(const HighScoreList& list) const
{
    return textfile::replaceWhole(path(BackupFileName), layout(list, TimeForm::Quoted));
}

bool HighScoreFile::SortHighScores() const
{
    HighScoreList list = exists() ? read() : emptyList();
    exchangeSort(list);
    return textfile::replaceWhole(path(ListFileName), layout(list, TimeForm::AsRead));
}

bool HighScoreFile::reset() const
{
    HighScoreRecord cleared;
    cleared.Rolls = 3;
    HighScoreList list;
    list.fill(cleared);
    return write(list);
}

} // namespace kwintop
