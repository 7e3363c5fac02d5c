/*
 * Runs a private PulseAudio server with a null sink, so that sound played by a test can be
 * recorded and measured without a sound card. start brings up the server, a silent stream and, if
 * wanted, a recorder, waiting for each to work before going on. A test then points its own process
 * at the server, notes a position with mark, plays, and passes what recordedSince returns to
 * loudFrames. All child processes belong to processes_, and server_ only points at one of them,
 * for freeze and thaw.
 */
#include "SoundServer.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QThread>

#include <csignal>
#include <cstdlib>

namespace {

const QString runtimeDir = QStringLiteral("run");
const QString homeDir = QStringLiteral("home");
const QString recordingFile = QStringLiteral("monitor.raw");
// Also a switch: launch compares its output file with this name to decide whether error messages
// are kept.
const QString serverLog = QStringLiteral("pulseaudio.log");

// Polls `ready` every 20 ms until it holds or `ms` have passed.
template<typename Ready>
bool waitFor(int ms, Ready ready)
{
    // The condition is tested before the deadline, so it gets at least one try. Time spent inside
    // it counts too, and a slow call can overrun the limit: one through runs may take 5 seconds by
    // itself.
    QDeadlineTimer deadline(ms);
    while (!ready()) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(20);
    }
    return true;
}

} // namespace

SoundServer::SoundServer()
{
    QDir(dir_.path()).mkpath(runtimeDir);
    QDir(dir_.path()).mkpath(homeDir);
}

SoundServer::~SoundServer()
{
    // A stopped process does not act on the terminate signal until it is continued, so a frozen
    // server would sit out the whole 3 seconds and then have to be killed.
    thaw();
    // Last started, first stopped: the recorder and the keep-alive stream
    // before the server they talk to.
    for (auto it = processes_.rbegin(); it != processes_.rend(); ++it) {
        QProcess& p = **it;
        if (p.state() == QProcess::NotRunning)
            continue;
        p.terminate();
        if (!p.waitForFinished(3000)) {
            p.kill();
            p.waitForFinished(3000);
        }
    }
}

bool SoundServer::installed()
{
    return !QStandardPaths::findExecutable(QStringLiteral("pulseaudio")).isEmpty()
        && !QStandardPaths::findExecutable(QStringLiteral("pacat")).isEmpty()
        && !QStandardPaths::findExecutable(QStringLiteral("pactl")).isEmpty();
}

// Gives child processes a home and runtime folder of their own, which keeps the user's PulseAudio
// settings and running server out of the test. PULSE_SINK and PULSE_SOURCE are removed because
// they would choose devices by names that this server does not have.
QProcessEnvironment SoundServer::environment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir_.filePath(runtimeDir));
    env.insert(QStringLiteral("HOME"), dir_.filePath(homeDir));
    env.insert(QStringLiteral("PULSE_SERVER"), QStringLiteral("unix:") + dir_.filePath(runtimeDir + "/pulse/native"));
    env.remove(QStringLiteral("PULSE_SINK"));
    env.remove(QStringLiteral("PULSE_SOURCE"));
    return env;
}

// Output goes to a file or is dropped, never into a pipe, so a child cannot block because nobody
// reads it. Returns null if the program does not start within 5 seconds.
QProcess* SoundServer::launch(const QString& program, const QStringList& args, const QString& outputFile)
{
    auto p = std::make_unique<QProcess>();
    p->setProcessEnvironment(environment());
    p->setWorkingDirectory(dir_.path());
    p->setStandardInputFile(QProcess::nullDevice());
    if (outputFile.isEmpty()) {
        p->setStandardOutputFile(QProcess::nullDevice());
        p->setStandardErrorFile(QProcess::nullDevice());
    } else if (outputFile == serverLog) {
        p->setProcessChannelMode(QProcess::MergedChannels);
        p->setStandardOutputFile(dir_.filePath(outputFile));
    } else {
        // For the recorder this file holds raw samples, so messages must not be mixed into it.
        p->setStandardOutputFile(dir_.filePath(outputFile));
        p->setStandardErrorFile(QProcess::nullDevice());
    }
    p->start(program, args);
    QProcess* raw = p.get();
    // Stored even if the start fails. The process object itself does not move, so the returned
    // pointer stays valid as long as processes_ keeps it.
    processes_.push_back(std::move(p));
    return raw->waitForStarted(5000) ? raw : nullptr;
}

