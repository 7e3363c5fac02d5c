/*
 * Checks how settings and access codes travel between the game's structs and its files on disk.
 * Each test gets a fresh temporary folder with a user and a system-wide branch, and QSettings is
 * pointed there before the code under test opens a store. Tests then plant values, through
 * QSettings or as raw file bytes, run the read, write or load under test, and compare both the
 * struct fields and the bytes left on disk. Rows from the data functions carry the input together
 * with the expected outcome.
 */
#include "AccessCodes.h"
#include "ConfigFile.h"
#include "SettingsStore.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace kwintop;

namespace {

// Digests written out by hand (printf %s 'text' | sha256sum), so the tests
// do not take the code's word for them.
const char* const MarbleDigest = "a9dd98f82c7de3323b17d5f79acfdf51b30c779a45e97619a3fc98b7d83bab89";
const char* const TulipDigest = "6a6b46521e000c1084dc8f9c1f32876a965302fd0008a1cf54cd75ec15b7cb93";
// This digest and the next stand for codes set in a file. They differ from the two built-in ones,
// so a result shows whether the file or the default won.
const char* const NewcodeDigest = "83460198e5302bac9b6255711566ff11b62f003136105338af51a3935b8fa54f";
const char* const GateDigest = "c974e17b8e7321ce8c12983de3d0ed4a289821f579bbe0925b0181a4bc8e8d80";

// A file that cannot be opened gives the same empty array as an empty file, so callers compare
// against text that is not empty.
QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void put(const QString& path, const QByteArray& bytes)
{
    // The store's folder does not exist yet in a fresh temporary directory, and opening a file for
    // writing does not create its parents. QVERIFY returns from this helper alone: the running
    // test is marked as failed, but its next statement still runs.
    QVERIFY(QDir().mkpath(QFileInfo(path).path()));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

} // namespace

// Qt Test runs the private slots in the order declared here and takes the rows for a slot from the
// one with the same name plus _data. init and cleanup surround each row, while a _data slot runs
// before init. m_dir is therefore null in the _data slots, and they must not call userFile or
// systemFile.
class TestSettingsStore : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void numberOf_data();
    void numberOf();
    void readsDefaultsFromEmptyStore();
    void readsStoredValues_data();
    void readsStoredValues();
    void writesValuesAsText();
    void askBeforeBestPlay_data();
    void askBeforeBestPlay();
    void saveConfigWritesOneLine_data();
    void saveConfigWritesOneLine();
    void digestIsSha256Hex_data();
    void digestIsSha256Hex();
    void loadsAccessCodes_data();
    void loadsAccessCodes();
    void refusesBinaryValues_data();
    void refusesBinaryValues();

private:
    // These paths must match what QSettings builds from init: the folder given to setPath, then
    // the organisation as a folder, then the application name with .conf. If they differ, planted
    // files are not found and written ones are not seen.
    QString userFile() const { return m_dir->filePath("user/Kwintop/Kwintop.conf"); }
    QString systemFile() const { return m_dir->filePath("system/Kwintop/Kwintop.conf"); }

    // Owns the folder for one row; destroying the object deletes the folder and what is in it.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestSettingsStore::init()
{
    // Each test gets stores of its own, the system-wide one included, so
    // nothing on this machine leaks in and nothing is left behind.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // setPath affects only QSettings objects made afterwards, so this has to come before a test
    // creates a store.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_dir->filePath("user"));
    QSettings::setPath(QSettings::NativeFormat, QSettings::SystemScope, m_dir->filePath("system"));
}

void TestSettingsStore::cleanup()
{
    m_dir.reset();
}

void TestSettingsStore::numberOf_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("number");

