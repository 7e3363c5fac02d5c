#include "TextFile.h"

#include "NamedFile.h"

#include <QFile>

#include <algorithm>
#include <iterator>

namespace kwintop::textfile {

namespace {

// Windows-1252 is Latin-1 except for bytes 0x80 to 0x9F, which stand for
// these characters. The five bytes the code page leaves unassigned stand for
// the control characters of their own number, so every byte reads as some
// character and writes back as itself. (Qt reaches this code page only
// through ICU, whose tables cost the program a megabyte of memory.)
constexpr char16_t High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// The byte of a character, or '?' when the code page lacks it.
char byteOf(char16_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return char(c);
    const auto* found = std::find(std::begin(High), std::end(High), c);
    return found == std::end(High) ? '?' : char(0x80 + (found - std::begin(High)));
}

} // namespace

QByteArray encode(QStringView text)
{
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A character beyond the first 65536 takes two units and is one '?'.
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            out.append('?');
            ++i;
            continue;
        }
        out.append(byteOf(text[i].unicode()));
    }
    return out;
}

QString decode(QByteArrayView bytes)
{
    QString text(bytes.size(), Qt::Uninitialized);
    QChar* out = text.data();
    for (const char b : bytes) {
        const auto byte = static_cast<unsigned char>(b);
        *out++ = QChar(byte >= 0x80 && byte < 0xA0 ? High[byte - 0x80] : char16_t(byte));
    }
    return text;
}

QString fieldSafe(QString text)
{
    text.replace(QLatin1Char('"'), QLatin1Char('\''));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text;
}

bool replaceWhole(const QString& path, const QByteArray& bytes)
{
    return namedfile::replaceWhole(QFile::encodeName(path).toStdString(),
                                   std::string_view(bytes.constData(), std::size_t(bytes.size())));
}

} // namespace kwintop::textfile
