/*
 * Drives WavePlayer by its command words and through PlayerSound, timing the calls and counting
 * loud frames in a recording of the sink to tell what was really heard. initTestCase fills a
 * temporary folder with tones and with files that are no sound, and makes it the current folder,
 * so the tests can use bare names. Tests that listen go through NEED_SERVER, which skips or fails
 * them without a server and points this process at the shared one. The order there is fixed:
 * choose the server, take a mark, play, then read what was recorded since the mark.
 */
#include "PathKinds.h"
#include "PlayerSound.h"
#include "SoundServer.h"
#include "WavePlayer.h"

#include <QtTest>

#include <sndfile.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>

#include <sys/resource.h>
#include <unistd.h>

using namespace kwintop;

namespace {

// A sine tone at half of full scale, faded in and out over 5 ms.
bool writeTone(const QString& path, double seconds, int format, int channels, int rate, double freq = 440)
{
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = SF_FORMAT_WAV | format;
    SNDFILE* file = sf_open(path.toLocal8Bit().constData(), SFM_WRITE, &info);
    if (!file)
        return false;
    // Rounded, so that a product a hair below a whole number does not lose a frame.
    const auto frames = sf_count_t(std::lround(seconds * rate));
    const double fade = 0.005 * rate;
    std::vector<double> samples(std::size_t(frames * channels));
    for (sf_count_t i = 0; i < frames; ++i) {
        // The fades are 220.5 frames long at 44100 Hz: frame 0 has level 0, frame 110 about half,
        // and the last frame 0 again. Without them the tone would start and stop with a click.
        const double env = std::min({1.0, double(i) / fade, double(frames - 1 - i) / fade});
        const double x = 0.5 * env * std::sin(2 * M_PI * freq * double(i) / rate);
        for (int c = 0; c < channels; ++c)
            samples[std::size_t(i * channels + c)] = x;
    }
    const bool ok = sf_writef_double(file, samples.data(), frames) == frames;
    // The close comes first in the condition, so the file is closed even after a short write, and
    // a failing close also counts as failure.
    return sf_close(file) == 0 && ok;
}

double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// How much of a sound of `seconds` a recording must hold to count as heard
// whole: a sine at half scale is above the loudness threshold 93.6 % of the
// time, so a sound cut short by even a tenth fails this.
int heardWhole(double seconds)
{
    // For one second this asks for 38808 frames. The whole tone gives about 41280, and one cut
    // short by a tenth about 37150. The recorder's rate counts here, whatever the rate of the
    // file.
    return int(0.88 * seconds * SoundServer::recordingRate);
}

// A 16-bit stereo wave file of `bytes` sound data at 44100 Hz: a tone for the
// first half second, then silence that takes no room on disk.
bool writeLongSound(const QString& path, qint64 bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // Copies the number's bytes as they lie in memory, which is the order a RIFF file needs on a
    // little-endian machine. The explicit length keeps zero bytes, which would otherwise end the
    // string.
    auto le32 = [](quint32 v) { return QByteArray(reinterpret_cast<const char*>(&v), 4); };
    auto le16 = [](quint16 v) { return QByteArray(reinterpret_cast<const char*>(&v), 2); };
    // The RIFF size leaves out its own first 8 bytes, so the 44-byte header adds 36. Two channels
    // of 16 bits make 4 bytes a frame and 176400 bytes a second. Both sizes are 32-bit fields, so
    // `bytes` + 36 must stay below 4 GiB.
    QByteArray head = "RIFF" + le32(quint32(36 + bytes)) + "WAVEfmt " + le32(16) + le16(1) + le16(2)
        + le32(44100) + le32(44100 * 4) + le16(4) + le16(16) + "data" + le32(quint32(bytes));
    QByteArray tone;
    for (int i = 0; i < 22050; ++i) {
        const auto x = qint16(std::lround(16000 * std::sin(2 * M_PI * 440 * i / 44100.0)));
        tone += le16(quint16(x)) + le16(quint16(x));
    }
    // Growing the file leaves a hole that reads as zeros, which is silence in 16-bit samples.
    // `bytes` must be at least the 88200 of the tone, or resize would cut into it.
    return file.write(head) == head.size() && file.write(tone) == tone.size() && file.resize(head.size() + bytes);
}

// The most memory this process has held so far, in kilobytes.
long peakMemoryKb()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    // A high-water mark that never falls: memory taken and given back between two calls still
    // shows in their difference.
    return usage.ru_maxrss;
}