    QTest::newRow("0") << "0" << 0;
    QTest::newRow("1") << "1" << 1;
    QTest::newRow("2") << "2" << 2;
    QTest::newRow("leading blank") << " 2" << 2;
    QTest::newRow("leading tab and blank") << "\t 1" << 1;
    // Exact halves go to the even neighbour: 1.5 and 2.5 both give 2, and 0.5 gives 0. The
    // smallest excess breaks the tie, so 2.5000001 gives 3. Rounding halves away from zero would
    // fail on 2.5 and 0.5.
    QTest::newRow("half rounds to even, up") << "1.5" << 2;
    QTest::newRow("half rounds to even, down") << "2.5" << 2;
    QTest::newRow("half of zero") << "0.5" << 0;
    QTest::newRow("just above a half") << "2.5000001" << 3;
    QTest::newRow("below a half") << "2.49" << 2;
    QTest::newRow("negative half") << "-1.5" << -2;
    QTest::newRow("no whole part") << ".7" << 1;
    // Text that does not start with a number counts as 0 and not as an error. The readers build on
    // this: 0 is a valid setting, so such text does not bring back the default.
    QTest::newRow("not a number") << "abc" << 0;
    QTest::newRow("empty") << "" << 0;
    QTest::newRow("sign alone") << "-" << 0;
    QTest::newRow("negative") << "-1" << -1;
    QTest::newRow("plus sign") << "+2" << 2;
    QTest::newRow("number then text") << "12abc" << 12;
    QTest::newRow("blank ends the number") << "1 2" << 1;
    // Values outside 16 bits stop at the nearest end of the range. Plain narrowing would wrap
    // instead, turning -40000 into 25536.
    QTest::newRow("beyond 16 bits") << "99999999999" << 32767;
    QTest::newRow("below 16 bits") << "-40000" << -32768;
}

void TestSettingsStore::numberOf()
{
    QFETCH(QString, stored);
    QFETCH(int, number);
    // QCOMPARE wants the same type on both sides, hence the conversion to the column's int.
    QCOMPARE(int(SettingsStore::numberOf(stored)), number);
}

void TestSettingsStore::readsDefaultsFromEmptyStore()
{
    // Every field starts away from its default, so the test passes only if read assigns all three
    // even though no key exists.
    ModKwintop mod;
    mod.DieColor = "B";
    mod.WarnOnZero = 0;
    mod.SoundOn = 2;

    SettingsStore().read(mod);

    QCOMPARE(mod.DieColor, std::string("W"));
    QCOMPARE(mod.WarnOnZero, int16_t(1));
    QCOMPARE(mod.SoundOn, int16_t(1));
}

void TestSettingsStore::readsStoredValues_data()
{
    QTest::addColumn<QString>("dieColor");
    QTest::addColumn<QString>("warning");
    QTest::addColumn<QString>("sound");
    QTest::addColumn<QString>("dieColorRead");
    QTest::addColumn<int>("warnOnZero");
    QTest::addColumn<int>("soundOn");

    QTest::newRow("own values") << "R" << "0" << "2" << "R" << 0 << 2;
    // Check box values pass through the same conversion as numberOf: the blank before 2 is skipped
    // and 1.5 rounds to 2, both within 0..2.
    QTest::newRow("converted texts") << "B" << " 2" << "1.5" << "B" << 2 << 2;
    // Neither text holds a number, so both become 0. That is a valid state and is kept, where a
    // missing key would have given 1.
    QTest::newRow("texts without a number") << "W" << "abc" << "" << "W" << 0 << 0;
    // A check box has three states; any other number reads as the default.
    QTest::newRow("numbers outside 0..2") << "W" << "5" << "-1" << "W" << 1 << 1;
    // The colour is not checked against a list on reading. The non-ASCII letter also shows that it
    // arrives as UTF-8 in the std::string.
    QTest::newRow("unknown colour kept as stored")
        << QString::fromUtf8("Grün") << "1" << "0" << QString::fromUtf8("Grün") << 1 << 0;
}

void TestSettingsStore::readsStoredValues()
{
    QFETCH(QString, dieColor);
    QFETCH(QString, warning);
    QFETCH(QString, sound);
    QFETCH(QString, dieColorRead);
    QFETCH(int, warnOnZero);
    QFETCH(int, soundOn);
    {
        // The inner block ends this object before the read below; its destructor writes pending
        // changes to the file.
        QSettings store("Kwintop", "Kwintop");
        store.setValue("Config/DieColor", dieColor);
        store.setValue("Config/Warning", warning);
        store.setValue("Config/Sound", sound);
    }

    ModKwintop mod;
    SettingsStore().read(mod);

    QCOMPARE(QString::fromStdString(mod.DieColor), dieColorRead);
    QCOMPARE(int(mod.WarnOnZero), warnOnZero);
    QCOMPARE(int(mod.SoundOn), soundOn);
}

