#pragma once

#include "RuntimeLibrary.h"

#include <QCoreApplication>
#include <QFile>
#include <QString>

namespace kwintop {

// One of the game's own libraries (the print and statistics windows), which
// live beside the program, built or installed, and load at their first use.
// The function `name` of the library `file`, or nullptr when the library
// is missing or damaged.
template<typename Function>
Function* ownLibraryFunction(const char* file, const char* name)
{
    const QString path = QCoreApplication::applicationDirPath() + QLatin1Char('/') + QLatin1String(file);
    void* library = runtimelibrary::load(QFile::encodeName(path).toStdString(), runtimelibrary::Binding::AtFirstCall);
    return runtimelibrary::function<Function>(library, name);
}

} // namespace kwintop
