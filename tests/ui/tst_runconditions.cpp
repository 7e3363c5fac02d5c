#include "PathKinds.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

// The game itself in a child process, in the conditions a desktop may put
// it in: ended by a signal, with odd things where its settings store keeps
// its files, and without a display.
class TestRunConditions : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void signalEndsLikeExit_data();
    void signalEndsLikeExit();
    void secondSignalEndsAtOnce();
    void oddStoreFile_data();
    void oddStoreFile();
    void noDisplay_data();
    void noDisplay();

private:
    // Starts the game in dir, its settings store in dir too, on the
    // offscreen platform with no display set, after `changes` to the
    // environment ("NAME=value" sets, "NAME" removes).
    static bool start(QProcess& game, const QTemporaryDir& dir, const QStringList& changes = {});
    static QByteArray settingsFile(const QTemporaryDir& dir);
    // Waits until the game has loaded its dice board, which writes the
    // settings file; false when that takes longer than a slow start.
    bool waitForLoad(QProcess& game, const QTemporaryDir& dir) const;
    static QString storeFile(const QTemporaryDir& dir) { return dir.filePath(QStringLiteral("Kwintop/Kwintop.conf")); }

    int m_startMs = 0;
};

bool TestRunConditions::start(QProcess& game, const QTemporaryDir& dir, const QStringList& changes)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* var : {"HOME", "XDG_CONFIG_HOME", "XDG_RUNTIME_DIR"})
        env.insert(QString::fromLatin1(var), dir.path());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    for (const char* var : {"DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET", "XDG_SESSION_TYPE"})
        env.remove(QString::fromLatin1(var));
    for (const QString& change : changes) {
        const qsizetype eq = change.indexOf(QLatin1Char('='));
        if (eq < 0)
            env.remove(change);
        else
            env.insert(change.left(eq), change.mid(eq + 1));
    }
    game.setProcessEnvironment(env);
    game.setWorkingDirectory(dir.path());
    game.start(QStringLiteral(KWINTOP_EXECUTABLE), {});
    return game.waitForStarted(10000);
}

QByteArray TestRunConditions::settingsFile(const QTemporaryDir& dir)
{
    QFile f(dir.filePath(QStringLiteral("kwintop.cfg")));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool TestRunConditions::waitForLoad(QProcess& game, const QTemporaryDir& dir) const
{
    QElapsedTimer clock;
    clock.start();
    while (settingsFile(dir).isEmpty() && game.state() == QProcess::Running && clock.elapsed() < 2 * m_startMs + 5000)
        QTest::qWait(20);
    return !settingsFile(dir).isEmpty();
}

void TestRunConditions::initTestCase()
{
    // How long an ordinary start takes here, to tell a slow start from one
    // that hangs.
    QTemporaryDir dir;
    QProcess game;
    QVERIFY(start(game, dir));
    QElapsedTimer clock;
    clock.start();
    while (settingsFile(dir).isEmpty() && clock.elapsed() < 60000 && game.state() == QProcess::Running)
        QTest::qWait(20);
    m_startMs = int(clock.elapsed());
    game.kill();
    game.waitForFinished();
    QCOMPARE(settingsFile(dir), QByteArray("\"W\",1,1\r\n"));
}

void TestRunConditions::signalEndsLikeExit_data()
{
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGTERM, as at shutdown") << SIGTERM;
    QTest::newRow("SIGHUP, as at logout") << SIGHUP;
    QTest::newRow("SIGINT, Ctrl+C") << SIGINT;
}

void TestRunConditions::signalEndsLikeExit()
{
    // The store lacks the warning; the boards' unload writes all three.
    QFETCH(int, signal);
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("Kwintop")));
    {
        QFile f(storeFile(dir));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[Config]\nDieColor=B\nSound=0\n");
    }
    QProcess game;
    game.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QVERIFY(start(game, dir));
    QVERIFY(waitForLoad(game, dir));
    QCOMPARE(settingsFile(dir), QByteArray("\"B\",1,0\r\n"));

    ::kill(pid_t(game.processId()), signal);

    QVERIFY(game.waitForFinished(10000));
    QCOMPARE(game.exitStatus(), QProcess::NormalExit);
    QCOMPARE(game.exitCode(), 0);
    const QSettings store(storeFile(dir), QSettings::IniFormat);
    QCOMPARE(store.value(QStringLiteral("Config/DieColor")).toString(), QStringLiteral("B"));
    QCOMPARE(store.value(QStringLiteral("Config/Warning")).toString(), QStringLiteral("1"));
    QCOMPARE(store.value(QStringLiteral("Config/Sound")).toString(), QStringLiteral("0"));
}