void TestSettingsStore::writesValuesAsText()
{
    // Two writes in a row, the second with different values, show that existing keys are replaced.
    SettingsStore().write("W", 1, 1);
    SettingsStore().write("R", 0, 2);

    const QList<QByteArray> lines = contents(userFile()).split('\n');
    // Whole lines are compared, so a number stored with quotes or in a type wrapper of QSettings
    // would not match.
    QVERIFY(lines.contains("[Config]"));
    QVERIFY(lines.contains("DieColor=R"));
    QVERIFY(lines.contains("Warning=0"));
    QVERIFY(lines.contains("Sound=2"));

    // What the next run starts with.
    ModKwintop mod;
    SettingsStore().read(mod);
    QCOMPARE(mod.DieColor, std::string("R"));
    QCOMPARE(mod.WarnOnZero, int16_t(0));
    QCOMPARE(mod.SoundOn, int16_t(2));
}

void TestSettingsStore::askBeforeBestPlay_data()
{
    QTest::addColumn<QString>("stored"); // null: no key
    QTest::addColumn<bool>("ask");
    QTest::newRow("no key: asks") << QString() << true;
    QTest::newRow("0: does not ask") << "0" << false;
    QTest::newRow("1: asks") << "1" << true;
    // Only 0 and 1 are accepted here, so 2 falls back to asking. The next row differs: its text
    // converts to 0, which is in range and means not asking.
    QTest::newRow("outside 0..1 reads as the default") << "2" << true;
    QTest::newRow("no number") << "no" << false;
}

void TestSettingsStore::askBeforeBestPlay()
{
    QFETCH(QString, stored);
    QFETCH(bool, ask);
    // A null string plants nothing and leaves the key missing. The temporary QSettings in the next
    // statement is destroyed at its end, so the value is written before the store reads it.
    if (!stored.isNull())
        QSettings("Kwintop", "Kwintop").setValue("BestPlay/AskFirst", stored);
    QCOMPARE(SettingsStore().askBeforeBestPlay(), ask);

    // Kept beside the player's three settings, which it leaves alone.
    SettingsStore().write("R", 0, 2);
    // Storing the opposite of the expected answer makes sure the value really changes in each row,
    // including the one that began without a key.
    SettingsStore().setAskBeforeBestPlay(!ask);
    QCOMPARE(SettingsStore().askBeforeBestPlay(), !ask);
    const QList<QByteArray> lines = contents(userFile()).split('\n');
    QVERIFY(lines.contains("[BestPlay]"));
    QVERIFY(lines.contains(ask ? "AskFirst=0" : "AskFirst=1"));
    QSettings store("Kwintop", "Kwintop");
    store.beginGroup("Config");
    // The list comparison depends on order, and the names are in alphabetical order. An AskFirst
    // key written to the wrong group would show up here as a fourth entry.
    QCOMPARE(store.childKeys(), QStringList({"DieColor", "Sound", "Warning"}));
}

void TestSettingsStore::saveConfigWritesOneLine_data()
{
    QTest::addColumn<QString>("dieColor");
    QTest::addColumn<int>("warning");
    QTest::addColumn<int>("sound");
    QTest::addColumn<QByteArray>("line");

    QTest::newRow("defaults") << "W" << 1 << 1 << QByteArray("\"W\",1,1\r\n");
    QTest::newRow("red, unticked, greyed") << "R" << 0 << 2 << QByteArray("\"R\",0,2\r\n");
    QTest::newRow("negative number") << "B" << -1 << 0 << QByteArray("\"B\",-1,0\r\n");
    QTest::newRow("empty colour") << "" << 1 << 1 << QByteArray("\"\",1,1\r\n");
    // The file uses one byte per character: the accented letter must be the single byte EB, where
    // UTF-8 would write two.
    QTest::newRow("code page letter") << QString::fromUtf8("Zë") << 1 << 1 << QByteArray("\"Z\xeb\",1,1\r\n");
    QTest::newRow("double quote kept off the line")
        << "A\"B" << 1 << 1 << QByteArray("\"A'B\",1,1\r\n");
}

void TestSettingsStore::saveConfigWritesOneLine()
{
    QFETCH(QString, dieColor);
    QFETCH(int, warning);
    QFETCH(int, sound);
    QFETCH(QByteArray, line);
    const QDir dir(m_dir->path());
    ModKwintop mod;
    // The first save leaves a longer line than any row produces. If the second save did not cut
    // the file, the tail of this text would remain and the comparison of the full contents would
    // fail.
    mod.DieColor = "Something longer than the next line";
    mod.WarnOnZero = 2;
    QVERIFY(SaveConfig(mod, dir));

    mod.DieColor = dieColor.toStdString();
    mod.WarnOnZero = int16_t(warning);
    mod.SoundOn = int16_t(sound);
    QVERIFY(SaveConfig(mod, dir));

    QCOMPARE(contents(dir.filePath("kwintop.cfg")), line);
}