bool SoundServer::runs(const QStringList& pactlArgs, QByteArray* output) const
{
    QProcess p;
    p.setProcessEnvironment(environment());
    p.start(QStringLiteral("pactl"), pactlArgs);
    if (!p.waitForFinished(5000)) {
        p.kill();
        p.waitForFinished();
        return false;
    }
    // Filled even if pactl reports an error, but left untouched if it does not finish in time.
    if (output)
        *output = p.readAllStandardOutput();
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

QString SoundServer::log() const
{
    QFile f(dir_.filePath(serverLog));
    return f.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(f.readAll()) : QString();
}

// On failure the reason goes to why, which must not be null, and whatever was already started runs
// on until the destructor. The server stays in the foreground so that its process id is the one
// freeze needs, and -n skips the default script, leaving just the two modules named here.
bool SoundServer::start(QString* why, bool record)
{
    // As root the server warns that it wants --system, and runs all the same.
    server_ = launch(QStringLiteral("pulseaudio"),
                     {"--daemonize=no", "--system=false", "--exit-idle-time=-1", "-n", "--disable-shm=yes",
                      "--load=module-null-sink sink_name=nullsink", "--load=module-native-protocol-unix"},
                     serverLog);
    if (!server_) {
        *why = QStringLiteral("pulseaudio did not start");
        return false;
    }
    // A started process does not yet accept connections, so pactl is asked again until it gets an
    // answer.
    if (!waitFor(10000, [&] { return server_->state() != QProcess::Running || runs({"info"}); })
        || server_->state() != QProcess::Running) {
        *why = QStringLiteral("pulseaudio did not come up:\n") + log();
        return false;
    }

    // Endless silence keeps the null sink in its RUNNING state between the test's own sounds, and
    // adds nothing to the loud frames.
    if (!launch(QStringLiteral("pacat"),
                {"--latency-msec=20", "--raw", "--format=s16le", "--rate=44100", "--channels=2", "/dev/zero"}, {})) {
        *why = QStringLiteral("the keep-alive stream did not start");
        return false;
    }
    QByteArray sinks;
    if (!waitFor(5000, [&] { return runs({"list", "short", "sinks"}, &sinks) && sinks.contains("RUNNING"); })) {
        *why = QStringLiteral("the null sink is not running: ") + QString::fromLocal8Bit(sinks);
        return false;
    }

    if (!record)
        return true;
    if (!launch(QStringLiteral("pacat"),
                {"--record", "--raw", "--device=nullsink.monitor", "--format=s16le", "--rate=44100", "--channels=2",
                 "--latency-msec=20"},
                recordingFile)) {
        *why = QStringLiteral("the recorder did not start");
        return false;
    }
    // Waits for the first whole frame, so that the recorder is already at work when the caller
    // plays something.
    if (!waitFor(5000, [&] { return mark() > 0; })) {
        *why = QStringLiteral("the recorder records nothing");
        return false;
    }
    return true;
}

// Changes the environment of the whole process and does not restore it. Call it before the first
// connection to the server, because the client library looks these variables up when it connects.
void SoundServer::useFromThisProcess() const
{
    const QProcessEnvironment env = environment();
    for (const char* name : {"XDG_RUNTIME_DIR", "HOME", "PULSE_SERVER"})
        qputenv(name, env.value(QString::fromLatin1(name)).toLocal8Bit());
}

// Names a socket in a folder where nothing listens, so that connecting fails.
void SoundServer::useNoServer(const QString& emptyFolder)
{
    qputenv("XDG_RUNTIME_DIR", emptyFolder.toLocal8Bit());
    qputenv("PULSE_SERVER", (QStringLiteral("unix:") + emptyFolder + "/native").toLocal8Bit());
}

// A stopped server keeps its connections open but answers nothing, so clients meet a server that
// hangs, not one that is gone.
void SoundServer::freeze()
{
    if (server_ && !frozen_) {
        ::kill(pid_t(server_->processId()), SIGSTOP);
        frozen_ = true;
    }
}

void SoundServer::thaw()
{
    if (server_ && frozen_) {
        ::kill(pid_t(server_->processId()), SIGCONT);
        frozen_ = false;
    }
}

qint64 SoundServer::mark() const
{
    const qint64 size = QFileInfo(dir_.filePath(recordingFile)).size();
    // A frame is two channels of two bytes each, so 1003 bytes count as 1000. A recording read
    // from within a frame would have its samples out of step.
    return size - size % 4; // on a frame boundary
}

QByteArray SoundServer::recordedSince(qint64 mark, int settleMs) const
{
    QThread::msleep(settleMs); // the last of the sound is still on its way through the monitor
    QFile f(dir_.filePath(recordingFile));
    if (!f.open(QIODevice::ReadOnly) || !f.seek(mark))
        return {};
    return f.readAll();
}

// Counts a frame once, even if both channels exceed the threshold, which is a fraction of full
// scale: 0.1 gives a limit of 3276. An incomplete frame at the end is dropped by the division.
int SoundServer::loudFrames(const QByteArray& recording, double threshold)
{
    const auto* s = reinterpret_cast<const int16_t*>(recording.constData());
    const qsizetype frames = recording.size() / 4;
    const int limit = int(threshold * 32768);
    int loud = 0;
    for (qsizetype i = 0; i < frames; ++i)
        if (std::abs(s[2 * i]) > limit || std::abs(s[2 * i + 1]) > limit)
            ++loud;
    return loud;
}
