#include "SettingsStore.h"

#include <QFile>
#include <QSettings>
#include <QStringList>

#include <algorithm>
#include <array>
#include <cstdio>
#include <string_view>

#include <sys/stat.h>

namespace kwintop {

namespace {

// Every value the game keeps in the store: its key, what a missing key
// reads as, and for a number the values it may take. The player's three
// settings of the board are the section "Config"; what the game adds
// beside them lives in sections of its own.
struct Stored {
    const char* key;
    const char* fallback;
    int low = 0, high = 0; // a number outside reads as the fallback
};
constexpr Stored DieColor{"Config/DieColor", "W"};
constexpr Stored Warning{"Config/Warning", "1", 0, 2};
constexpr Stored Sound{"Config/Sound", "1", 0, 2};
constexpr Stored AskBeforeBestPlay{"BestPlay/AskFirst", "1", 0, 1};

bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

QString fallbackText(const Stored& setting)
{
    return QString::fromLatin1(setting.fallback);
}

int16_t numberIn(const QSettings& store, const Stored& setting)
{
    const QString text = store.value(QString::fromLatin1(setting.key), fallbackText(setting)).toString();
    const int16_t n = SettingsStore::numberOf(text);
    return n >= setting.low && n <= setting.high ? n : SettingsStore::numberOf(fallbackText(setting));
}

// A value as the text the game works with. A stored value with a comma in
// it and no quotes around it reads as a list.
std::string textOf(const QVariant& value)
{
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList().join(QStringLiteral(", ")).toStdString();
    return value.toString().toStdString();
}

// The folder QSettings keeps the files of a scope in, as it would find it
// for the game (QSettings::setPath included). Asked of a name of our own that
// no file bears, as making a QSettings reads its files at once.
QString folderOf(QSettings::Scope scope)
{
    static const QString Probe = QStringLiteral("Kwintop-store-probe");
    const QSettings probe(QSettings::NativeFormat, scope, Probe, Probe);
    const QString file = probe.fileName();
    const QString tail = QLatin1Char('/') + Probe + QLatin1Char('/') + Probe + QStringLiteral(".conf");
    return file.endsWith(tail) ? file.left(file.size() - tail.size()) : QString();
}

QString kindOf(mode_t mode)
{
    if (S_ISDIR(mode))
        return QStringLiteral("a folder");
    if (S_ISFIFO(mode))
        return QStringLiteral("a pipe");
    if (S_ISSOCK(mode))
        return QStringLiteral("a socket");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return QStringLiteral("a device");
    if (S_ISLNK(mode))
        return QStringLiteral("a link");
    return QStringLiteral("no plain file");
}

// QSettings turns a value that reads "@Variant(...)" or "@DateTime(...)"
// into a QVariant through QDataStream, which believes the counts written
// inside it: a dozen bytes can ask for gigabytes and end the game. The
// store only ever holds text, so a file with such a value was not written
// by the game, and it is refused before QSettings reads it.
//
// The file is unescaped as QSettings unescapes a value (the escapes of C,
// hexadecimal and octal ones wrapping at 16 bits as there, quotes dropped,
// a line continued by a backslash joined) and cut wherever a value or an
// element of a list may begin: at every comma, equals sign and line end.
// Cutting where QSettings would not can only find more, never less.
bool holdsBinaryValue(const QByteArray& text)
{
    static constexpr std::array<std::u16string_view, 2> Binary{u"@Variant(", u"@DateTime("};
    constexpr std::size_t Longest = 10;
    constexpr std::string_view Simple = "abfnrtv\"?'\\", SimpleAs = "\a\b\f\n\r\t\v\"?'\\";

    std::u16string head; // the first characters of the element being read
    bool found = false;
    const auto element = [&] {
        for (const std::u16string_view binary : Binary)
            found = found || std::u16string_view(head).starts_with(binary);
        head.clear();
    };
    const auto add = [&](char16_t c) {
        if (head.empty() && (c == u' ' || c == u'\t'))
            return;
        if (head.size() < Longest)
            head += c;
    };
    const auto isOctal = [](char c) { return c >= '0' && c <= '7'; };
    const auto hexValue = [](char c) {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        return c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
    };

    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n && !found;) {
        const char c = text[i++];
        if (c == ',' || c == '=' || c == '\n' || c == '\r') {
            element();
        } else if (c == '"') {
            // quotes only group; they add nothing to the value
        } else if (c != '\\') {
            add(char16_t(static_cast<unsigned char>(c)));
        } else if (i < n) {
            const char e = text[i++];
            if (const std::size_t k = Simple.find(e); k != std::string_view::npos) {
                add(char16_t(SimpleAs[k]));
            } else if (e == 'x') {
                if (i < n && hexValue(text[i]) >= 0) {
                    char16_t value = 0;
                    for (; i < n && hexValue(text[i]) >= 0; ++i)
                        value = char16_t(value * 16 + hexValue(text[i]));
                    add(value);
                }
            } else if (isOctal(e)) {
                char16_t value = char16_t(e - '0');
                for (; i < n && isOctal(text[i]); ++i)
                    value = char16_t(value * 8 + (text[i] - '0'));
                add(value);
            } else if (e == '\n' || e == '\r') {
                if (i < n && (text[i] == '\n' || text[i] == '\r') && text[i] != e)
                    ++i;
            }
            // any other escaped character is dropped
        }
    }
    element();
    return found;
}

} // namespace

SettingsStore::SettingsStore() = default;

QSettings SettingsStore::open()
{
    return QSettings(QString::fromLatin1(Organisation), QString::fromLatin1(Application));
}