// The game's set-up of the player.
void setUp(WavePlayer& player)
{
    player.Notify = false;
    // Makes "play" return when the sound is over; the tests that time a whole sound rely on it.
    player.Wait = true;
    player.Shareable = false;
    player.DeviceType = "WaveAudio";
}

} // namespace

class TestWavePlayer : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();

    void playsTheWholeSoundBeforeReturning_data();
    void playsTheWholeSoundBeforeReturning();
    void silentAndPromptWhenItCannotPlay_data();
    void silentAndPromptWhenItCannotPlay();
    void nextSoundAfterTheFirst_data();
    void nextSoundAfterTheFirst();
    void playGoesOnFromThePositionAndPrevRewinds();
    void withoutWaitTheSoundPlaysOnUntilClosed();
    void opensOnlyRegularFiles_data();
    void opensOnlyRegularFiles();
    void longSoundIsReadAsItPlays();
    void serverThatStopsAnsweringDoesNotHoldTheGame_data();
    void serverThatStopsAnsweringDoesNotHoldTheGame();

private:
    bool needServer();

    QTemporaryDir dir_;
    // Kept apart from dir_, which holds the sounds and is the current folder during the tests.
    QTemporaryDir nowhere_; // an empty runtime folder: no server to be found
    QString startFolder_;
    // Shared by the tests and null when pulseaudio is not installed. A server that failed to start
    // stays here too, with the reason in whyNoServer_.
    std::unique_ptr<SoundServer> server_;
    QString whyNoServer_;
};

void TestWavePlayer::initTestCase()
{
    QVERIFY(dir_.isValid());
    QVERIFY(nowhere_.isValid());
    // The game names its sounds without a folder: they are found in the
    // current directory.
    startFolder_ = QDir::currentPath();
    // Must come before the files are written, since their names are relative.
    QVERIFY(QDir::setCurrent(dir_.path()));
    QVERIFY(writeTone("tone.wav", 1.0, SF_FORMAT_PCM_16, 2, 44100));
    QVERIFY(writeTone("short.wav", 0.4, SF_FORMAT_PCM_16, 1, 44100, 660));
    // Named like a sound but holding text, so that it has to be refused for its contents and not
    // for its name.
    QFile text("notes.wav");
    QVERIFY(text.open(QIODevice::WriteOnly));
    text.write("Not a sound at all, only a few words in a file.\n");
    text.close();
    QFile empty("empty.wav");
    QVERIFY(empty.open(QIODevice::WriteOnly));
    empty.close();

    if (SoundServer::installed()) {
        server_ = std::make_unique<SoundServer>();
        if (!server_->start(&whyNoServer_))
            whyNoServer_.prepend("the test's sound server would not start: ");
    }
}

void TestWavePlayer::cleanupTestCase()
{
    server_.reset();
    QDir::setCurrent(startFolder_);
}

// Call through QVERIFY: skips when pulseaudio is not installed, fails when it
// is but would not start.
bool TestWavePlayer::needServer()
{
    if (!server_)
        return false;
    // The client is pointed at the shared server again on every call, because other tests leave it
    // at an empty folder or at a server of their own.
    if (!whyNoServer_.isEmpty())
        qWarning("%s", qPrintable(whyNoServer_));
    else
        server_->useFromThisProcess();
    return whyNoServer_.isEmpty();
}

// A macro and not a function, because QSKIP and QVERIFY2 return from the function they stand in,
// which has to be the test itself. The do-while makes it one statement, so it can stand between
// `if` and `else`.
#define NEED_SERVER()                                                                                                \
    do {                                                                                                             \
        if (!SoundServer::installed())                                                                               \
            QSKIP("pulseaudio is not installed");                                                                    \
        QVERIFY2(needServer(), qPrintable(whyNoServer_));                                                            \
    } while (false)

