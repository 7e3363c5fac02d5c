/*
 * Joins the die colour and two states into one comma-separated line, encodes it and returns
 * whether textfile::replaceWhole could write it.
 */
#include "ConfigFile.h"

#include "TextFile.h"

namespace kwintop {

bool SaveConfig(const ModKwintop& mod, const QDir& dir)
{
    const QString line = QLatin1Char('"') + textfile::fieldSafe(QString::fromStdString(mod.DieColor))
        + QLatin1Char('"') + QLatin1Char(',') + QString::number(mod.WarnOnZero)
        + QLatin1Char(',') + QString::number(mod.SoundOn);
    // The line end is added after encoding, as plain bytes.
    return textfile::replaceWhole(dir.filePath(QStringLiteral("kwintop.cfg")),
                                  textfile::encode(line) + "\r\n");
}

} // namespace kwintop
