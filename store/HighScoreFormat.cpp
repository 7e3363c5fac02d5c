#include "HighScoreFormat.h"

#include "NamedFile.h"
#include "TextFile.h"

#include <QStringDecoder>

#include <vector>

namespace kwintop::highscoreformat {

namespace {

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
        const ssize_t n = namedfile::readAll(m_fd, m_buffer, sizeof m_buffer);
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
    list.fill(emptySlot());
    return list;
}

} // namespace

HighScoreRecord emptySlot()
{
    HighScoreRecord slot;
    slot.TimeQuoted = false;
    return slot;
}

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

QByteArray layout(const HighScoreList& list, TimeForm timeForm)
{
    QByteArray bytes;
    for (const HighScoreRecord& r : list)
        bytes += recordLine(r, timeForm == TimeForm::Quoted);
    return bytes;
}

Reading read(int fd)
{
    // Each line is the record of its rank; a line that cannot be read leaves
    // its rank an empty slot, so no record slides into another's place. An
    // empty line holds nothing to lose, and neither do fewer than twenty.
    Reading reading{emptyList(), false};
    LineReader lines(fd);
    QByteArray line;
    int rank = 0;
    for (; rank < HighScoreCount && lines.next(line); ++rank) {
        const auto record = line.size() > MaxLineBytes ? std::nullopt : parseRecord(decodeLine(line, lines.utf8()));
        if (record)
            reading.list[rank] = *record;
        else if (!line.isEmpty())
            reading.damaged = true;
    }
    if (rank == HighScoreCount && lines.textFollows())
        reading.damaged = true;
    return reading;
}

} // namespace kwintop::highscoreformat