void TestWavePlayer::playsTheWholeSoundBeforeReturning_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<int>("channels");
    QTest::addColumn<int>("rate");

    // The rows vary sample type, channels and rate, while the recording stays at 44100 Hz stereo,
    // so one loudness limit fits them all. The cast to int matches the column's type.
    QTest::newRow("16-bit stereo 44100 Hz") << int(SF_FORMAT_PCM_16) << 2 << 44100;
    QTest::newRow("16-bit mono 22050 Hz") << int(SF_FORMAT_PCM_16) << 1 << 22050;
    QTest::newRow("32-bit stereo 48000 Hz") << int(SF_FORMAT_PCM_32) << 2 << 48000;
    QTest::newRow("float mono 44100 Hz") << int(SF_FORMAT_FLOAT) << 1 << 44100;
}

void TestWavePlayer::playsTheWholeSoundBeforeReturning()
{
    QFETCH(int, format);
    QFETCH(int, channels);
    QFETCH(int, rate);
    NEED_SERVER();
    // Each row writes a file of its own, named after its tag, spaces included.
    const std::string name = QTest::currentDataTag() + std::string(".wav");
    QVERIFY(writeTone(QString::fromStdString(name), 1.0, format, channels, rate));

    WavePlayer player;
    setUp(player);
    PlayerSound sound(player);
    const qint64 mark = server_->mark();
    const auto start = std::chrono::steady_clock::now();
    sound.PlaySound(name);
    const double took = secondsSince(start);

    // The lower limit shows that the call waited for the sound to end; the upper one leaves 0.6 s
    // for opening the device and playing out.
    QVERIFY2(took >= 0.9 && took <= 1.6, qPrintable(QString("a one-second sound took %1 s").arg(took)));
    const int loud = SoundServer::loudFrames(server_->recordedSince(mark));
    QVERIFY2(loud >= heardWhole(1.0), qPrintable(QString("only %1 loud frames recorded").arg(loud)));
    QCOMPARE(player.FileName, name);
    QVERIFY(player.isOpen()); // until the next close
    sound.close();
    QVERIFY(!player.isOpen());
}

void TestWavePlayer::silentAndPromptWhenItCannotPlay_data()
{
    QTest::addColumn<bool>("withServer");
    QTest::addColumn<QString>("file");

    QTest::newRow("no sound server") << false << "tone.wav";
    QTest::newRow("no sound server, missing file") << false << "missing.wav";
    QTest::newRow("missing file") << true << "missing.wav";
    QTest::newRow("text file") << true << "notes.wav";
    QTest::newRow("empty file") << true << "empty.wav";
    // The current folder itself, which exists but holds no sound data.
    QTest::newRow("folder") << true << ".";
    QTest::newRow("no name") << true << "";
}

void TestWavePlayer::silentAndPromptWhenItCannotPlay()
{
    QFETCH(bool, withServer);
    QFETCH(QString, file);
    if (withServer)
        NEED_SERVER();
    else
        SoundServer::useNoServer(nowhere_.path());

    WavePlayer player;
    setUp(player);
    PlayerSound sound(player);
    sound.close(); // closing a device that was never opened
    // Without a server there is nothing to mark, and server_ may be null.
    const qint64 mark = withServer ? server_->mark() : 0;
    const auto start = std::chrono::steady_clock::now();
    sound.PlaySound(file.toStdString());
    const double took = secondsSince(start);

    // Half the length of tone.wav, so neither playing it through nor waiting long for a server
    // passes.
    QVERIFY2(took < 0.5, qPrintable(QString("took %1 s").arg(took)));
    if (withServer)
        QCOMPARE(SoundServer::loudFrames(server_->recordedSince(mark)), 0);
    // Closing twice in a row must do no harm, also after a sound that could not be played.
    sound.close();
    sound.close();
    QVERIFY(!player.isOpen());
}

void TestWavePlayer::nextSoundAfterTheFirst_data()
{
    QTest::addColumn<bool>("closeBetween");

    QTest::newRow("closed between, as at a restart") << true;
    QTest::newRow("opened again while open") << false;
}

