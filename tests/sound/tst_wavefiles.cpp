/*
 * Runs the wave generator into a temporary folder and checks the files it writes in two ways.
 * Decoded samples are measured for length, level, quiet edges and pitch. The same files are then
 * played by name through PlayerSound, and the sound server's recording shows what was heard.
 * initTestCase makes the folder "first", which the tests read, and starts the server;
 * cleanupTestCase stops it and goes back to the starting folder.
 */
#include "PlayerSound.h"
#include "SoundServer.h"
#include "WavePlayer.h"

#include <QtTest>

#include <sndfile.h>

#include <chrono>
#include <cmath>
#include <vector>

using namespace kwintop;

namespace {

struct Decoded {
    // Zeroed because libsndfile wants the format field at 0 when a file is opened for reading.
    SF_INFO info{};
    std::vector<double> samples; // mono
    // Samples count as frames here because decode() accepts mono files only: 44100 samples at
    // 44100 Hz make 1.0 s.
    double seconds() const { return double(samples.size()) / info.samplerate; }
};

// False when the file cannot be opened, ends early or is not mono; `out` may then be partly filled
// and must not be used.
bool decode(const QString& path, Decoded* out)
{
    SNDFILE* file = sf_open(path.toLocal8Bit().constData(), SFM_READ, &out->info);
    if (!file)
        return false;
    // Room for every channel, as sf_readf_double writes frames times channels values and the mono
    // check comes after the read.
    out->samples.resize(std::size_t(out->info.frames * out->info.channels));
    const sf_count_t got = sf_readf_double(file, out->samples.data(), out->info.frames);
    sf_close(file);
    return got == out->info.frames && out->info.channels == 1;
}

// Covers `from` up to but not including `to`, stopping at the end of the samples; an empty range
// gives 0.
double peakOf(const std::vector<double>& s, std::size_t from, std::size_t to)
{
    double peak = 0;
    for (std::size_t i = from; i < to && i < s.size(); ++i)
        peak = std::max(peak, std::abs(s[i]));
    return peak;
}

// Full scale, 1.0, is 0 dB and 0.5 is about -6 dB. Level 0 gives minus infinity, which fails a
// lower limit.
double decibels(double level)
{
    return 20 * std::log10(level);
}

// The voice's fundamental around time t, from the strongest self-similarity
// over a 40 ms window, searched between 80 and 500 Hz.
double pitchAt(const Decoded& d, double t)
{
    const int rate = d.info.samplerate;
    const auto from = std::size_t(t * rate);
    const auto window = std::size_t(0.04 * rate);
    double bestScore = -1;
    int bestLag = 0;
    // At 44100 Hz the lags run from 88 to 551 samples, about 501 down to 80 Hz.
    for (int lag = rate / 500; lag <= rate / 80; ++lag) {
        double score = 0;
        for (std::size_t i = from; i < from + window && i + lag < d.samples.size(); ++i)
            score += d.samples[i] * d.samples[i + lag];
        // Starting from -1 lets a silent window, scoring 0, still pick the first lag, so bestLag
        // is not left at 0. On a tie the shorter lag, the higher pitch, stays.
        if (score > bestScore) {
            bestScore = score;
            bestLag = lag;
        }
    }
    return double(rate) / bestLag;
}

// A file that cannot be opened counts as a difference, so two missing files do not match.
bool sameBytes(const QString& a, const QString& b)
{
    QFile fa(a), fb(b);
    return fa.open(QIODevice::ReadOnly) && fb.open(QIODevice::ReadOnly) && fa.readAll() == fb.readAll();
}

} // namespace

// The game's own sounds, as the build makes them.
class TestWaveFiles : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void madeToMeasure_data();
    void madeToMeasure();
    void sameBytesEveryTime();
    void uhOhFalls();
    void playedByNameFromTheCurrentFolder_data();
    void playedByNameFromTheCurrentFolder();

private:
    // Not a slot, so QtTest does not run it as a test; it fills the table for both _data slots.
    static void names();

    QTemporaryDir dir_;
    QString startFolder_;
    // Null when pulseaudio is not installed; set but unusable when whyNoServer_ holds a reason.
    std::unique_ptr<SoundServer> server_;
    QString whyNoServer_;
};

void TestWaveFiles::names()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("applause") << "clap.wav";
    QTest::newRow("fanfare") << "tada.wav";
    QTest::newRow("uh-oh") << "uhoh.wav";
}

void TestWaveFiles::initTestCase()
{
    QVERIFY(dir_.isValid());
    // The exit code is 0 only for a normal, successful end; a program that cannot start or crashes
    // gives a negative value.
    QCOMPARE(QProcess::execute(KWINTOP_WAVGEN, {dir_.filePath("first")}), 0);
    startFolder_ = QDir::currentPath();
    if (SoundServer::installed()) {
        server_ = std::make_unique<SoundServer>();
        // The reason is kept instead of failing here, because a failed initTestCase would stop the
        // tests that need no sound as well.
        if (!server_->start(&whyNoServer_))
            whyNoServer_.prepend("the test's sound server would not start: ");
    }
}

