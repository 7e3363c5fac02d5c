#include "TextFile.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <QtTest>

using namespace kwintop;

// The game's own Windows-1252 code page against Qt's (ICU's), which it
// stands in for: every byte, every character.
class TestTextFile : public QObject {
    Q_OBJECT
private slots:
    void everyByteReadsAsQtReadsIt();
    void everyCharacterWritesAsQtWritesIt();
    void eachMissingCharacterIsOneQuestionMark_data();
    void eachMissingCharacterIsOneQuestionMark();
};

void TestTextFile::everyByteReadsAsQtReadsIt()
{
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(char(b));
    QStringDecoder qt("windows-1252");
    const QString read = textfile::decode(all);
    QCOMPARE(read, qt.decode(all));
    QVERIFY(!qt.hasError());
    // And back, byte for byte.
    QCOMPARE(textfile::encode(read), all);
}

void TestTextFile::everyCharacterWritesAsQtWritesIt()
{
    for (char32_t c = 1; c < 0x110000; c += c < 0x10000 ? 1 : 0x1001) {
        if (c >= 0xD800 && c < 0xE000)
            continue;
        const QString text = QString::fromUcs4(&c, 1);
        // A fresh encoder each time: Qt's keeps its error flag once set.
        QStringEncoder qt("windows-1252");
        const QByteArray byQt = qt.encode(text);
        const QByteArray expected = qt.hasError() ? QByteArray("?") : byQt;
        QVERIFY2(textfile::encode(text) == expected, qPrintable(QStringLiteral("U+%1").arg(uint(c), 4, 16)));
    }
}

void TestTextFile::eachMissingCharacterIsOneQuestionMark_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("a missing letter before others") << QString::fromUtf8("Łódź Æbelø") << QByteArray("?\xF3" "d? \xC6" "bel\xF8");
    QTest::newRow("beyond the first 65536") << QString::fromUtf8("\U0001F3B2 \u20AC") << QByteArray("? \x80");
    QTest::newRow("halves of a pair alone") << QString(QChar(0xDC00)) + QChar(0xD800) + QChar(u'x') << QByteArray("??x");
}

// A character the code page lacks becomes one '?' and takes nothing else
// with it.
void TestTextFile::eachMissingCharacterIsOneQuestionMark()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QCOMPARE(textfile::encode(text), bytes);
}

QTEST_APPLESS_MAIN(TestTextFile)
#include "tst_textfile.moc"