void TestSettingsStore::digestIsSha256Hex_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("digest");

    QTest::newRow("unlock default") << "marble" << MarbleDigest;
    QTest::newRow("five-roll default") << "tulip" << TulipDigest;
    QTest::newRow("letter case counts")
        << "Marble" << "6c6bb0a51a20223ed4a3ad8ede695f23b03960ac8780cd16ffc57617d5f043b8";
    QTest::newRow("empty") << "" << "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";
    // The accented letter takes two bytes, so the digest covers four bytes for three letters.
    // Hashing the text in another encoding would give a different result.
    QTest::newRow("UTF-8 bytes") << QString::fromUtf8("Zoë")
                                 << "c6a12698582fc1104ea24107a2d7268145ff06ef859707729d01fd060897f067";
}

void TestSettingsStore::digestIsSha256Hex()
{
    QFETCH(QString, typed);
    QFETCH(QString, digest);
    QCOMPARE(QString::fromStdString(AccessCodes::digest(typed.toStdString())), digest);
}

void TestSettingsStore::loadsAccessCodes_data()
{
    QTest::addColumn<QByteArray>("systemConf"); // empty: no file
    QTest::addColumn<QByteArray>("userConf");
    QTest::addColumn<QString>("unlock");
    QTest::addColumn<QString>("cheat");

    // Key lines without a section header, so the rows can join one or both under a single header.
    const QByteArray newcode = QByteArray("Unlock=") + NewcodeDigest + "\n";
    const QByteArray gate = QByteArray("Cheat=") + GateDigest + "\n";

    QTest::newRow("built-in codes") << QByteArray() << QByteArray() << MarbleDigest << TulipDigest;
    // Each code falls back separately: the file replaces the unlock digest while the cheat digest
    // stays built in.
    QTest::newRow("system-wide, one code")
        << "[AccessCodes]\n" + newcode << QByteArray() << NewcodeDigest << TulipDigest;
    QTest::newRow("per-user, both codes")
        << QByteArray() << "[AccessCodes]\n" + newcode + gate << NewcodeDigest << GateDigest;
    // Both files set Unlock and the player's value wins. It is the tulip digest, which differs
    // from both the system-wide value and the built-in unlock default, so neither can pass for it.
    QTest::newRow("per-user over system-wide")
        << "[AccessCodes]\n" + newcode << "[AccessCodes]\n" + gate + "Unlock=" + TulipDigest + "\n"
        << TulipDigest << GateDigest;
    // The digest is expected back in lower case and without blanks, the form that
    // AccessCodes::digest produces.
    QTest::newRow("upper-case hex and blanks")
        << QByteArray() << "[AccessCodes]\nUnlock = " + QByteArray(NewcodeDigest).toUpper() + " \n"
        << NewcodeDigest << TulipDigest;
    // A code written in the clear, or anything else that is not a digest,
    // locks its mode rather than falling back to the well-known code.
    QTest::newRow("not a digest switches the code off")
        << QByteArray() << QByteArray("[AccessCodes]\nUnlock=newcode\nCheat=\n") << "" << "";
    // A file that exists but has no AccessCodes section counts as setting no codes, unlike a key
    // with a bad value.
    QTest::newRow("settings of the player alone")
        << QByteArray() << QByteArray("[Config]\nDieColor=R\n") << MarbleDigest << TulipDigest;
}

void TestSettingsStore::loadsAccessCodes()
{
    QFETCH(QByteArray, systemConf);
    QFETCH(QByteArray, userConf);
    QFETCH(QString, unlock);
    QFETCH(QString, cheat);
    if (!systemConf.isEmpty())
        put(systemFile(), systemConf);
    if (!userConf.isEmpty())
        put(userFile(), userConf);

    ModKwintop mod;
    AccessCodes::load(mod);

    QCOMPARE(QString::fromStdString(mod.UnlockPassword), unlock);
    QCOMPARE(QString::fromStdString(mod.CheatPassword), cheat);
}

