#include "AccessCodes.h"

#include "SettingsStore.h"

#include <QCryptographicHash>
#include <QSettings>

#include <algorithm>

namespace kwintop {

namespace {

// Digests of the built-in codes; the codes themselves are not kept anywhere.
constexpr const char* DefaultUnlock = "a9dd98f82c7de3323b17d5f79acfdf51b30c779a45e97619a3fc98b7d83bab89";
constexpr const char* DefaultCheat = "6a6b46521e000c1084dc8f9c1f32876a965302fd0008a1cf54cd75ec15b7cb93";

// An empty code never equals the digest of anything typed, so a value that
// is not a digest (a code written in the clear by mistake, say) locks that
// mode instead of quietly bringing back the built-in code.
std::string configured(const QSettings& store, const char* key, const char* fallback)
{
    if (!store.contains(QLatin1String(key)))
        return fallback;
    const QString value = store.value(QLatin1String(key)).toString().trimmed().toLower();
    const bool isDigest = value.size() == 64 && std::all_of(value.cbegin(), value.cend(), [](QChar c) {
        return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('f'));
    });
    return isDigest ? value.toStdString() : std::string();
}

} // namespace

void AccessCodes::load(ModKwintop& mod)
{
    // A store that would hang the game gives the built-in codes; the
    // settings say why when they are first read.
    if (!SettingsStore::fileProblem().isEmpty()) {
        mod.UnlockPassword = DefaultUnlock;
        mod.CheatPassword = DefaultCheat;
        return;
    }
    const QSettings store = SettingsStore::open();
    mod.UnlockPassword = configured(store, "AccessCodes/Unlock", DefaultUnlock);
    mod.CheatPassword = configured(store, "AccessCodes/Cheat", DefaultCheat);
}

std::string AccessCodes::digest(const std::string& typed)
{
    const QByteArray bytes(typed.data(), qsizetype(typed.size()));
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex().toStdString();
}

} // namespace kwintop
