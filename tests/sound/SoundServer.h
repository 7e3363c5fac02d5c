#pragma once

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

#include <memory>
#include <vector>

// A private PulseAudio server for a test, in runtime and home folders of its
// own: a null sink, kept running by a silent stream (an idle null sink holds
// back a new stream for up to two seconds), and a recorder on the sink's
// monitor to prove what was heard. Everything it starts is stopped when it is
// destroyed, also after a failed check.
class SoundServer {
public:
    SoundServer();
    ~SoundServer();
    SoundServer(const SoundServer&) = delete;
    SoundServer& operator=(const SoundServer&) = delete;

    static bool installed();

    // Starts the server, the keep-alive stream and, when asked, the recorder;
    // on failure says why in `why`.
    bool start(QString* why, bool record = true);

    // Points this process's sound client at this server.
    void useFromThisProcess() const;

    // Points this process's sound client at an empty folder: no server at all.
    static void useNoServer(const QString& emptyFolder);

    // Stops and resumes the server process, for a server that stops answering.
    void freeze();
    void thaw();

    // Recording of the sink, 44100 Hz, two channels of 16-bit samples.
    qint64 mark() const;
    QByteArray recordedSince(qint64 mark, int settleMs = 300) const;

    // Frames in which either channel is louder than `threshold` of full scale.
    static int loudFrames(const QByteArray& recording, double threshold = 0.05);

    static constexpr int recordingRate = 44100;

private:
    QProcessEnvironment environment() const;
    bool runs(const QStringList& pactlArgs, QByteArray* output = nullptr) const;
    QProcess* launch(const QString& program, const QStringList& args, const QString& outputFile);
    QString log() const;

    QTemporaryDir dir_;
    std::vector<std::unique_ptr<QProcess>> processes_; // in start order
    QProcess* server_ = nullptr;
    bool frozen_ = false;
};
