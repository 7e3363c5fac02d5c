#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/resource.h>

// The game itself, started in a folder of its own under a limit on the size
// of the files it may write. Going past the limit sends a signal whose
// default is to end the process; the game must see only a failed write.
class TestFileSizeLimit : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void keepsRunning_data();
    void keepsRunning();

private:
    // Starts the game; -1 for no limit.
    bool start(QProcess& game, const QTemporaryDir& dir, qint64 limit);
    QByteArray settingsFile(const QTemporaryDir& dir) const;

    int m_startMs = 0; // how long the game takes to write its settings file
};

bool TestFileSizeLimit::start(QProcess& game, const QTemporaryDir& dir, qint64 limit)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* var : {"HOME", "XDG_CONFIG_HOME", "XDG_RUNTIME_DIR"})
        env.insert(QString::fromLatin1(var), dir.path());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    game.setProcessEnvironment(env);
    game.setWorkingDirectory(dir.path());
    game.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    game.setChildProcessModifier([limit] {
        if (limit >= 0) {
            rlimit r{};
            ::getrlimit(RLIMIT_FSIZE, &r);
            r.rlim_cur = rlim_t(limit);
            ::setrlimit(RLIMIT_FSIZE, &r);
        }
    });
    game.start(QStringLiteral(KWINTOP_EXECUTABLE), {});
    return game.waitForStarted(10000);
}

QByteArray TestFileSizeLimit::settingsFile(const QTemporaryDir& dir) const
{
    QFile f(dir.filePath(QStringLiteral("kwintop.cfg")));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void TestFileSizeLimit::initTestCase()
{
    // Without a limit the game writes its settings file as it starts; the
    // time that takes is how long the rows below wait for the same write.
    QTemporaryDir dir;
    QProcess game;
    QVERIFY(start(game, dir, -1));
    QElapsedTimer clock;
    clock.start();
    while (settingsFile(dir).isEmpty() && clock.elapsed() < 30000 && game.state() == QProcess::Running)
        QTest::qWait(20);
    m_startMs = int(clock.elapsed());
    game.kill();
    game.waitForFinished();
    QCOMPARE(settingsFile(dir), QByteArray("\"W\",1,1\r\n"));
}

void TestFileSizeLimit::keepsRunning_data()
{
    QTest::addColumn<qint64>("limit");
    QTest::newRow("no file may grow") << qint64(0);
    QTest::newRow("a few bytes") << qint64(4);
}

void TestFileSizeLimit::keepsRunning()
{
    QFETCH(qint64, limit);
    QTemporaryDir dir;
    QProcess game;
    QVERIFY(start(game, dir, limit));

    QTest::qWait(2 * m_startMs + 1000);

    QVERIFY2(game.state() == QProcess::Running,
             qPrintable(QStringLiteral("the game ended, exit status %1, code %2").arg(game.exitStatus()).arg(game.exitCode())));
    game.kill();
    game.waitForFinished();
    // The write failed whole: no settings file, no temporary file.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

QTEST_GUILESS_MAIN(TestFileSizeLimit)
#include "tst_filesizelimit.moc"
