#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

// The game's text files are one byte a character in Windows-1252 and are
// always replaced whole.
namespace kwintop::textfile {

// A character the code page lacks becomes '?', so every character is one byte.
QByteArray encode(QStringView text);
QString decode(QByteArrayView bytes);

// A text as it may stand between double quotes on one line: a double quote
// would end the field early and a line break would split the record, so they
// become an apostrophe and a blank.
QString fieldSafe(QString text);

// Replaces the file whole, so that a failed write (full disk, read-only
// folder and file, crash) leaves the previous file as it was; see NamedFile
// for what may stand at the name.
bool replaceWhole(const QString& path, const QByteArray& bytes);

} // namespace kwintop::textfile