void TestSettingsStore::refusesBinaryValues_data()
{
    QTest::addColumn<bool>("systemWide");
    QTest::addColumn<QByteArray>("conf");
    QTest::addColumn<bool>("refused");
    QTest::addColumn<QString>("dieColor"); // as read

    // Found by fuzzing: a count inside the value asks QSettings for 25 GB.
    const QByteArray gigabytes = QByteArray::fromBase64(
        "W0NvbmZpZ291bmQ9IjEuNTAwMDAwMSIKCltHZW5lcmFsXQp4PUBWYXJpYW50KFwwXDBcMAtc/////3g3ZikKXHhdCgAAAABEKTB6X3NldHRp"
        "bmdpKFIpCldhcm5pbmc9MSwgMgpTb3VuZD0iMS4=");
    // Refused rows built on this expect W although the file says R, which shows that one bad value
    // discards the whole file. Its section header also places the Sound lines that follow in
    // Config.
    const QByteArray red = "[Config]\nDieColor=R\n";
    QTest::newRow("a count asking for gigabytes") << false << gigabytes << true << "W";
    // The check covers the whole file, including sections the game does not use. The doubled
    // backslashes reach the file as single ones, where they are escapes of the settings format.
    QTest::newRow("in a section of its own") << false << red + "[Other]\nx=@Variant(\\0\\0\\0\\x2\\0\\0\\0\\x1)\n"
                                             << true << "W";
    QTest::newRow("system-wide") << true << red + "Sound=@Variant(\\0\\0\\0\\x2\\0\\0\\0\\x1)\n" << true << "W";
    QTest::newRow("date and time") << false << red + "Sound=@DateTime(\\0)\n" << true << "W";
    QTest::newRow("at sign in hexadecimal") << false << red + "Sound=\\x40Variant(\\0)\n" << true << "W";
    QTest::newRow("at sign in octal") << false << red + "Sound=\\100Variant(\\0)\n" << true << "W";
    // The escape is cut to 16 bits, so 10040 leaves 0040, the code of the at sign. A check that
    // compared the full number would miss it.
    QTest::newRow("hexadecimal past 16 bits") << false << red + "Sound=\\x10040Variant(\\0)\n" << true << "W";
    QTest::newRow("quoted, second in a list") << false << red + "Sound=1, \"@Variant(\\0)\"\n" << true << "W";
    QTest::newRow("continued line") << false << red + "Sound= \\\n@Variant(\\0)\n" << true << "W";

    // Text that only looks like it is read as text.
    QTest::newRow("at sign doubled by the store") << false << QByteArray("[Config]\nDieColor=@@Variant(R)\n") << false
                                                  << "@Variant(R)";
    // An at sign in front is not enough for refusal: this wrapper holds plain bytes and reads as
    // its content.
    QTest::newRow("byte array") << false << QByteArray("[Config]\nDieColor=@ByteArray(R)\n") << false << "R";
    QTest::newRow("no at sign") << false << QByteArray("[Config]\nDieColor=Variant(R)\n") << false << "Variant(R)";
    QTest::newRow("escaped at sign, no binary") << false << QByteArray("[Config]\nDieColor=\\x40R\n") << false << "@R";
}

void TestSettingsStore::refusesBinaryValues()
{
    QFETCH(bool, systemWide);
    QFETCH(QByteArray, conf);
    QFETCH(bool, refused);
    QFETCH(QString, dieColor);
    const QString path = systemWide ? systemFile() : userFile();
    put(path, conf);

    // The problem is asked for without a store object, after the file is in place.
    const QString problem = SettingsStore::fileProblem();
    QCOMPARE(!problem.isEmpty(), refused);
    ModKwintop mod;
    SettingsStore store;
    store.read(mod);
    QCOMPARE(QString::fromStdString(mod.DieColor), dieColor);
    if (!refused)
        return;

    // Told why, with the defaults for this run, and the file kept as it is.
    QVERIFY2(problem.contains(path), qPrintable(problem));
    QCOMPARE(int(mod.SoundOn), 1);
    // Both writers must leave a refused file alone. The comparison below is byte for byte, so even
    // a rewrite with equal values in another layout would fail.
    store.write("B", 0, 0);
    store.setAskBeforeBestPlay(false);
    QCOMPARE(contents(path), conf);
    // The access codes come from the same files, so a refused file must also leave the built-in
    // digest in force.
    AccessCodes::load(mod);
    QCOMPARE(QString::fromStdString(mod.UnlockPassword), QString::fromLatin1(MarbleDigest));
}

// Runs the tests with a QCoreApplication and no GUI. The moc file has to be included because the
// Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestSettingsStore)
#include "tst_settingsstore.moc"
