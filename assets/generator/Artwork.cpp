#include "Artwork.h"

#include <QFont>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace kwintop {

namespace {

constexpr int designSize = 40; // the die pictures' 1x size

QImage blankImage(int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// Where the pips of a face sit, as steps of one pip offset from the centre:
// the classic arrangement, with two and three on the falling diagonal.
QList<QPoint> pipSteps(int pips)
{
    switch (pips) {
    case 1: return {{0, 0}};
    case 2: return {{-1, -1}, {1, 1}};
    case 3: return {{-1, -1}, {0, 0}, {1, 1}};
    case 4: return {{-1, -1}, {1, -1}, {-1, 1}, {1, 1}};
    case 5: return {{-1, -1}, {1, -1}, {0, 0}, {-1, 1}, {1, 1}};
    case 6: return {{-1, -1}, {-1, 0}, {-1, 1}, {1, -1}, {1, 0}, {1, 1}};
    default: return {};
    }
}

// One die filling `cell` (a square whose corners lie on whole pixels). The
// outline lies just inside the cell and covers whole pixels when `edge` is a
// whole number of pixels, so it stays sharp; pip centres sit on pixel corners
// and their diameters are even, so each pip covers whole pixels alike on both
// sides of its centre.
void drawDie(QPainter& p, const QRectF& cell, const DieLook& look, int pips, qreal edge = 1.0)
{
    const qreal w = cell.width();
    const qreal inset = edge / 2;
    const QRectF body = cell.adjusted(inset, inset, -inset, -inset);
    const qreal radius = w * 0.16;

    QLinearGradient shade(body.topLeft(), body.bottomRight());
    shade.setColorAt(0.0, look.bodyLight);
    shade.setColorAt(1.0, look.bodyDark);
    p.setPen(QPen(look.edge, edge));
    p.setBrush(shade);
    p.drawRoundedRect(body, radius, radius);

    const qreal offset = std::round(w / 4);
    const qreal diameter = 2 * std::round(w / 10);
    const QPointF centre = cell.center();
    p.setPen(Qt::NoPen);
    p.setBrush(look.pip);
    for (const QPoint& step : pipSteps(pips)) {
        const QPointF at = centre + QPointF(step.x() * offset, step.y() * offset);
        p.drawEllipse(at, diameter / 2, diameter / 2);
    }
}

} // namespace

DieLook Artwork::whiteDie()
{
    return {QColor(0xff, 0xff, 0xff), QColor(0xe4, 0xe6, 0xee), QColor(0x6c, 0x70, 0x80), QColor(0x00, 0x00, 0x80)};
}

DieLook Artwork::redDie()
{
    return {QColor(0xe8, 0x30, 0x30), QColor(0xb0, 0x10, 0x14), QColor(0x5c, 0x06, 0x08), QColor(0xff, 0xff, 0xff)};
}

DieLook Artwork::blueDie()
{
    return {QColor(0x36, 0x6c, 0xe0), QColor(0x16, 0x3c, 0xa4), QColor(0x08, 0x1a, 0x5c), QColor(0xff, 0xff, 0xff)};
}

QImage Artwork::dieFace(const DieLook& look, int pips, double scale)
{
    // Drawn in the scale's own pixels rather than scaled from the design, so
    // that the outline and the pips fall on whole pixels at 1.25 and 1.5 too.
    const int size = static_cast<int>(std::lround(designSize * scale));
    QImage image = blankImage(size);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    drawDie(p, QRectF(0, 0, size, size), look, pips, std::max(1.0, std::round(scale)));
    p.end();
    return image;
}

QImage Artwork::gameOver(double scale)
{
    const int size = static_cast<int>(std::lround(designSize * scale));
    const qreal line = std::max(1.0, std::round(scale));
    QImage image(size, size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);

    p.setPen(QPen(QColor(0x6c, 0x70, 0x80), line));
    p.setBrush(Qt::NoBrush);
    const qreal half = line / 2.0;
    p.drawRect(QRectF(half, half, size - line, size - line));

    // The two words are centred as capitals: neither has a descender, so the
    // cap height, not the font's line height, decides what looks centred.
    QFont font(QStringLiteral("Liberation Sans"));
    font.setBold(true);
    font.setPixelSize(static_cast<int>(std::lround(13 * scale)));
    font.setHintingPreference(QFont::PreferFullHinting);
    p.setFont(font);
    p.setPen(QColor(0xd0, 0x00, 0x00));
    const QFontMetricsF metrics(font);
    const qreal cap = std::round(metrics.capHeight());
    const qreal gap = std::round(4 * scale);
    const qreal top = std::round((size - 2 * cap - gap) / 2);
    const QString words[] = {QStringLiteral("Game"), QStringLiteral("Over")};
    for (int line = 0; line < 2; ++line) {
        const QRectF ink = metrics.tightBoundingRect(words[line]);
        const qreal x = std::round((size - ink.width()) / 2 - ink.left());
        const qreal baseline = top + cap + line * (cap + gap);
        p.drawText(QPointF(x, baseline), words[line]);
    }
    p.end();
    return image;
}

QImage Artwork::icon(int size)
{
    QImage image = blankImage(size);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);

    if (size < 32) {
        // Too small for two dice: one red five, drawn on the pixel grid.
        drawDie(p, QRectF(0, 0, size, size), redDie(), 5);
        p.end();
        return image;
    }

    // A white die tumbling behind a red five, designed on a 32 grid. The
    // outline grows with the icon but more slowly than the drawing, in whole
    // pixels, so the large sizes do not look heavy.
    const qreal k = size / 32.0;
    const qreal edge = std::max(1.0, std::round(size / 64.0)) / k;
    p.scale(k, k);
    p.save();
    p.translate(12, 12);
    p.rotate(-18);
    drawDie(p, QRectF(-9, -9, 18, 18), whiteDie(), 3, edge);
    p.restore();
    drawDie(p, QRectF(10, 10, 22, 22), redDie(), 5, edge);
    p.end();
    return image;
}

} // namespace kwintop
