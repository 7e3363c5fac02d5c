/*
 * Drives the high-score window through real clicks and keys and compares its controls, its printed
 * page and the list file on disk with expected values. Before each test, init builds a temporary
 * folder, a HighScoreFile on it and a window that reads both that file and the shared m_mod. A
 * test then writes kwintop.dat and sets TotalScore if it needs them, shows the window, acts and
 * checks. A click that opens a modal box does not return until the box closes, so a timer that
 * answers the box has to be running before the click.
 */
#include "BoardLabel.h"
#include "Design.h"
#include "HighScoreFile.h"
#include "ModKwintop.h"
#include "OtherGameHolds.h"
#include "frmHighScores.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <optional>
#include <sys/file.h>
#include <unistd.h>

#include <sys/resource.h>

using namespace kwintop;

namespace {

// Turns a place in twips into pixels at 15 twips to the pixel, which is 96 dots to the inch. Each
// of the four numbers is rounded on its own: twips(562, 6885, 600, 400) gives left 37, top 459,
// width 40 and height 27. Tests also pass zero sizes to get a single point.
QRect twips(int left, int top, int width, int height)
{
    return QRect(qRound(left / 15.0), qRound(top / 15.0), qRound(width / 15.0), qRound(height / 15.0));
}

// Builds the object name of one element of a control array: arrayName("lblRank", 3) is
// "lblRank(3)". The window's children are looked up by these names.
QString arrayName(const char* base, int i)
{
    return QStringLiteral("%1(%2)").arg(QLatin1String(base)).arg(i);
}

// Goes through the same design::color call for every expected colour. The constants keep red in
// the lowest byte, so 0x000000C0 is a dark red and 0x00C00000 a dark blue.
QColor vb(VbColor c)
{
    return design::color(c, QPalette());
}

// The rank column is left out because it has its own colour, font and top edge, and it is not part
// of the highlight checks.
const char* const CellColumns[] = {"lblScore", "lblTime", "lblName", "lblRoll", "lblDate"};

QByteArray fixture()
{
    // KWINTOP_TEST_DATA has to name the data folder. Without the file no comparison would mean
    // anything, so the whole run ends at once instead of failing test by test.
    QFile f(qEnvironmentVariable("KWINTOP_TEST_DATA") + QStringLiteral("/highscores.dat"));
    if (!f.open(QIODevice::ReadOnly))
        qFatal("missing fixture highscores.dat");
    return f.readAll();
}

// The exact bytes expected after a reset: twenty records with score 0, empty texts and 3 rolls,
// each ended by a carriage return and line feed. Tests compare the file with this byte for byte,
// so quotes and line ends count too.
QByteArray resetList()
{
    QByteArray out;
    for (int i = 0; i < 20; ++i)
        out += "0,\"\",3,\"\",\"\"\r\n";
    return out;
}

// What a modal box showed before the test answered it.
struct Seen {
    QString title, text;
    QMessageBox::StandardButtons buttons;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
};

// Hands the next modal window to `answer` as soon as it is up; gives up
// after two seconds so that a window that never comes does no harm. The
// answer must always close what it is given.
void whenModal(std::function<void(QWidget*)> answer)
{
    // The timer has no parent and must outlive this function, so it deletes itself once it has
    // answered or given up.
    auto* timer = new QTimer;
    auto tries = std::make_shared<int>(0);
    timer->setInterval(10);
    // Runs inside the event loop of the modal window, while the click that opened it is still
    // waiting. The lambda holds its own copies because the caller's locals may be gone by then.
    QObject::connect(timer, &QTimer::timeout, [timer, tries, answer] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            answer(modal);
        } else if (++*tries < 200) {
            // 199 empty ticks return here and the 200th falls through to the stop, which makes
            // about two seconds at 10 ms each.
            return;
        }
        timer->stop();
        timer->deleteLater();
    });
    timer->start();
}

// Answers the next message boxes in turn, one answer each, and remembers
// what each one showed.
std::shared_ptr<QList<Seen>> answerBoxes(QList<QMessageBox::StandardButton> answers)
{
    // Shared between the timer and the caller: the caller gets the list while it is still empty
    // and reads it after the click has returned.
    auto seen = std::make_shared<QList<Seen>>();
    auto* timer = new QTimer;
    auto tries = std::make_shared<int>(0);
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, tries, seen, answers] {
        // A modal window that is not a message box counts as an empty tick and is left open.
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            Seen s;
            s.title = box->windowTitle();
            s.text = box->text();
            s.buttons = box->standardButtons();
            s.icon = box->icon();
            seen->append(s);
            // The box was appended first, so size minus one is the index of its answer: the second
            // box makes the size 2 and takes answers.at(1). The answer must be a button that the
            // box has.
            box->button(answers.at(seen->size() - 1))->click();
            // More boxes are expected, so the timer keeps running. The 200 empty ticks are shared
            // by the whole series and do not start again for each box.
            if (seen->size() < answers.size())
                return;
        } else if (++*tries < 200) {
            return;
        }
        timer->stop();
        timer->deleteLater();
    });
    timer->start();
    return seen;
}

} // namespace

