#include "SettingsStore.h"

#include <QFile>
#include <QSettings>
#include <QStringList>

#include <algorithm>
#include <cstdio>

#include <sys/stat.h>

namespace kwintop {

namespace {

constexpr const char* DieColorKey = "Config/DieColor";
constexpr const char* WarningKey = "Config/Warning";
constexpr const char* SoundKey = "Config/Sound";

bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

int16_t checkBoxState(const QString& stored)
{
    const int16_t n = SettingsStore::numberOf(stored);
    return n >= 0 && n <= 2 ? n : int16_t(1);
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
// for Kwintop (QSettings::setPath included). Asked of a name of our own that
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

} // namespace

SettingsStore::SettingsStore() = default;

QString SettingsStore::fileProblem()
{
    const QString user = folderOf(QSettings::UserScope);
    const QString system = folderOf(QSettings::SystemScope);
    const QString app = QStringLiteral("/Kwintop/Kwintop.conf");
    const QString organisation = QStringLiteral("/Kwintop.conf");

    // What QSettings reads for Kwintop, links followed: a missing file is
    // fine, anything but a plain file is not.
    for (const QString& folder : {user, system}) {
        if (folder.isEmpty())
            continue;
        for (const QString& name : {app, organisation}) {
            const QString path = folder + name;
            struct stat st {};
            if (::stat(QFile::encodeName(path).constData(), &st) == 0 && !S_ISREG(st.st_mode))
                return QStringLiteral("%1 is %2, not a file").arg(path, kindOf(st.st_mode));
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
        mod.DieColor = "W";
        mod.WarnOnZero = 1;
        mod.SoundOn = 1;
        return;
    }
    const QSettings store(QStringLiteral("Kwintop"), QStringLiteral("Kwintop"));
    m_storedColour = store.value(DieColorKey, QStringLiteral("W"));
    m_storedColourText = textOf(m_storedColour);
    mod.DieColor = m_storedColourText;
    mod.WarnOnZero = checkBoxState(store.value(WarningKey, QStringLiteral("1")).toString());
    mod.SoundOn = checkBoxState(store.value(SoundKey, QStringLiteral("1")).toString());
}

void SettingsStore::write(const std::string& dieColor, int warning, int sound)
{
    if (!available())
        return;
    QSettings store(QStringLiteral("Kwintop"), QStringLiteral("Kwintop"));
    const bool asRead = m_storedColour.isValid() && dieColor == m_storedColourText;
    store.setValue(DieColorKey, asRead ? m_storedColour : QVariant(QString::fromStdString(dieColor)));
    store.setValue(WarningKey, QString::number(warning));
    store.setValue(SoundKey, QString::number(sound));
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
