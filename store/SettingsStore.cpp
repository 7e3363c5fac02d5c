#include "SettingsStore.h"

#include <QSettings>

#include <algorithm>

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

} // namespace

SettingsStore::SettingsStore() = default;

void SettingsStore::read(ModKwintop& mod) const
{
    const QSettings store(QStringLiteral("Kwintop"), QStringLiteral("Kwintop"));
    mod.DieColor = store.value(DieColorKey, QStringLiteral("W")).toString().toStdString();
    mod.WarnOnZero = checkBoxState(store.value(WarningKey, QStringLiteral("1")).toString());
    mod.SoundOn = checkBoxState(store.value(SoundKey, QStringLiteral("1")).toString());
}

void SettingsStore::write(const std::string& dieColor, int warning, int sound) const
{
    QSettings store(QStringLiteral("Kwintop"), QStringLiteral("Kwintop"));
    store.setValue(DieColorKey, QString::fromStdString(dieColor));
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
