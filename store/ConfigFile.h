#pragma once

#include "ModKwintop.h"

#include <QDir>

namespace kwintop {

// Replaces "kwintop.cfg" in dir with its one line, "W",1,1 and CR LF for
// the defaults: the die colour between double quotes, then the warning and
// sound states. Nothing reads the file back. False when it could not be
// written; the previous file is then left as it was.
bool SaveConfig(const ModKwintop& mod, const QDir& dir = QDir());

} // namespace kwintop