// Qt Test uses one object of this class for the whole run, so state that must not leak from one
// test to the next is rebuilt in init.
class TestHighScores : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void windowLooks();
    void controls_data();
    void controls();
    void rowsFromFile_data();
    void rowsFromFile();
    void missingFileShowsEmptyRows();
    void closes_data();
    void closes();
    void resetAnsweredNo();
    void resetAnsweredYes();
    void resetThatCannotWrite_data();
    void resetThatCannotWrite();
    void resetKeepsDamagedList();
    void printWithoutThePrintLibrary(); // first: a print library once loaded stays
    void printsOnePageWithoutButtons();
    void printFailureKeepsButtons_data();
    void printFailureKeepsButtons();
    void cancelledPrintDialog();

private:
    // The checks inside the void helpers return from the helper alone. The calling test goes on,
    // although Qt Test has already marked it as failed.
    void writeList(const QByteArray& bytes);
    QByteArray listBytes() const;
    void showWindow();
    BoardLabel* label(const QString& name) const;
    QPushButton* button(const char* name) const;
    void verifyButtonsBack();
    QStringList printThroughTheButton(const QString& pdf);

    // The window uses the file and m_mod, and the file lies in the folder. Members are destroyed
    // in reverse order, so keep the folder first and the window last.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<HighScoreFile> m_file;
    ModKwintop m_mod;
    std::unique_ptr<frmHighScores> m_window;
};

void TestHighScores::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_file = std::make_unique<HighScoreFile>(QDir(m_dir->path()));
    // Clears the TotalScore an earlier test left behind. Assigning to the same object keeps its
    // address, and the window sees values a test sets after this point.
    m_mod = ModKwintop();
    m_window = std::make_unique<frmHighScores>(m_mod, *m_file);
}

// Takes things down from user to used: the window before the file it refers to, and the folder,
// which is deleted from disk, last.
void TestHighScores::cleanup()
{
    m_window.reset();
    m_file.reset();
    m_dir.reset();
}