void TestWaveFiles::cleanupTestCase()
{
    server_.reset();
    QDir::setCurrent(startFolder_);
}

void TestWaveFiles::madeToMeasure_data()
{
    names();
}

void TestWaveFiles::madeToMeasure()
{
    QFETCH(QString, name);
    Decoded d;
    QVERIFY(decode(dir_.filePath("first/" + name), &d));

    QCOMPARE(d.info.format, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    QVERIFY2(d.seconds() > 0.5 && d.seconds() < 2.0, qPrintable(QString("%1 s").arg(d.seconds())));

    // Loud enough to hear, never near full scale.
    const double peak = peakOf(d.samples, 0, d.samples.size());
    double power = 0;
    for (double x : d.samples)
        power += x * x;
    // Root mean square level: the limits of -28 and -14 dB below stand for about 0.04 and 0.2 of
    // full scale.
    const double average = decibels(std::sqrt(power / double(d.samples.size())));
    QVERIFY2(peak > 0.2 && peak < 0.8, qPrintable(QString("peak %1").arg(peak)));
    QVERIFY2(average > -28 && average < -14, qPrintable(QString("average %1 dB").arg(average)));

    // Starts and ends in silence: no click when the device starts or stops.
    const auto edge = std::size_t(0.002 * d.info.samplerate);
    QVERIFY2(peakOf(d.samples, 0, 3) < 0.01, "starts with a jump");
    // The last 2 ms are 88 samples at 44100 Hz. The length check above has already ruled out a
    // sound shorter than that.
    QVERIFY2(peakOf(d.samples, d.samples.size() - edge, d.samples.size()) < 0.01, "ends before it is silent");
}

void TestWaveFiles::sameBytesEveryTime()
{
    QCOMPARE(QProcess::execute(KWINTOP_WAVGEN, {dir_.filePath("second")}), 0);
    for (const char* name : {"clap.wav", "tada.wav", "uhoh.wav"})
        QVERIFY2(sameBytes(dir_.filePath(QString("first/") + name), dir_.filePath(QString("second/") + name)), name);
}

void TestWaveFiles::uhOhFalls()
{
    Decoded d;
    QVERIFY(decode(dir_.filePath("first/uhoh.wav"), &d));
    // One point inside each note, at a fifth and at seven tenths of the length. The ratio of 1.15
    // asked for below is about 2.4 semitones.
    const double uh = pitchAt(d, 0.2 * d.seconds());
    const double oh = pitchAt(d, 0.7 * d.seconds());
    // Two notes a few semitones apart, the second lower, both in a voice's range.
    QVERIFY2(uh > 1.15 * oh, qPrintable(QString("uh %1 Hz, oh %2 Hz").arg(uh).arg(oh)));
    QVERIFY2(oh > 80 && uh < 400, qPrintable(QString("uh %1 Hz, oh %2 Hz").arg(uh).arg(oh)));
}

void TestWaveFiles::playedByNameFromTheCurrentFolder_data()
{
    names();
}

void TestWaveFiles::playedByNameFromTheCurrentFolder()
{
    QFETCH(QString, name);
    if (!server_)
        QSKIP("pulseaudio is not installed");
    QVERIFY2(whyNoServer_.isEmpty(), qPrintable(whyNoServer_));
    SoundServer& server = *server_;
    server.useFromThisProcess();
    Decoded d;
    QVERIFY(decode(dir_.filePath("first/" + name), &d));
    QVERIFY(QDir::setCurrent(dir_.filePath("first")));

    WavePlayer player;
    player.Wait = true;
    PlayerSound sound(player);
    // Taken before playing, so the recording read back later includes the start of the sound.
    const qint64 mark = server.mark();
    const auto start = std::chrono::steady_clock::now();
    sound.PlaySound(name.toStdString());
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    sound.close();

    QVERIFY2(took >= d.seconds() - 0.1 && took <= d.seconds() + 0.6,
             qPrintable(QString("a %1 s sound took %2 s").arg(d.seconds()).arg(took)));
    // The threshold is below the default 0.05 because madeToMeasure allows an average level down
    // to about 0.04. A one-second sound needs 11025 loud frames, counted at the recorder's rate
    // and not the file's.
    const int loud = SoundServer::loudFrames(server.recordedSince(mark), 0.02);
    QVERIFY2(loud >= int(0.25 * d.seconds() * SoundServer::recordingRate),
             qPrintable(QString("only %1 loud frames recorded").arg(loud)));
}

QTEST_GUILESS_MAIN(TestWaveFiles)
#include "tst_wavefiles.moc"
