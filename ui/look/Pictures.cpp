#include "Pictures.h"

#include "PictureScales.h"

#include <QFile>
#include <QGuiApplication>
#include <QImageReader>

#include <iterator>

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

// A die picture drawn for `ratio` device pixels to one of the design's: the
// file of that scale, or of the next denser one, or the densest there is.
// A scaled copy of another size would show soft pips.
QPixmap dieFor(const QString& name, double ratio)
{
    const QString plain = QStringLiteral(":/pictures/%1.png").arg(name);
    if (!QFile::exists(plain))
        return QPixmap();
    const double densest = PictureScales[std::size(PictureScales) - 1];
    for (double scale : PictureScales) {
        if (scale + 0.01 < ratio && scale != densest)
            continue;
        if (scale == 1.0)
            return readPng(plain);
        const QString path = QStringLiteral(":/pictures/%1@%2x.png").arg(name).arg(scale);
        QPixmap pixmap = readPng(path);
        if (pixmap.isNull())
            break;
        pixmap.setDevicePixelRatio(pixmap.width() / double(PictureSize));
        return pixmap;
    }
    return readPng(plain);
}

} // namespace

QPixmap Pictures::picture(const QString& name) const
{
    auto read = m_read.constFind(name);
    if (read == m_read.constEnd())
        read = m_read.insert(name, dieFor(name, qApp ? qApp->devicePixelRatio() : 1.0));
    return *read;
}

QIcon Pictures::programIcon()
{
    return iconOf(QStringLiteral("kwintop"));
}

} // namespace kwintop