// Replaces the whole list. The file is closed, and so flushed, when f goes out of scope, so the
// window can read it as soon as this returns.
void TestHighScores::writeList(const QByteArray& bytes)
{
    QFile f(m_dir->filePath(QStringLiteral("kwintop.dat")));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A missing file and an empty one both give an empty array. Tests that care about the difference
// check for the file itself.
QByteArray TestHighScores::listBytes() const
{
    QFile f(m_dir->filePath(QStringLiteral("kwintop.dat")));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void TestHighScores::showWindow()
{
    m_window->show();
    m_window->activateWindow();
    // Focus and access keys work only in an active window, and the window system activates it some
    // time after the request, so the wait is needed before keys are sent.
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
}

BoardLabel* TestHighScores::label(const QString& name) const
{
    auto* l = m_window->findChild<BoardLabel*>(name);
    // Ends the run rather than returning null, so callers can use the result without a check. A
    // test that expects a control to be absent cannot use this.
    if (!l)
        qFatal("no label named %s", qPrintable(name));
    return l;
}

QPushButton* TestHighScores::button(const char* name) const
{
    auto* b = m_window->findChild<QPushButton*>(QString::fromLatin1(name));
    if (!b)
        qFatal("no button named %s", name);
    return b;
}

// Run after a print, whether it worked, failed or was cancelled: the three buttons are hidden for
// the printed copy and must be visible again.
void TestHighScores::verifyButtonsBack()
{
    for (const char* name : {"cmdPrint", "cmdOK", "cmdReset"})
        QVERIFY2(button(name)->isVisible(), name);
    // Asks the window for its own focus child, which is known even if the window has not become
    // active again after a dialog closed.
    QCOMPARE(m_window->focusWidget(), static_cast<QWidget*>(button("cmdOK")));
}

void TestHighScores::windowLooks()
{
    showWindow();
    QCOMPARE(m_window->size(), QSize(541, 505));
    // Equal minimum and maximum sizes mean that the player cannot resize the window.
    QCOMPARE(m_window->minimumSize(), m_window->maximumSize());
    QVERIFY(m_window->windowTitle().isEmpty());
    const Qt::WindowFlags flags = m_window->windowFlags();
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
    QVERIFY(!m_window->windowIcon().isNull());
    QCOMPARE(m_window->palette().color(QPalette::Window), vb(0x00C0C0FF));

    // Centred on the screen.
    const QRect screen = m_window->screen()->geometry();
    QCOMPARE(m_window->x(), screen.x() + (screen.width() - m_window->width()) / 2);
    QCOMPARE(m_window->y(), screen.y() + (screen.height() - m_window->height()) / 2);

    // The return button is the default: Enter presses it wherever the focus is.
    QVERIFY(button("cmdOK")->isDefault());
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(button("cmdOK")));

    // Twenty rows of six labels, ranked 1 to 20 in purple.
    for (int i = 0; i < frmHighScores::Rows; ++i) {
        BoardLabel* rank = label(arrayName("lblRank", i));
        QCOMPARE(rank->caption(), QString::number(i + 1));
        QCOMPARE(rank->toolTip(), QStringLiteral(" Rank "));
        QCOMPARE(rank->palette().color(QPalette::WindowText), vb(0x00800080));
        QVERIFY(rank->font().bold());
        // Ranks of one digit have a narrower label, but both kinds end at 375 twips (270 + 105 and
        // 165 + 210), so the numbers line up on the right. Rows are 285 twips apart, which is 19
        // pixels.
        QCOMPARE(rank->geometry(), i < 9 ? twips(270, 555 + 285 * i, 105, 225) : twips(165, 555 + 285 * i, 210, 225));
        QVERIFY(rank->alignment() & Qt::AlignRight);
        for (const char* column : CellColumns) {
            BoardLabel* cell = label(arrayName(column, i));
            QCOMPARE(cell->palette().color(QPalette::Window), vb(0x00C0FFFF));
            // Only the top edge matters here, so the other numbers are 0. Row 0 starts at pixel 35
            // and row 2 at 35 + 2 * 19 = 73.
            QCOMPARE(cell->y(), twips(0, 525 + 285 * i, 0, 0).y());
        }
    }
}

void TestHighScores::controls_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("place");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("tooltip");
    QTest::addColumn<QString>("face"); // empty: not checked
    QTest::addColumn<double>("points");

    QTest::newRow("cmdReset") << "cmdReset" << twips(562, 6885, 600, 400) << "Reset" << " Reset High Scores " << ""
                              << 0.0;
    // In pixels this is left 104, top 456, width 333 and height 33. The ampersand is part of the
    // text and makes Alt+R the access key.
    QTest::newRow("cmdOK") << "cmdOK" << twips(1557, 6840, 5000, 495) << "&Return to Program"
                           << " Also click anywhere on form to return " << "MS Sans Serif" << 12.0;
    QTest::newRow("cmdPrint") << "cmdPrint" << twips(6952, 6885, 600, 400) << "&Print" << " Print copy of this form "
                              << "" << 0.0;
    QTest::newRow("Label1") << "Label1" << twips(577, 240, 480, 225) << "Score" << "" << "Times New Roman" << 9.75;
    QTest::newRow("Label3") << "Label3" << twips(1310, 240, 420, 225) << "Time" << "" << "Times New Roman" << 9.75;
    QTest::newRow("Label2") << "Label2" << twips(3828, 240, 465, 225) << "Name" << "" << "Times New Roman" << 9.75;
    QTest::newRow("Label5") << "Label5" << twips(6200, 240, 435, 225) << "Rolls" << "" << "Times New Roman" << 9.75;
    QTest::newRow("Label4") << "Label4" << twips(7043, 240, 375, 225) << "Date" << "" << "Times New Roman" << 9.75;
    QTest::newRow("lblMsg") << "lblMsg" << twips(1710, 6300, 4695, 195)
                            << "Normal mode in blue, 5 roll mode in red, Unlimited mode not shown" << "" << "MS Sans Serif"
                            << 8.25;
    // No list is written for this test, so the cells are expected to have empty captions.
    QTest::newRow("lblScore(0)") << "lblScore(0)" << twips(495, 525, 645, 285) << "" << "" << "Arial" << 11.25;
    QTest::newRow("lblTime(7)") << "lblTime(7)" << twips(1140, 525 + 285 * 7, 760, 285) << "" << "" << "Arial" << 9.75;
    QTest::newRow("lblName(12)") << "lblName(12)" << twips(1900, 525 + 285 * 12, 4320, 285) << "" << ""
                                 << "Times New Roman" << 11.25;
    QTest::newRow("lblRoll(19)") << "lblRoll(19)" << twips(6220, 525 + 285 * 19, 405, 285) << "" << "" << "Arial"
                                 << 11.25;
    QTest::newRow("lblDate(3)") << "lblDate(3)" << twips(6630, 525 + 285 * 3, 1200, 285) << "" << "" << "Arial"
                                << 11.25;
}

