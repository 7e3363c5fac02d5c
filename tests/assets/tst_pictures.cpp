#include "PictureScales.h"
#include "Pictures.h"

#include <QtTest>

#include <QIcon>
#include <QImage>
#include <QPixmap>

namespace {

QString path(const QString& name, const QString& suffix = QStringLiteral(".png"))
{
    return QStringLiteral(":/pictures/") + name + suffix;
}

enum class Tone { White, Red, Blue, Navy, Other };

Tone tone(QRgb c)
{
    const int r = qRed(c), g = qGreen(c), b = qBlue(c);
    if (qAlpha(c) < 255)
        return Tone::Other;
    if (r > 215 && g > 215 && b > 215)
        return Tone::White;
    if (r < 60 && g < 60 && b > 90)
        return Tone::Navy;
    if (r > 140 && g < 80 && b < 80)
        return Tone::Red;
    if (b > 140 && r < 100 && g < 140)
        return Tone::Blue;
    return Tone::Other;
}

// Counts the separate blobs of pixels of one tone: the pips of a die face.
// Specks of a few pixels (anti-aliasing) do not count.
int blobs(const QImage& image, Tone wanted)
{
    const int w = image.width(), h = image.height();
    QList<bool> seen(w * h, false);
    int count = 0;
    for (int y0 = 0; y0 < h; ++y0) {
        for (int x0 = 0; x0 < w; ++x0) {
            if (seen[y0 * w + x0] || tone(image.pixel(x0, y0)) != wanted)
                continue;
            int size = 0;
            QList<QPoint> todo{{x0, y0}};
            seen[y0 * w + x0] = true;
            while (!todo.isEmpty()) {
                const QPoint p = todo.takeLast();
                ++size;
                for (const QPoint d : {QPoint(1, 0), QPoint(-1, 0), QPoint(0, 1), QPoint(0, -1)}) {
                    const QPoint n = p + d;
                    if (n.x() < 0 || n.y() < 0 || n.x() >= w || n.y() >= h || seen[n.y() * w + n.x()])
                        continue;
                    if (tone(image.pixel(n)) == wanted) {
                        seen[n.y() * w + n.x()] = true;
                        todo.append(n);
                    }
                }
            }
            if (size >= 4)
                ++count;
        }
    }
    return count;
}

// The file of each density a die picture is drawn for.
QStringList densities()
{
    QStringList suffixes;
    for (double scale : kwintop::PictureScales)
        suffixes << (scale == 1 ? QStringLiteral(".png") : QStringLiteral("@%1x.png").arg(scale));
    return suffixes;
}

} // namespace

class TestPictures : public QObject {
    Q_OBJECT
private slots:
    void loadsAtItsOwnSize_data();
    void loadsAtItsOwnSize();
    void dieFaceShowsItsColourAndPips_data();
    void dieFaceShowsItsColourAndPips();
    void gameOverIsWhiteWithRedWordsOnTwoLines();
    void everyDensityIsDrawnSharp();
};

void TestPictures::loadsAtItsOwnSize_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("size");

    const QStringList faces{"One", "Two", "Three", "Four", "Five", "Six"};
    for (const char* set : {"W", "R", "B"}) {
        for (const QString& face : faces) {
            const QString name = QStringLiteral("img") + QLatin1String(set) + face;
            QTest::newRow(qPrintable(name)) << name << 40;
        }
    }
    QTest::newRow("imgWBlank") << "imgWBlank" << 40;
    QTest::newRow("imgOver") << "imgOver" << 40;
    QTest::newRow("kwintop") << "kwintop" << 32;
}

// The boards show each picture at its own size. On a high-density screen (this
// test runs as one) QIcon also finds the twice-as-large file beside it and
// hands it out for the same logical size.
void TestPictures::loadsAtItsOwnSize()
{
    QFETCH(QString, name);
    QFETCH(int, size);

    const QPixmap plain(path(name));
    QCOMPARE(plain.size(), QSize(size, size));
    QCOMPARE(plain.devicePixelRatio(), 1.0);

    const QImage twice(path(name, QStringLiteral("@2x.png")));
    QCOMPARE(twice.size(), QSize(2 * size, 2 * size));

    QCOMPARE(qGuiApp->devicePixelRatio(), 2.0);
    const QIcon icon(path(name));
    const QPixmap sharp = icon.pixmap(QSize(size, size));
    QCOMPARE(sharp.size(), QSize(2 * size, 2 * size));
    QCOMPARE(sharp.devicePixelRatio(), 2.0);
    QCOMPARE(sharp.deviceIndependentSize(), QSizeF(size, size));
    QCOMPARE(sharp.toImage().convertToFormat(QImage::Format_ARGB32), twice.convertToFormat(QImage::Format_ARGB32));
    QCOMPARE(icon.pixmap(QSize(size, size), 1.0).size(), QSize(size, size));

    // The windows read the pictures themselves, so as to skip the image
    // plug-ins; they must come out as QIcon hands them out.
    const QPixmap shown = name == QLatin1String("kwintop") ? kwintop::Pictures::programIcon().pixmap(QSize(size, size))
                                                          : kwintop::Pictures().picture(name);
    QCOMPARE(shown.size(), sharp.size());
    QCOMPARE(shown.devicePixelRatio(), sharp.devicePixelRatio());
    QCOMPARE(shown.toImage(), sharp.toImage());
}

