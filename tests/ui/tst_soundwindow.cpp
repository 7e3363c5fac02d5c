#include "InputGuardSound.h"
#include "RecordingSound.h"
#include "SoundServer.h"
#include "WavePlayer.h"
#include "frmSound.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QtEndian>
#include <QFile>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointingDevice>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <chrono>
#include <cmath>
#include <thread>

using namespace kwintop;
using namespace std::chrono_literals;

namespace {

// A one-channel 16-bit wave file of a 440 Hz tone.
bool writeTone(const QString& path, int milliseconds)
{
    const quint32 rate = 44100;
    // The product is computed in 32 bits, so it holds up to about 97 seconds; 1000 ms gives 44100
    // frames.
    const quint32 frames = rate * quint32(milliseconds) / 1000;
    QByteArray data;
    for (quint32 i = 0; i < frames; ++i) {
        // The peak of 12000 stays well inside the 16-bit range of 32767. The low byte goes first,
        // as wave files are little-endian.
        const auto v = qint16(std::lround(12000 * std::sin(2 * M_PI * 440 * i / rate)));
        data.append(char(v & 0xFF)).append(char((v >> 8) & 0xFF));
    }
    auto le32 = [](quint32 v) {
        QByteArray b(4, '\0');
        qToLittleEndian(v, b.data());
        return b;
    };
    auto le16 = [](quint16 v) {
        QByteArray b(2, '\0');
        qToLittleEndian(v, b.data());
        return b;
    };
    // The RIFF size counts everything after its own field: 4 bytes of "WAVE", 24 of the format
    // chunk, 8 of the data header and the samples. One second of tone has 88200 bytes of samples,
    // so the field is 88236 and the whole file 88244 bytes.
    QByteArray wav = "RIFF" + le32(36 + quint32(data.size())) + "WAVE" + "fmt " + le32(16) + le16(1) + le16(1)
        + le32(rate) + le32(rate * 2) + le16(2) + le16(16) + "data" + le32(quint32(data.size())) + data;
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(wav) == wav.size();
}

// The player's presses and keys as they would arrive while the program is
// held: queued for delivery once it is free again. Safe from any thread once
// the pointing device exists (see init()).
void queueInput(QPushButton* button, QLineEdit* edit, QPointF inside, QPointF global)
{
    // postEvent() takes ownership of the events, so nothing here deletes them. The button needs
    // both press and release inside it to count a click; the release reports no buttons because it
    // gives the state after the event.
    QCoreApplication::postEvent(button, new QMouseEvent(QEvent::MouseButtonPress, inside, global, Qt::LeftButton,
                                                        Qt::LeftButton, Qt::NoModifier));
    QCoreApplication::postEvent(button, new QMouseEvent(QEvent::MouseButtonRelease, inside, global, Qt::LeftButton,
                                                        Qt::NoButton, Qt::NoModifier));
    QCoreApplication::postEvent(edit, new QKeyEvent(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x")));
    QCoreApplication::postEvent(edit, new QKeyEvent(QEvent::KeyRelease, Qt::Key_X, Qt::NoModifier, QStringLiteral("x")));
}

void queueInput(QPushButton* button, QLineEdit* edit)
{
    // This overload reads the widget's geometry, so it belongs on the GUI thread.
    const QPointF inside(button->width() / 2.0, button->height() / 2.0);
    queueInput(button, edit, inside, button->mapToGlobal(inside));
}

// Queues the input from another thread after `delay`, as the window system
// does while the program is held.
std::thread queueInputLater(QPushButton* button, QLineEdit* edit, std::chrono::milliseconds delay)
{
    // Widgets may be asked for their geometry only on the GUI thread, so both points are worked
    // out before the thread starts and go into it as copies. The caller has to join the returned
    // thread before it is destroyed.
    const QPointF inside(button->width() / 2.0, button->height() / 2.0);
    const QPointF global = button->mapToGlobal(inside);
    return std::thread([=] {
        std::this_thread::sleep_for(delay);
        queueInput(button, edit, inside, global);
    });
}

// A sound that holds the thread as a real one does, while the player clicks
// and types from elsewhere.
class HoldingSound final : public Sound {
public:
    HoldingSound(QPushButton* button, QLineEdit* edit)
        : m_button(button)
        , m_edit(edit)
    {
    }
    void PlaySound(const std::string&) override
    {
        // The input is posted about 50 ms into a hold of 200 ms. Sleeping runs no event loop, so
        // the events stay queued, and the join makes sure all of them are there when PlaySound()
        // returns.
        std::thread player = queueInputLater(m_button, m_edit, 50ms);
        std::this_thread::sleep_for(200ms);
        player.join();
        ++played;
    }
    void close() override {}
    // Lets the test see that the guard passed the sound on exactly once.
    int played = 0;

private:
    // Not owned; both widgets must outlive this object.
    QPushButton* m_button;
    QLineEdit* m_edit;
};

// Whether a shared library of that name is loaded in this process.
bool loaded(const char* library)
{
    // The kernel lists every file mapped into the process here. The name is matched as part of the
    // text, so "libpulse" also finds libraries whose names begin with it. An unreadable list
    // counts as not loaded.
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(library);
}

} // namespace

// QtTest runs the slots in the order they are declared. The checks that no sound library is loaded
// rely on no real sound having been played before them.
class TestSoundWindow : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void hiddenWindowAndSetUp();
    void inputDuringASoundIsDropped_data();
    void inputDuringASoundIsDropped();
    void inputAfterwardsGetsThrough();
    // The first sound of the run comes first: it loads the sound libraries.
    void playsToTheEndAgainstAServer();
    void withoutAServerNothingWaits_data();
    void withoutAServerNothingWaits();

private:
    // Owns the button and the text box as its children; the two raw pointers are valid only
    // between init() and cleanup().
    std::unique_ptr<QWidget> m_game;
    QPushButton* m_button = nullptr;
    QLineEdit* m_edit = nullptr;
};

void TestSoundWindow::init()
{
    // The input devices are made here, not on the thread that queues input.
    QPointingDevice::primaryPointingDevice();
    QInputDevice::primaryKeyboard();
    // Stands in for a board: a button and a text box with the focus.
    m_game = std::make_unique<QWidget>();
    m_button = new QPushButton(QStringLiteral("Roll"), m_game.get());
    m_button->setGeometry(10, 10, 100, 30);
    m_edit = new QLineEdit(m_game.get());
    m_edit->setGeometry(10, 50, 100, 30);
    m_game->show();
    m_game->activateWindow();
    // Runs the event loop until the window is active. If that fails, init() ends here and QtTest
    // skips the test function.
    QVERIFY(QTest::qWaitForWindowActive(m_game.get()));
    m_edit->setFocus();
}

void TestSoundWindow::cleanup()
{
    m_game.reset();
}

void TestSoundWindow::hiddenWindowAndSetUp()
{
    frmSound window;
    QCOMPARE(window.windowTitle(), QStringLiteral("Sound"));
    QCOMPARE(window.size(), QSize(312, 213));
    QVERIFY(!window.isVisible());

    WavePlayer& player = window.mmcSound();
    window.setUp();
    QCOMPARE(player.Notify, false);
    QCOMPARE(player.Wait, true);
    QCOMPARE(player.Shareable, false);
    QCOMPARE(player.DeviceType, std::string("WaveAudio"));
    QVERIFY(!player.isOpen());
    window.sound().close(); // harmless on a closed device
    QVERIFY(!player.isOpen());
    // The sound libraries come with the first sound, not before.
    QVERIFY(!loaded("libpulse"));
    QVERIFY(!loaded("libsndfile"));
}

void TestSoundWindow::inputDuringASoundIsDropped_data()
{
    QTest::addColumn<bool>("guarded");
    // This row proves that the queued input does reach the widgets, giving one click and an "x";
    // without it, the zero in the other row would show little.
    QTest::newRow("without the guard the input would act") << false;
    QTest::newRow("with the guard it is dropped") << true;
}

void TestSoundWindow::inputDuringASoundIsDropped()
{
    QFETCH(bool, guarded);
    QSignalSpy clicks(m_button, &QPushButton::clicked);
    HoldingSound holding(m_button, m_edit);
    InputGuardSound guard(holding);

    if (guarded)
        guard.PlaySound("tada.wav");
    else
        holding.PlaySound("tada.wav");
    QCOMPARE(holding.played, 1);
    // Nothing queued has been delivered until now, unless the guard dropped it. The second pass
    // takes up whatever the first one leaves behind.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();

    QCOMPARE(clicks.size(), guarded ? 0 : 1);
    QCOMPARE(m_edit->text(), guarded ? QString() : QStringLiteral("x"));
}

void TestSoundWindow::inputAfterwardsGetsThrough()
{
    RecordingSound recording;
    InputGuardSound guard(recording);
    guard.PlaySound("clap.wav");
    guard.close();
    // The guard hands on the file name and the close unchanged and in order.
    QCOMPARE(recording.calls, (std::vector<std::string>{"play clap.wav", "close"}));

    // Input made after the sound must act as usual: the dropping ends with PlaySound().
    QSignalSpy clicks(m_button, &QPushButton::clicked);
    QTest::mouseClick(m_button, Qt::LeftButton);
    QTest::keyClick(m_edit, Qt::Key_Y);
    QCOMPARE(clicks.size(), 1);
    QCOMPARE(m_edit->text(), QStringLiteral("y"));
}

void TestSoundWindow::withoutAServerNothingWaits_data()
{
    QTest::addColumn<bool>("fileExists");
    QTest::newRow("a playable file") << true;
    QTest::newRow("a missing file") << false;
}

void TestSoundWindow::withoutAServerNothingWaits()
{
    QFETCH(bool, fileExists);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("tada.wav"));
    if (fileExists)
        QVERIFY(writeTone(file, 1000));
    // An empty directory that goes away with the temporary one.
    QDir(dir.path()).mkdir(QStringLiteral("run"));
    SoundServer::useNoServer(dir.filePath(QStringLiteral("run")));