void TestHighScores::controls()
{
    QFETCH(QString, name);
    QFETCH(QRect, place);
    QFETCH(QString, text);
    QFETCH(QString, tooltip);
    QFETCH(QString, face);
    QFETCH(double, points);

    showWindow();
    // Searched as a plain QWidget because the table names both buttons and labels. The type is
    // sorted out further down.
    auto* w = m_window->findChild<QWidget*>(name);
    QVERIFY(w);
    if (name == QLatin1String("lblMsg")) {
        // The note may grow about its centre so that its substitute face fits.
        QCOMPARE(w->geometry().center().x(), place.center().x());
        QCOMPARE(w->geometry().top(), place.top());
        // Wide enough for the design and for the text in the font actually used, whichever is
        // more.
        QVERIFY(w->width() >= qMax(place.width(), w->sizeHint().width()));
    } else {
        QCOMPARE(w->geometry(), place);
    }
    QCOMPARE(w->toolTip(), tooltip);
    if (auto* b = qobject_cast<QPushButton*>(w)) {
        QCOMPARE(b->text(), text);
        QCOMPARE(b->palette().color(QPalette::Button), vb(0x008080FF));
    } else {
        QCOMPARE(qobject_cast<BoardLabel*>(w)->caption(), text);
    }
    if (!face.isEmpty()) {
        QCOMPARE(w->font().family(), face);
        QCOMPARE(w->font().pointSizeF(), points);
    }
}

// The total is the score of the game just played and the second column the row index it should
// light, with -1 for none. The list holds 250 in rows 1 and 2, so the upper one, index 1, is
// expected.
void TestHighScores::rowsFromFile_data()
{
    QTest::addColumn<int>("total");
    QTest::addColumn<int>("highlighted");

    QTest::newRow("the upper of two equal scores") << 250 << 1;
    QTest::newRow("rank 1") << 300 << 0;
    QTest::newRow("no row of that score") << 251 << -1;
    // Empty slots also have a score of 0, so a plain comparison of scores would light the first of
    // them.
    QTest::newRow("a total of 0 marks no empty slot") << 0 << -1;
}

void TestHighScores::rowsFromFile()
{
    QFETCH(int, total);
    QFETCH(int, highlighted);

    writeList(fixture());
    // Set before the window is shown, because the highlight is worked out from it.
    m_mod.TotalScore = int16_t(total);
    showWindow();

    struct Row {
        const char* score;
        const char* time;
        // Names are shown with a space in front, so an empty name appears as a single space and
        // not as an empty caption.
        QString name;
        const char* roll;
        const char* date;
        VbColor text;
    };
    // The text colour follows the number of rolls: 3 gives blue, while 5 and also 0 give red.
    const VbColor blue = 0x00C00000, red = 0x000000C0;
    QList<Row> rows = {
        {"300", "12:34", QStringLiteral(" Ann"), "3", "06/15/01", blue},
        {"250", "9:05", QStringLiteral(" Bob, the Builder"), "5", "06/16/01", red},
        {"250", "10:00", QStringLiteral(" C\u00E9line"), "3", "06/17/01", blue},
        {"212", "15:20", QStringLiteral(" Dee"), "5", "07/01/01", red},
        {"120", "8:41", QStringLiteral(" Eve"), "3", "07/02/01", blue},
    };
    // Fills rows 5 to 16, twelve slots.
    while (rows.size() < 17)
        rows.append({"", "", QStringLiteral(" "), "", "", blue}); // cleared by Reset: 3 rolls
    // Fills rows 17 to 19. They look as empty as those above and differ just in colour, so this
    // also checks where the sort puts the slots it makes.
    while (rows.size() < 20)
        rows.append({"", "", QStringLiteral(" "), "", "", red}); // made by the sort: 0 rolls

    QCOMPARE(m_window->highlightedRow(), highlighted);
    for (int i = 0; i < 20; ++i) {
        const Row& r = rows[i];
        QCOMPARE(label(arrayName("lblRank", i))->caption(), QString::number(i + 1));
        QCOMPARE(label(arrayName("lblScore", i))->caption(), QString::fromLatin1(r.score));
        QCOMPARE(label(arrayName("lblTime", i))->caption(), QString::fromLatin1(r.time));
        QCOMPARE(label(arrayName("lblName", i))->caption(), r.name);
        QCOMPARE(label(arrayName("lblRoll", i))->caption(), QString::fromLatin1(r.roll));
        QCOMPARE(label(arrayName("lblDate", i))->caption(), QString::fromLatin1(r.date));
        const bool lit = i == highlighted;
        for (const char* column : CellColumns) {
            BoardLabel* cell = label(arrayName(column, i));
            // The highlight replaces the roll colour: yellow text on blue, and bold, across the
            // five cells. The other rows keep their own colour on pale yellow.
            QCOMPARE(cell->palette().color(QPalette::WindowText), vb(lit ? 0x0000FFFF : r.text));
            QCOMPARE(cell->palette().color(QPalette::Window), vb(lit ? 0x00FF0000 : 0x00C0FFFF));
            QCOMPARE(cell->font().bold(), lit);
        }
    }
}

