// Draws every picture of the game into a folder, reproducibly:
//   kwintop_artwork <folder>
// writes <folder>/pictures/<name>.png, and <name>@1.25x.png, @1.5x, @1.75x,
// @2x and @3x for the screens of higher density, for each die picture,
// the 32 x 32 window icon <folder>/pictures/kwintop.png (and @2x), and the desktop icons
// <folder>/icons/<n>/kwintop.png.
#include "Artwork.h"
#include "PictureScales.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>

#include <cstdio>

using kwintop::Artwork;
using kwintop::DieLook;

namespace {

bool save(const QImage& image, const QString& path)
{
    // Straight alpha in the file; the painter worked premultiplied.
    const QImage out = image.hasAlphaChannel() ? image.convertToFormat(QImage::Format_ARGB32) : image;
    if (out.save(path, "PNG"))
        return true;
    std::fprintf(stderr, "kwintop_artwork: cannot write %s\n", qPrintable(path));
    return false;
}

// The offscreen platform warns that it has no runtime folder, which a drawing
// tool does not need; everything else is passed on.
void quietOutput(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (message.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR")))
        return;
    std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
}

} // namespace

int main(int argc, char* argv[])
{
    // Only fonts are needed from the platform (for the game-over words); no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(quietOutput);
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: kwintop_artwork <output folder>\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    if (!out.mkpath(QStringLiteral("pictures"))) {
        std::fprintf(stderr, "kwintop_artwork: cannot create %s/pictures\n", argv[1]);
        return 1;
    }
    const QString pictures = out.filePath(QStringLiteral("pictures/"));

    const struct {
        const char* letter;
        DieLook look;
    } sets[] = {{"W", Artwork::whiteDie()}, {"R", Artwork::redDie()}, {"B", Artwork::blueDie()}};
    const char* faces[] = {"One", "Two", "Three", "Four", "Five", "Six"};

    bool ok = true;
    for (double scale : kwintop::PictureScales) {
        const QString suffix =
            scale == 1 ? QStringLiteral(".png") : QStringLiteral("@%1x.png").arg(scale);
        for (const auto& set : sets) {
            for (int pips = 1; pips <= 6; ++pips) {
                const QString name = QStringLiteral("img%1%2").arg(QLatin1String(set.letter), QLatin1String(faces[pips - 1]));
                ok &= save(Artwork::dieFace(set.look, pips, scale), pictures + name + suffix);
            }
        }
        ok &= save(Artwork::dieFace(Artwork::whiteDie(), 0, scale), pictures + QStringLiteral("imgWBlank") + suffix);
        ok &= save(Artwork::gameOver(scale), pictures + QStringLiteral("imgOver") + suffix);
    }
    ok &= save(Artwork::icon(32), pictures + QStringLiteral("kwintop.png"));
    ok &= save(Artwork::icon(64), pictures + QStringLiteral("kwintop@2x.png"));

    for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        const QString folder = QStringLiteral("icons/%1").arg(size);
        ok &= out.mkpath(folder);
        ok &= save(Artwork::icon(size), out.filePath(folder + QStringLiteral("/kwintop.png")));
    }
    return ok ? 0 : 1;
}
