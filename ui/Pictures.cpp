#include "Pictures.h"

#include <QFile>
#include <QGuiApplication>
#include <QImageReader>

namespace kwintop {

namespace {

constexpr int PictureSize = 40;

// Given a file name alone, Qt loads every image-format plug-in and asks each
// whether it reads the file, before its own PNG reader takes it. Ours are
// all PNG, so say so and skip that.
QPixmap readPng(const QString& path)
{
    QImageReader reader(path, "png");
    reader.setAutoDetectImageFormat(false);
    return QPixmap::fromImage(reader.read());
}

// What QIcon makes of the file NAME.png: the picture, and on a screen of
// high density the "@2x" file beside it. The reader marks that one as
// twice as dense by its name.
QIcon iconOf(const QString& name)
{
    QIcon icon;
    const QString path = QStringLiteral(":/pictures/%1.png").arg(name);
    if (!QFile::exists(path))
        return icon;
    icon.addPixmap(readPng(path));
    const QString sharp = QStringLiteral(":/pictures/%1@2x.png").arg(name);
    if (qApp && qApp->devicePixelRatio() > 1 && QFile::exists(sharp))
        icon.addPixmap(readPng(sharp));
    return icon;
}

} // namespace

QPixmap Pictures::picture(const QString& name) const
{
    auto read = m_read.constFind(name);
    if (read == m_read.constEnd())
        read = m_read.insert(name, iconOf(name).pixmap(QSize(PictureSize, PictureSize)));
    return *read;
}

QIcon Pictures::programIcon()
{
    return iconOf(QStringLiteral("kwintop"));
}

} // namespace kwintop