void TestHighScores::missingFileShowsEmptyRows()
{
    m_mod.TotalScore = 42;
    showWindow();
    QCOMPARE(m_window->highlightedRow(), -1);
    for (int i = 0; i < 20; ++i) {
        QCOMPARE(label(arrayName("lblRank", i))->caption(), QString::number(i + 1));
        for (const char* column : CellColumns) {
            BoardLabel* cell = label(arrayName(column, i));
            // Without a file even the name is empty, unlike the single space of an empty record,
            // and the text keeps a colour that is neither the blue nor the red of the list rows.
            QCOMPARE(cell->caption(), QString());
            QCOMPARE(cell->palette().color(QPalette::WindowText), vb(0x00400000));
        }
    }
    // Looking at the scores must not create the list.
    QVERIFY(!QFile::exists(m_dir->filePath(QStringLiteral("kwintop.dat"))));
}

// Each value names an action. A value that closes() does not know as an action is taken as the
// name of a label to click, so a new label needs just a row here.
void TestHighScores::closes_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("return button") << "cmdOK";
    QTest::newRow("Enter") << "Enter";
    QTest::newRow("Enter with the focus on Print") << "Enter on cmdPrint";
    QTest::newRow("access key") << "Alt+R";
    QTest::newRow("background") << "background";
    QTest::newRow("a cell") << "lblName(4)";
    QTest::newRow("a rank") << "lblRank(19)";
    QTest::newRow("a column head") << "Label2";
    QTest::newRow("the note") << "lblMsg";
}

void TestHighScores::closes()
{
    QFETCH(QString, how);
    writeList(fixture());
    showWindow();
    QVERIFY(m_window->isVisible());

    if (how == QLatin1String("cmdOK")) {
        QTest::mouseClick(button("cmdOK"), Qt::LeftButton);
    } else if (how == QLatin1String("Enter")) {
        QTest::keyClick(m_window.get(), Qt::Key_Return);
    } else if (how == QLatin1String("Enter on cmdPrint")) {
        // The print button with the focus would take Enter for itself, as a
        // focused button does; Tab order starts on the return button.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    } else if (how == QLatin1String("Alt+R")) {
        QTest::keyClick(m_window.get(), Qt::Key_R, Qt::AltModifier);
    } else if (how == QLatin1String("background")) {
        // Between the Name and Rolls heads: nothing but the window there.
        QTest::mouseClick(m_window.get(), Qt::LeftButton, {}, twips(5000, 300, 0, 0).topLeft());
    } else {
        QTest::mouseClick(label(how), Qt::LeftButton);
    }
    QTRY_VERIFY(!m_window->isVisible()); // a button's access key clicks it a moment later
    // Whichever way the window was closed, the list must be unchanged to the byte.
    QCOMPARE(listBytes(), fixture());
}

void TestHighScores::resetAnsweredNo()
{
    writeList(fixture());
    showWindow();
    // Set up before the click: the click waits in the question box, and nothing else would answer
    // it.
    auto seen = answerBoxes({QMessageBox::No});
    QTest::mouseClick(button("cmdReset"), Qt::LeftButton);
    QCOMPARE(seen->size(), 1);
    QCOMPARE(seen->at(0).title, QStringLiteral("Reset High Scores"));
    QCOMPARE(seen->at(0).text, QStringLiteral("Reset High Scores? "));
    QCOMPARE(seen->at(0).buttons, QMessageBox::Yes | QMessageBox::No);
    QCOMPARE(listBytes(), fixture());
    QVERIFY(m_window->isVisible());
}