void TestPictures::dieFaceShowsItsColourAndPips_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("pips");
    QTest::addColumn<int>("body");
    QTest::addColumn<int>("pip");

    const QStringList faces{"One", "Two", "Three", "Four", "Five", "Six"};
    const struct {
        const char* letter;
        Tone body;
        Tone pip;
    } sets[] = {{"W", Tone::White, Tone::Navy}, {"R", Tone::Red, Tone::White}, {"B", Tone::Blue, Tone::White}};
    for (const auto& set : sets) {
        for (int i = 0; i < 6; ++i) {
            const QString name = QStringLiteral("img") + QLatin1String(set.letter) + faces[i];
            QTest::newRow(qPrintable(name)) << name << i + 1 << int(set.body) << int(set.pip);
        }
    }
    QTest::newRow("imgWBlank") << "imgWBlank" << 0 << int(Tone::White) << int(Tone::Navy);
}

// A face with the wrong number of pips or in the wrong colour would show the
// player a roll other than the one that is scored.
void TestPictures::dieFaceShowsItsColourAndPips()
{
    QFETCH(QString, name);
    QFETCH(int, pips);
    QFETCH(int, body);
    QFETCH(int, pip);

    for (const QString& suffix : densities()) {
        const QImage image(path(name, suffix));
        QVERIFY2(!image.isNull(), qPrintable(path(name, suffix)));
        const double s = image.width() / 40.0;
        // Mid-top of the face, between the pips of every face.
        QCOMPARE(int(tone(image.pixel(qRound(20 * s), qRound(5 * s)))), body);
        QCOMPARE(int(tone(image.pixel(qRound(20 * s), qRound(35 * s)))), body);
        QCOMPARE(blobs(image, Tone(pip)), pips);
    }
}

void TestPictures::gameOverIsWhiteWithRedWordsOnTwoLines()
{
    for (const QString& suffix : densities()) {
        const QImage image = QImage(path(QStringLiteral("imgOver"), suffix)).convertToFormat(QImage::Format_ARGB32);
        QVERIFY(!image.isNull());
        const int size = image.width();

        int redRows[2] = {0, 0}; // rows with red ink in the upper and the lower half
        bool inkBetween = false;
        for (int y = 0; y < size; ++y) {
            bool red = false;
            for (int x = 0; x < size; ++x) {
                QCOMPARE(qAlpha(image.pixel(x, y)), 255);
                red |= tone(image.pixel(x, y)) == Tone::Red;
            }
            if (red)
                ++redRows[y < size / 2 ? 0 : 1];
            if (y == size / 2)
                inkBetween = red;
        }
        QVERIFY(redRows[0] >= size / 5);
        QVERIFY(redRows[1] >= size / 5);
        QVERIFY(!inkBetween);
        QCOMPARE(tone(image.pixel(size / 2, 2 * size / 40)), Tone::White);
    }
}

// Each density is drawn on its own pixels, not scaled from another: its size
// is 40 times the density, and the pips have hard edges (a pip's row holds
// nothing between the body's and the pip's colours but a pixel or two of
// smoothing on each side).
void TestPictures::everyDensityIsDrawnSharp()
{
    for (const QString& suffix : densities()) {
        const QImage image = QImage(path(QStringLiteral("imgWOne"), suffix)).convertToFormat(QImage::Format_ARGB32);
        QVERIFY2(!image.isNull(), qPrintable(suffix));
        const int size = image.width();
        QCOMPARE(size % 5, 0);
        const int middle = size / 2;
        int blurred = 0; // pixels neither body nor pip along the middle row
        for (int x = size / 4; x < 3 * size / 4; ++x) {
            const Tone t = tone(image.pixel(x, middle));
            blurred += t != Tone::White && t != Tone::Navy;
        }
        QVERIFY2(blurred <= 4, qPrintable(QStringLiteral("%1: %2 soft pixels").arg(suffix).arg(blurred)));
    }
}

int main(int argc, char* argv[])
{
    // Run as on a screen of twice the usual density, where the @2x files count.
    qputenv("QT_SCALE_FACTOR", "2");
    QGuiApplication app(argc, argv);
    TestPictures test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_pictures.moc"
