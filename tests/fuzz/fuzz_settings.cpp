#include "AccessCodes.h"
#include "ModKwintop.h"
#include "Require.h"
#include "SettingsStore.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <cstdint>
#include <memory>

using namespace kwintop;

// Any bytes at all as the player's settings file: reading gives settings the
// boards can show (check-box states 0 to 2, access codes that are a digest or
// switched off), and the settings a board writes back read the same.

namespace {

bool isDigestOrOff(const std::string& code)
{
    if (code.empty())
        return true;
    return code.size() == 64
        && code.find_first_not_of("0123456789abcdef") == std::string::npos;
}

const QTemporaryDir& workFolder()
{
    static const QTemporaryDir dir;
    return dir;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A folder of its own for every input: the settings store keeps what it
    // has read by file name and would otherwise miss a quick rewrite.
    static int run = 0;
    const QDir base(workFolder().path());
    const QString user = base.filePath(QString::number(++run));
    const QString system = base.filePath(QStringLiteral("system")); // stays empty
    require(QDir().mkpath(user + QStringLiteral("/Kwintop")), "no folder for the store");
    {
        QFile file(user + QStringLiteral("/Kwintop/Kwintop.conf"));
        require(file.open(QIODevice::WriteOnly) && file.write(reinterpret_cast<const char*>(data), qint64(size)) == qint64(size),
                "the input could not be put in place");
    }
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, user);
    QSettings::setPath(QSettings::NativeFormat, QSettings::SystemScope, system);

    ModKwintop mod;
    SettingsStore store;
    store.read(mod);
    AccessCodes::load(mod);
    require(mod.WarnOnZero >= 0 && mod.WarnOnZero <= 2, "warning state out of range");
    require(mod.SoundOn >= 0 && mod.SoundOn <= 2, "sound state out of range");
    require(isDigestOrOff(mod.UnlockPassword) && isDigestOrOff(mod.CheatPassword), "an access code is neither digest nor off");

    // What a board writes at unload is what the next start reads.
    store.write(mod.DieColor, mod.WarnOnZero, mod.SoundOn);
    ModKwintop again;
    store.read(again);
    require(again.DieColor == mod.DieColor, "the die colour changed on its way through the store");
    require(again.WarnOnZero == mod.WarnOnZero && again.SoundOn == mod.SoundOn, "a check-box state changed");

    // The stored text as a number, whatever it holds.
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const int16_t number = SettingsStore::numberOf(text);
    require(SettingsStore::numberOf(QString::number(number)) == number, "a number does not read as itself");

    QDir(user).removeRecursively();
    return 0;
}