void TestHighScores::resetAnsweredYes()
{
    writeList(fixture());
    {
        // The backup is a separate file with recognisable contents, so the check after the reset
        // can tell that it was neither deleted nor rewritten. The inner block closes it before the
        // window works in the folder.
        QFile bak(m_dir->filePath(QStringLiteral("kwintop.bak")));
        QVERIFY(bak.open(QIODevice::WriteOnly));
        bak.write("backup");
    }
    m_mod.TotalScore = 300;
    showWindow();
    // Makes sure there was a highlight to lose: 300 is the top score, so row 0 is lit before the
    // reset.
    QCOMPARE(m_window->highlightedRow(), 0);

    auto seen = answerBoxes({QMessageBox::Yes});
    QTest::mouseClick(button("cmdReset"), Qt::LeftButton);
    QCOMPARE(seen->size(), 1);
    QVERIFY(!m_window->isVisible());
    QCOMPARE(listBytes(), resetList());
    QFile bak(m_dir->filePath(QStringLiteral("kwintop.bak")));
    QVERIFY(bak.open(QIODevice::ReadOnly));
    QCOMPARE(bak.readAll(), QByteArray("backup"));
    QVERIFY(m_window->statusNote().isEmpty());

    // Shown again: twenty empty rows, nothing highlighted.
    showWindow();
    // TotalScore is still 300, so the highlight can be gone only because the list was read again
    // and has no such score.
    QCOMPARE(m_window->highlightedRow(), -1);
    for (int i = 0; i < 20; ++i) {
        QCOMPARE(label(arrayName("lblScore", i))->caption(), QString());
        QCOMPARE(label(arrayName("lblName", i))->caption(), QStringLiteral(" "));
        QCOMPARE(label(arrayName("lblScore", i))->palette().color(QPalette::Window), vb(0x00C0FFFF));
        QVERIFY(!label(arrayName("lblScore", i))->font().bold());
    }
}

void TestHighScores::resetThatCannotWrite_data()
{
    QTest::addColumn<bool>("otherGameHolds");
    QTest::newRow("a folder where the list should be") << false;
    QTest::newRow("another game holds the list past the wait") << true;
}

void TestHighScores::resetThatCannotWrite()
{
    QFETCH(bool, otherGameHolds);
    // Empty unless this row needs the lock. As a local it is destroyed when the test ends, before
    // cleanup deletes the folder.
    std::optional<OtherGameHolds> other;
    if (otherGameHolds) {
        writeList(fixture());
        other.emplace(m_dir->path());
        QVERIFY(other->held());
        // The window refers to the old file object, so it goes first. The new one is given a wait
        // of 300 ms, which keeps the test short while the list is held.
        m_window.reset();
        m_file = std::make_unique<HighScoreFile>(QDir(m_dir->path()), std::chrono::milliseconds(300));
        m_window = std::make_unique<frmHighScores>(m_mod, *m_file);
    } else {
        // A folder of that name cannot be opened as a file for writing, so the reset fails without
        // any change of permissions.
        QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("kwintop.dat")));
    }
    showWindow();
    auto seen = answerBoxes({QMessageBox::Yes, QMessageBox::Ok});
    QTest::mouseClick(button("cmdReset"), Qt::LeftButton);
    // The question, then the report; the window stays open on the list.
    QCOMPARE(seen->size(), 2);
    QCOMPARE(seen->at(1).text, QString::fromLatin1(frmHighScores::ResetFailedText));
    QVERIFY(m_window->isVisible());
    // In the other case there is a folder in place of the list and no bytes to compare.
    if (otherGameHolds)
        QCOMPARE(listBytes(), fixture());
    QVERIFY(m_window->statusNote().isEmpty());
}

void TestHighScores::resetKeepsDamagedList()
{
    // A line after the twentieth that no reader takes: the reset keeps the
    // file as it was before it clears the list, and the board is told.
    const QByteArray damaged = fixture() + "one line too many\r\n";
    writeList(damaged);
    showWindow();
    auto seen = answerBoxes({QMessageBox::Yes});
    QTest::mouseClick(button("cmdReset"), Qt::LeftButton);
    // Keeping the damaged copy asks nothing more and raises no error box. The player learns of it
    // through the status note checked below.
    QCOMPARE(seen->size(), 1);
    QVERIFY(!m_window->isVisible());
    QCOMPARE(listBytes(), resetList());
    QFile copy(m_dir->filePath(QStringLiteral("kwintop.dat.damaged")));
    QVERIFY(copy.open(QIODevice::ReadOnly));
    QCOMPARE(copy.readAll(), damaged);
    QCOMPARE(m_window->statusNote(), QStringLiteral("The damaged high-score list was kept as kwintop.dat.damaged."));
}