void TestWavePlayer::nextSoundAfterTheFirst()
{
    QFETCH(bool, closeBetween);
    NEED_SERVER();

    WavePlayer player;
    setUp(player);
    PlayerSound sound(player);
    sound.PlaySound("tone.wav");
    if (closeBetween)
        sound.close();

    // The second sound is the shorter one: an open that kept the first file
    // would play a whole second.
    const qint64 mark = server_->mark();
    const auto start = std::chrono::steady_clock::now();
    sound.PlaySound("short.wav");
    const double took = secondsSince(start);

    // Playing tone.wav again would take a full second and go over the upper limit of 0.9 s.
    QVERIFY2(took >= 0.35 && took <= 0.9, qPrintable(QString("a 0.4 s sound took %1 s").arg(took)));
    const int loud = SoundServer::loudFrames(server_->recordedSince(mark));
    QVERIFY2(loud >= heardWhole(0.4), qPrintable(QString("only %1 loud frames recorded").arg(loud)));
    QVERIFY(player.isOpen());
}

void TestWavePlayer::playGoesOnFromThePositionAndPrevRewinds()
{
    NEED_SERVER();
    WavePlayer player;
    setUp(player);
    player.FileName = "tone.wav";
    // "Open", "play" and "PREV" differ in case here and other tests say "open", so this fails if
    // the case of a command matters.
    player.Command("Open");
    player.Command("play");

    // At the end of the sound there is nothing left to play.
    qint64 mark = server_->mark();
    auto start = std::chrono::steady_clock::now();
    player.Command("play");
    QVERIFY(secondsSince(start) < 0.2);
    QCOMPARE(SoundServer::loudFrames(server_->recordedSince(mark)), 0);

    player.Command("eject"); // not a command of ours: ignored
    QVERIFY(player.isOpen());
    // Takes the position back to the start. Without it the next "play" would return at once, as
    // the one above did.
    player.Command("PREV");
    mark = server_->mark();
    start = std::chrono::steady_clock::now();
    player.Command("play");
    const double took = secondsSince(start);
    QVERIFY2(took >= 0.9 && took <= 1.6, qPrintable(QString("took %1 s").arg(took)));
    QVERIFY(SoundServer::loudFrames(server_->recordedSince(mark)) >= heardWhole(1.0));
    player.Command("close");
}

void TestWavePlayer::withoutWaitTheSoundPlaysOnUntilClosed()
{
    NEED_SERVER();
    // Held by pointer so that the test can destroy the player while its sound is still playing.
    auto player = std::make_unique<WavePlayer>();
    player->Wait = false;
    player->FileName = "tone.wav";
    player->Command("open");

    qint64 mark = server_->mark();
    auto start = std::chrono::steady_clock::now();
    player->Command("play");
    // A one-second tone cannot be over after 0.2 s, so "play" has returned while it goes on.
    QVERIFY(secondsSince(start) < 0.2);
    QVERIFY(SoundServer::loudFrames(server_->recordedSince(mark, 400)) > 0);

    // Gone half-way through the sound: the rest is never heard.
    start = std::chrono::steady_clock::now();
    // No "close" is sent first: the destructor alone has to stop the sound, and promptly.
    player.reset();
    QVERIFY(secondsSince(start) < 0.2);
    // Lets sound already on its way to the recorder pass before the new mark. About 0.6 s of the
    // tone's second have then gone by, so the 500 ms listened to next would still catch the rest
    // if it played on.
    QThread::msleep(200);
    mark = server_->mark();
    QCOMPARE(SoundServer::loudFrames(server_->recordedSince(mark, 500)), 0);
}

void TestWavePlayer::opensOnlyRegularFiles_data()
{
    QTest::addColumn<PathKind>("kind");
    QTest::addColumn<bool>("playable");
    // The rows come from the list in pathkinds, which also says which kinds of path may be opened.
    pathkinds::addRows([](const char* tag, PathKind kind, bool usable) { QTest::newRow(tag) << kind << usable; });
}