QString SettingsStore::fileProblem()
{
    const QString user = folderOf(QSettings::UserScope);
    const QString system = folderOf(QSettings::SystemScope);
    const QString organisation = QLatin1Char('/') + QString::fromLatin1(Organisation) + QStringLiteral(".conf");
    const QString app = QLatin1Char('/') + QString::fromLatin1(Organisation) + QLatin1Char('/')
        + QString::fromLatin1(Application) + QStringLiteral(".conf");

    // What QSettings reads for the game, links followed: a missing file is
    // fine, anything but a plain file is not.
    for (const QString& folder : {user, system}) {
        if (folder.isEmpty())
            continue;
        for (const QString& name : {app, organisation}) {
            const QString path = folder + name;
            struct stat st {};
            if (::stat(QFile::encodeName(path).constData(), &st) != 0)
                continue;
            if (!S_ISREG(st.st_mode))
                return QStringLiteral("%1 is %2, not a file").arg(path, kindOf(st.st_mode));
            QFile file(path);
            if (file.open(QIODevice::ReadOnly) && holdsBinaryValue(file.readAll()))
                return QStringLiteral("%1 holds a value in binary form (@Variant or @DateTime), which the game never writes")
                    .arg(path);
        }
    }
    // The lock beside the file it writes is made anew or taken over from a
    // writer that is gone; it is never followed through a link.
    if (!user.isEmpty()) {
        const QString lock = user + app + QStringLiteral(".lock");
        struct stat st {};
        if (::lstat(QFile::encodeName(lock).constData(), &st) == 0 && !S_ISREG(st.st_mode))
            return QStringLiteral("%1 is %2, not a lock file").arg(lock, kindOf(st.st_mode));
    }
    return {};
}

bool SettingsStore::available()
{
    if (m_unavailable)
        return false;
    const QString problem = fileProblem();
    if (problem.isEmpty())
        return true;
    m_unavailable = true;
    std::fprintf(stderr, "kwintop: settings store unavailable for this run, default settings used and none saved: %s\n",
                 qPrintable(problem));
    return false;
}

void SettingsStore::read(ModKwintop& mod)
{
    if (!available()) {
        mod.DieColor = std::string(DieColor.fallback); // g++ 12 warns of the plain assignment (-Wrestrict), wrongly
        mod.WarnOnZero = numberOf(fallbackText(Warning));
        mod.SoundOn = numberOf(fallbackText(Sound));
        return;
    }
    const QSettings store = open();
    m_storedColour = store.value(QString::fromLatin1(DieColor.key), fallbackText(DieColor));
    m_storedColourText = textOf(m_storedColour);
    mod.DieColor = m_storedColourText;
    mod.WarnOnZero = numberIn(store, Warning);
    mod.SoundOn = numberIn(store, Sound);
}

void SettingsStore::write(const std::string& dieColor, int warning, int sound)
{
    if (!available())
        return;
    QSettings store = open();
    const bool asRead = m_storedColour.isValid() && dieColor == m_storedColourText;
    store.setValue(QString::fromLatin1(DieColor.key), asRead ? m_storedColour : QVariant(QString::fromStdString(dieColor)));
    store.setValue(QString::fromLatin1(Warning.key), QString::number(warning));
    store.setValue(QString::fromLatin1(Sound.key), QString::number(sound));
}

bool SettingsStore::askBeforeBestPlay()
{
    if (!available())
        return numberOf(fallbackText(AskBeforeBestPlay)) == 1;
    const QSettings store = open();
    return numberIn(store, AskBeforeBestPlay) == 1;
}

void SettingsStore::setAskBeforeBestPlay(bool ask)
{
    if (!available())
        return;
    open().setValue(QString::fromLatin1(AskBeforeBestPlay.key), QString::number(ask ? 1 : 0));
}

int16_t SettingsStore::numberOf(const QString& stored)
{
    const qsizetype n = stored.size();
    qsizetype i = 0;
    while (i < n && (stored[i] == QLatin1Char(' ') || stored[i] == QLatin1Char('\t')))
        ++i;
    bool negative = false;
    if (i < n && (stored[i] == QLatin1Char('-') || stored[i] == QLatin1Char('+'))) {
        negative = stored[i] == QLatin1Char('-');
        ++i;
    }

    // Whole part, saturating well above the 16-bit range.
    constexpr long Cap = 100000;
    long whole = 0;
    bool anyDigit = false;
    for (; i < n && isDigit(stored[i]); ++i) {
        anyDigit = true;
        whole = std::min(Cap, whole * 10 + (stored[i].unicode() - '0'));
    }

    // Rounding looks at the fraction's digits exactly rather than through a
    // floating-point value, so 2.5 goes to 2 and 2.5000001 to 3.
    if (i < n && stored[i] == QLatin1Char('.')) {
        ++i;
        const qsizetype first = i;
        while (i < n && isDigit(stored[i]))
            ++i;
        if (i > first) {
            anyDigit = true;
            const int lead = stored[first].unicode() - '0';
            bool restNonZero = false;
            for (qsizetype k = first + 1; k < i; ++k)
                restNonZero = restNonZero || stored[k] != QLatin1Char('0');
            const bool up = lead > 5 || (lead == 5 && (restNonZero || whole % 2 == 1));
            if (up)
                whole = std::min(Cap, whole + 1);
        }
    }
    if (!anyDigit)
        return 0;

    const long value = negative ? -whole : whole;
    return int16_t(std::clamp<long>(value, INT16_MIN, INT16_MAX));
}

} // namespace kwintop