// Prints as the player does: the print button, then the print dialog,
// which the test points at a PDF file (the image from the paper's corner,
// for the pixel checks) and accepts. The print button loads the print
// library from beside the program, as the game does at its first print.
// Returns the texts of the message boxes that came up, each answered OK.
QStringList TestHighScores::printThroughTheButton(const QString& pdf)
{
    QStringList boxes;
    // A local timer is enough, and capturing by reference is sound, because the click below
    // returns after the last modal window has closed. Unlike answerBoxes it has no limit on time
    // or on the number of boxes.
    QTimer answerer;
    answerer.setInterval(10);
    connect(&answerer, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* dialog = qobject_cast<QPrintDialog*>(modal)) {
            QPrinter* printer = dialog->printer();
            printer->setOutputFormat(QPrinter::PdfFormat);
            printer->setOutputFileName(pdf);
            printer->setFullPage(true);
            dialog->done(QDialog::Accepted); // as set here, not as the dialog's fields say
        } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            boxes << box->text();
            box->button(QMessageBox::Ok)->click();
        }
    });
    answerer.start();
    QTest::mouseClick(button("cmdPrint"), Qt::LeftButton);
    return boxes;
}

void TestHighScores::printWithoutThePrintLibrary()
{
    const QString library = QCoreApplication::applicationDirPath() + QStringLiteral("/libkwintop-print.so");
    const QString aside = library + QStringLiteral(".aside");
    QVERIFY(QFile::rename(library, aside));
    showWindow();
    auto seen = answerBoxes({QMessageBox::Ok});
    QTest::mouseClick(button("cmdPrint"), Qt::LeftButton);
    // Put back straight after the click and before the other checks, so that a failed comparison
    // cannot leave later tests without the library.
    QVERIFY(QFile::rename(aside, library));

    QCOMPARE(seen->size(), 1);
    QCOMPARE(seen->at(0).text, QString::fromLatin1(frmHighScores::PrintFailedText));
    QVERIFY(m_window->isVisible());
    verifyButtonsBack();
}

void TestHighScores::printsOnePageWithoutButtons()
{
    writeList(fixture());
    // Lights row 1, the upper of the two scores of 250, which the pixel check below looks for.
    m_mod.TotalScore = 250;
    showWindow();
    const QString pdf = m_dir->filePath(QStringLiteral("copy.pdf"));
    // An empty list means that no message box came up during the print.
    QCOMPARE(printThroughTheButton(pdf), QStringList());
    verifyButtonsBack();

    QFile f(pdf);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    QVERIFY(bytes.startsWith("%PDF"));
    // Counts page objects by the character after the word, so that the page tree's "/Type /Pages"
    // is not taken for a page.
    QCOMPARE(bytes.count("/Type /Page\n") + bytes.count("/Type /Page\r") + bytes.count("/Type /Page/")
                 + bytes.count("/Type /Page "),
             qsizetype(1));

    const QString pdftoppm = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
    if (pdftoppm.isEmpty())
        QSKIP("pdftoppm (poppler-utils) is not installed: the printed picture is not checked");
    // At 96 dots to the inch the page shows the window pixel for pixel.
    QProcess render;
    // With -singlefile the picture is named page.png, without a page number.
    render.start(pdftoppm, {QStringLiteral("-r"), QStringLiteral("96"), QStringLiteral("-png"),
                            QStringLiteral("-singlefile"), pdf, m_dir->filePath(QStringLiteral("page"))});
    QVERIFY(render.waitForFinished(30000));
    const QImage page(m_dir->filePath(QStringLiteral("page.png")));
    QVERIFY(!page.isNull());
    // Each channel may differ by up to 23, which allows for small colour changes on the way
    // through the PDF and the renderer.
    auto near = [](QColor a, QColor b) {
        return qAbs(a.red() - b.red()) < 24 && qAbs(a.green() - b.green()) < 24 && qAbs(a.blue() - b.blue()) < 24;
    };
    // The middle of the button, pixel (270, 472). With the button hidden, the window's background
    // colour must show there.
    const QPoint okCentre = twips(1557 + 2500, 6840 + 247, 0, 0).topLeft();
    QVERIFY2(near(page.pixelColor(okCentre), vb(0x00C0C0FF)), "the return button was printed");
    const QPoint resetCentre = twips(562 + 300, 6885 + 200, 0, 0).topLeft();
    QVERIFY2(near(page.pixelColor(resetCentre), vb(0x00C0C0FF)), "the reset button was printed");
    // Four pixels in from the cell's left edge and about half-way down, pixel (446, 63).
    const QPoint litCell = twips(6630 + 60, 525 + 285 + 142, 0, 0).topLeft(); // lblDate(1), highlighted
    QVERIFY2(near(page.pixelColor(litCell), vb(0x00FF0000)), "the highlighted row is missing");
    // Row 10 is one of the empty slots, so no text can cover the point, pixel (446, 234).
    const QPoint plainCell = twips(6630 + 60, 525 + 285 * 10 + 142, 0, 0).topLeft();
    QVERIFY2(near(page.pixelColor(plainCell), vb(0x00C0FFFF)), "the rows are missing");
}

