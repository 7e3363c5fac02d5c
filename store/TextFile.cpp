#include "TextFile.h"

#include "NamedFile.h"

#include <QFile>
#include <QStringDecoder>
#include <QStringEncoder>

namespace kwintop::textfile {

namespace {
constexpr const char* CodePage = "windows-1252";
}

QByteArray encode(QStringView text)
{
    // Nearly always every character is in the code page: one pass does.
    QStringEncoder whole(CodePage);
    QByteArray bytes = whole.encode(text);
    if (!whole.hasError() && bytes.size() == text.size())
        return bytes;

    QByteArray out;
    out.reserve(text.size());
    QStringEncoder encoder(CodePage);
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype width = (text[i].isHighSurrogate() && i + 1 < text.size()
                                 && text[i + 1].isLowSurrogate()) ? 2 : 1;
        const QStringView one = text.mid(i, width);
        i += width;
        if (one.size() == 1 && one[0].unicode() < 0x80) {
            out.append(char(one[0].unicode()));
            continue;
        }
        // The encoder marks a missing character with a substitute byte and an
        // error flag; check each character on its own so one bad character
        // does not hide the rest.
        encoder.resetState();
        const QByteArray bytes = encoder.encode(one);
        out.append(encoder.hasError() || bytes.size() != 1 ? QByteArray("?") : bytes);
    }
    return out;
}

QString decode(QByteArrayView bytes)
{
    QStringDecoder decoder(CodePage);
    return decoder.decode(bytes);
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