void TestWavePlayer::opensOnlyRegularFiles()
{
    QFETCH(PathKind, kind);
    QFETCH(bool, playable);
    QTemporaryDir tmp;
    const QDir dir(tmp.path());
    QFile tone("short.wav");
    QVERIFY(tone.open(QIODevice::ReadOnly));
    // The path is given the bytes of a real sound, so a refusal is due to the kind of path and not
    // to its contents. A non-empty answer means that this kind could not be made here.
    const QString why = pathkinds::make(dir, "clap.wav", kind, tone.readAll());
    if (!why.isEmpty())
        QSKIP(qPrintable(why));

    WavePlayer player;
    setUp(player);
    player.FileName = dir.filePath("clap.wav").toStdString();
    {
        // May be null, hence the test before asking it. The braces end its life before the checks
        // that follow.
        const auto rescue = pathkinds::rescueFor(dir, "clap.wav", kind);
        player.Command("open");
        QVERIFY2(!rescue || !rescue->blocked(), "opening the sound waited on a pipe");
    }
    // There is no NEED_SERVER in this test, so opening a playable file has to succeed whether or
    // not a sound server can be reached.
    QCOMPARE(player.isOpen(), playable);
    QVERIFY(pathkinds::unchanged(dir, "clap.wav", kind));
    player.Command("close");
}

void TestWavePlayer::longSoundIsReadAsItPlays()
{
    NEED_SERVER();
    // Half a gigabyte of sound, three minutes long: read whole, as floats it
    // would need twice that.
    constexpr qint64 Bytes = 512LL << 20;
    // 536870912 bytes at 176400 a second are about 3043 s of sound, of which the first half second
    // is the tone.
    QVERIFY(writeLongSound("long.wav", Bytes));
    // Read after the file is written, so that memory used for the writing is already in the
    // starting figure.
    const long before = peakMemoryKb();

    WavePlayer player;
    player.Wait = false;
    player.FileName = "long.wav";
    const auto start = std::chrono::steady_clock::now();
    player.Command("open");
    const qint64 mark = server_->mark();
    player.Command("play");
    QVERIFY2(secondsSince(start) < 0.5, qPrintable(QString("open and play took %1 s").arg(secondsSince(start))));
    QVERIFY(player.isOpen());
    // The tone fills the first half second, well within this stretch of the recording. "close"
    // then ends the long silence.
    const QByteArray heard = server_->recordedSince(mark, 1000);
    player.Command("close");

    QVERIFY2(SoundServer::loudFrames(heard) > 0, "the start of the sound was not heard");
    // The peak does not fall when the player closes, so reading it afterwards still shows what
    // playing took. The limit of 64 MB is an eighth of the file's size.
    const long grown = peakMemoryKb() - before;
    QVERIFY2(grown < 64 * 1024, qPrintable(QString("memory grew by %1 MB").arg(grown / 1024)));
}

void TestWavePlayer::serverThatStopsAnsweringDoesNotHoldTheGame_data()
{
    QTest::addColumn<int>("stopAfterMs");

    QTest::newRow("stopped before the sound") << 0;
    QTest::newRow("stopped during the sound") << 300;
}

void TestWavePlayer::serverThatStopsAnsweringDoesNotHoldTheGame()
{
    QFETCH(int, stopAfterMs);
    NEED_SERVER();
    // A server of its own, so that freezing it leaves the shared one alone. It needs no recorder,
    // as the test looks at time and not at sound.
    SoundServer stuck;
    QString why;
    QVERIFY2(stuck.start(&why, false), qPrintable(why));
    // Has to follow NEED_SERVER, which points the client at the shared server.
    stuck.useFromThisProcess();

    WavePlayer player;
    setUp(player);
    PlayerSound sound(player);
    // Frozen here, before the clock starts, because a thread with no delay could still lose the
    // race against PlaySound. The thread then freezes it again, so freeze() must bear a second
    // call.
    if (stopAfterMs == 0)
        stuck.freeze();
    // PlaySound holds this thread until it returns, so a stop in the middle of the sound has to
    // come from another one.
    std::thread stopper([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(stopAfterMs));
        stuck.freeze();
    });
    const auto start = std::chrono::steady_clock::now();
    sound.PlaySound("tone.wav");
    const double took = secondsSince(start);
    // Joined before any check: a failed QVERIFY2 returns from the test, and destroying a thread
    // not yet joined ends the whole program.
    stopper.join();

    // The length of the sound and a few seconds' grace for a slow server.
    QVERIFY2(took < 5.0, qPrintable(QString("held the game for %1 s").arg(took)));
    // The server is still frozen, so closing must not depend on an answer from it.
    sound.close();
    QVERIFY(!player.isOpen());
}

QTEST_GUILESS_MAIN(TestWavePlayer)
#include "tst_waveplayer.moc"