void TestHighScores::printFailureKeepsButtons_data()
{
    QTest::addColumn<QString>("pdf");
    // The limit applies to the whole process, so it covers the PDF no matter which library writes
    // it.
    QTest::addColumn<qint64>("sizeLimit"); // bytes a file may grow to; -1 for none

    QTest::newRow("folder missing") << "no/such/folder/copy.pdf" << qint64(-1);
    // The file is made, but the disk fills up before the PDF is whole.
    QTest::newRow("disk full part-way") << "copy.pdf" << qint64(2000);
    QTest::newRow("disk full at once") << "copy.pdf" << qint64(0);
}

void TestHighScores::printFailureKeepsButtons()
{
    QFETCH(QString, pdf);
    QFETCH(qint64, sizeLimit);
    // Written before the limit is set, since the limit would stop this write as well.
    writeList(fixture());
    showWindow();
    QStringList seen;
    {
        // A limit on file size fails every write past it, for root too; the
        // signal it sends would end the test, so it is ignored meanwhile.
        rlimit old{};
        ::getrlimit(RLIMIT_FSIZE, &old);
        // Ignored before the limit is lowered and restored after it is lifted, so the signal
        // cannot arrive in between with its default action. With it ignored, a write past the
        // limit returns an error that the program can report.
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limited = old;
        if (sizeLimit >= 0) {
            // Only the soft limit is lowered. The hard one stays, because a process without
            // privileges could not raise it again afterwards.
            limited.rlim_cur = rlim_t(sizeLimit);
            QVERIFY(::setrlimit(RLIMIT_FSIZE, &limited) == 0);
        }
        seen = printThroughTheButton(m_dir->filePath(pdf));
        ::setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, oldHandler);
    }

    // Exactly one box with this text: the failure is reported, and not twice.
    QCOMPARE(seen, QStringList{QString::fromLatin1(frmHighScores::PrintFailedText)});
    QVERIFY(m_window->isVisible());
    verifyButtonsBack();
}

void TestHighScores::cancelledPrintDialog()
{
    writeList(fixture());
    showWindow();
    auto dialogSeen = std::make_shared<bool>(false);
    // Starts as true, the value the test rejects, so it passes only if the dialog was really
    // asked.
    auto selectionOffered = std::make_shared<bool>(true);
    whenModal([dialogSeen, selectionOffered](QWidget* modal) {
        if (auto* dialog = qobject_cast<QPrintDialog*>(modal)) {
            *dialogSeen = true;
            *selectionOffered = dialog->testOption(QAbstractPrintDialog::PrintSelection);
            dialog->reject();
        } else {
            // An unexpected window is closed so that the click can return. The test then fails on
            // dialogSeen instead of hanging.
            modal->close();
        }
    });
    QTest::mouseClick(button("cmdPrint"), Qt::LeftButton);
    QVERIFY(*dialogSeen);
    QVERIFY(!*selectionOffered);
    QVERIFY(m_window->isVisible());
    verifyButtonsBack();
    // The list is the one file in the folder, so the cancelled print left no output there.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QStringList{QStringLiteral("kwintop.dat")});
}

// Makes the QApplication that widgets need and runs the private slots in order of declaration. The
// generated code is included below because the class with Q_OBJECT is defined in a source file.
QTEST_MAIN(TestHighScores)
#include "tst_highscores.moc"