void TestRunConditions::secondSignalEndsAtOnce()
{
    // Two signals arrive together while the game is stopped: the first
    // begins the close, the second ends the process before the close has
    // written anything.
    QTemporaryDir dir;
    QProcess game;
    game.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QVERIFY(start(game, dir));
    QVERIFY(waitForLoad(game, dir));

    const auto pid = pid_t(game.processId());
    ::kill(pid, SIGSTOP);
    ::kill(pid, SIGTERM);
    ::kill(pid, SIGINT);
    ::kill(pid, SIGCONT);

    QVERIFY(game.waitForFinished(10000));
    QCOMPARE(game.exitStatus(), QProcess::CrashExit);
    QVERIFY(!QFile::exists(storeFile(dir)));
}

void TestRunConditions::oddStoreFile_data()
{
    QTest::addColumn<QString>("name"); // under the configuration folder
    QTest::addColumn<PathKind>("kind");

    const QString store = QStringLiteral("Kwintop/Kwintop.conf");
    QTest::newRow("pipe as the store") << store << PathKind::Pipe;
    QTest::newRow("socket as the store") << store << PathKind::Socket;
    QTest::newRow("device as the store") << store << PathKind::Device;
    QTest::newRow("folder as the store") << store << PathKind::Folder;
    QTest::newRow("folder as the store's lock") << store + QStringLiteral(".lock") << PathKind::Folder;
    QTest::newRow("pipe as the shared file of all our programs") << QStringLiteral("Kwintop.conf") << PathKind::Pipe;
}

void TestRunConditions::oddStoreFile()
{
    QFETCH(QString, name);
    QFETCH(PathKind, kind);
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("Kwintop")));
    const QString why = pathkinds::make(QDir(dir.path()), name, kind, {});
    if (!why.isEmpty())
        QSKIP(qPrintable(why));

    // A game that hangs is ended by the test; it never holds the test up.
    QProcess game;
    QVERIFY(start(game, dir));
    const bool loaded = waitForLoad(game, dir);
    if (!loaded)
        game.kill();
    QVERIFY2(loaded, "the game did not start");
    QCOMPARE(settingsFile(dir), QByteArray("\"W\",1,1\r\n"));

    ::kill(pid_t(game.processId()), SIGTERM);
    const bool ended = game.waitForFinished(10000);
    if (!ended)
        game.kill();
    QVERIFY2(ended, "the game did not end");
    QCOMPARE(game.exitStatus(), QProcess::NormalExit);
    QCOMPARE(game.exitCode(), 0);

    // One line of the game's own (among what the platform may say) tells
    // why the settings are not kept, and nothing was written.
    QByteArrayList lines;
    for (const QByteArray& line : game.readAllStandardError().split('\n')) {
        if (line.startsWith("kwintop:"))
            lines << line;
    }
    QCOMPARE(lines.size(), 1);
    QVERIFY2(lines[0].contains(QFile::encodeName(dir.filePath(name))), lines[0].constData());
    QVERIFY(pathkinds::unchanged(QDir(dir.path()), name, kind));
    if (name.endsWith(QLatin1String(".lock")))
        QVERIFY(!QFile::exists(storeFile(dir)));
}

void TestRunConditions::noDisplay_data()
{
    QTest::addColumn<QStringList>("changes");
    QTest::addColumn<QString>("named"); // what the message names

    QTest::newRow("none set") << QStringList{"QT_QPA_PLATFORM"} << "neither DISPLAY nor WAYLAND_DISPLAY is set";
    // No X server answers on a display of this number.
    QTest::newRow("dead X display") << QStringList{"QT_QPA_PLATFORM", "DISPLAY=:4093"} << "X display \":4093\"";
    QTest::newRow("dead Wayland display")
        << QStringList{"QT_QPA_PLATFORM", "WAYLAND_DISPLAY=kwintop-none"} << "Wayland display \"kwintop-none\"";
    QTest::newRow("X asked for, none set") << QStringList{"QT_QPA_PLATFORM=xcb"} << "DISPLAY";
}

void TestRunConditions::noDisplay()
{
    QFETCH(QStringList, changes);
    QFETCH(QString, named);
    QTemporaryDir dir;
    QProcess game;
    QVERIFY(start(game, dir, changes));
    const bool ended = game.waitForFinished(10000);
    if (!ended)
        game.kill();
    QVERIFY2(ended, "the game did not end");

    // An ordinary exit, no abort and so no core.
    QCOMPARE(game.exitStatus(), QProcess::NormalExit);
    QCOMPARE(game.exitCode(), 1);
    const QByteArray said = game.readAllStandardError();
    QCOMPARE(said.count('\n'), 1);
    QVERIFY2(said.contains(named.toUtf8()), said.constData());
    QVERIFY(settingsFile(dir).isEmpty());
}

QTEST_GUILESS_MAIN(TestRunConditions)
#include "tst_runconditions.moc"