    frmSound window;
    window.setUp();
    QSignalSpy clicks(m_button, &QPushButton::clicked);
    queueInput(m_button, m_edit); // already waiting when the sound is asked for
    QElapsedTimer timer;
    timer.start();
    window.sound().PlaySound(file.toStdString());
    // The limit is half the length of the tone, so playing it to the end would fail here.
    QVERIFY2(timer.elapsed() < 500, "a sound that cannot be heard held the game");
    QCOMPARE(window.mmcSound().FileName, file.toStdString());
    QCOMPARE(window.mmcSound().isOpen(), fileExists); // left open until the next close
    QCoreApplication::processEvents();
    // Holds for the missing file too: input is dropped even when nothing was played.
    QCOMPARE(clicks.size(), 0);
    QCOMPARE(m_edit->text(), QString());

    window.sound().close();
    QVERIFY(!window.mmcSound().isOpen());
}

void TestSoundWindow::playsToTheEndAgainstAServer()
{
    if (!SoundServer::installed())
        QSKIP("pulseaudio is not installed");
    // Declared before the window, so it is destroyed after it and the player never outlives its
    // server.
    SoundServer server;
    QString why;
    if (!server.start(&why))
        QFAIL(qPrintable(why));
    server.useFromThisProcess();

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("clap.wav"));
    QVERIFY(writeTone(file, 1000));

    frmSound window;
    window.setUp();
    QVERIFY(!loaded("libpulse")); // this sound loads the libraries, and still plays whole
    QSignalSpy clicks(m_button, &QPushButton::clicked);
    // 300 ms falls inside the one-second tone, so the input arrives while PlaySound() holds this
    // thread.
    std::thread player = queueInputLater(m_button, m_edit, 300ms);
    // Taken before the sound, so that only what the server records from here on is counted.
    const qint64 mark = server.mark();
    QElapsedTimer timer;
    timer.start();
    window.sound().PlaySound(file.toStdString());
    const qint64 held = timer.elapsed();
    // Joined before the next check: a failed QVERIFY returns from the function, and destroying a
    // thread still joinable would end the whole program.
    player.join();

    // The lower limit allows 50 ms less than the tone's 1000 ms; the upper one leaves room for
    // loading the libraries and reaching the server.
    QVERIFY2(held >= 950 && held < 2500, qPrintable(QStringLiteral("held for %1 ms").arg(held)));
    // The time held does not prove that anything was heard, so the recording must also have more
    // loud frames than half its rate.
    QVERIFY(SoundServer::loudFrames(server.recordedSince(mark)) > SoundServer::recordingRate / 2);
    QCoreApplication::processEvents();
    QCOMPARE(clicks.size(), 0);
    QCOMPARE(m_edit->text(), QString());
    window.sound().close();
    QVERIFY(!window.mmcSound().isOpen());
}

QTEST_MAIN(TestSoundWindow)
#include "tst_soundwindow.moc"
