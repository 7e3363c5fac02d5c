#pragma once

#include "AccessCodes.h"
#include "GameState.h"
#include "ModKwintop.h"
#include "RecordingSound.h"
#include "ScriptedRandom.h"
#include "SettingsStore.h"
#include "StrategyLibrary.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <array>
#include <chrono>
#include <initializer_list>
#include <memory>

namespace kwintop {

// What a board needs around it in a test: its own settings store, cache
// and current directory (all in a temporary folder), the shared values with
// the built-in access codes, dice the test chooses, a sound that only
// records, and a clock the test sets.
struct BoardEnvironment {
    QTemporaryDir dir;
    QString oldCwd = QDir::currentPath();
    ModKwintop mod;
    SettingsStore settings;
    ScriptedRandom random;
    RecordingSound sound;
    StrategyLibrary strategy;
    std::chrono::system_clock::time_point now =
        std::chrono::system_clock::time_point(std::chrono::hours(24 * 20000));

    BoardEnvironment()
    {
        QDir(dir.path()).mkpath(QStringLiteral("config"));
        const QString config = dir.filePath(QStringLiteral("config"));
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, config);
        QSettings::setPath(QSettings::NativeFormat, QSettings::SystemScope, config + QStringLiteral("/system"));
        // Best play's figures are cached here, not in the tester's home.
        qputenv("XDG_CACHE_HOME", dir.filePath(QStringLiteral("cache")).toLocal8Bit());
        QDir::setCurrent(dir.path());
        AccessCodes::load(mod);
    }
    ~BoardEnvironment() { QDir::setCurrent(oldCwd); }

    static void store(const char* key, const QString& value)
    {
        QSettings(QStringLiteral("Kwintop"), QStringLiteral("Kwintop")).setValue(QLatin1String(key), value);
    }
    static QString stored(const char* key)
    {
        return QSettings(QStringLiteral("Kwintop"), QStringLiteral("Kwintop")).value(QLatin1String(key)).toString();
    }

    // The settings file as bytes; empty when there is none.
    QByteArray configFile() const
    {
        QFile f(dir.filePath(QStringLiteral("kwintop.cfg")));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    void removeConfigFile() const { QFile::remove(dir.filePath(QStringLiteral("kwintop.cfg"))); }
};

// A board of the given kind, loaded on first dice the test chose, shown and
// active so that access keys and focus work. Hints come from the
// environment's own strategy unless the test hands in another.
template<typename BoardT>
std::unique_ptr<BoardT> openBoard(BoardEnvironment& env, std::initializer_list<int> firstDice,
                                  StrategyLibrary* strategy = nullptr)
{
    auto board = std::make_unique<BoardT>(env.mod, env.settings, env.random, env.sound,
                                          strategy ? *strategy : env.strategy);
    board->setClock([&env] { return env.now; });
    env.random.queueFaces(firstDice);
    board->load();
    board->show();
    board->activateWindow();
    if (!QTest::qWaitForWindowActive(board.get()))
        qWarning("board window did not become active");
    return board;
}

// A place from the design tables, in twips, as pixels.
inline QRect twips(int left, int top, int width, int height)
{
    return QRect(qRound(left / 15.0), qRound(top / 15.0), qRound(width / 15.0), qRound(height / 15.0));
}

inline QString arrayName(const char* base, int index)
{
    return QStringLiteral("%1(%2)").arg(QLatin1String(base)).arg(index);
}

// Looks up a control of a window by its objectName; a missing control
// stops the test run at once with its name.
template<typename T = QWidget>
T* control(const QWidget* window, const QString& name)
{
    T* found = window->findChild<T*>(name);
    if (!found)
        qFatal("no control named %s", qPrintable(name));
    return found;
}

// What a modal message box showed before the test answered it.
struct SeenBox {
    bool seen = false;
    QString title, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    bool okAndCancel = false;
};

// Answers the next modal message box with `answer` as soon as it is up.
// A modal box blocks the test, so the answer comes from a timer; it stops
// looking after a second, so a box that never comes does no harm.
inline std::shared_ptr<SeenBox> answerNextBox(QMessageBox::StandardButton answer)
{
    auto seen = std::make_shared<SeenBox>();
    // Owned by the application, so that a timer still looking when the test
    // ends goes with it.
    auto* timer = new QTimer(QCoreApplication::instance());
    auto tries = std::make_shared<int>(0);
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, seen, tries, answer] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            seen->seen = true;
            seen->title = box->windowTitle();
            seen->text = box->text();
            seen->icon = box->icon();
            seen->okAndCancel = box->standardButtons() == (QMessageBox::Ok | QMessageBox::Cancel);
            box->button(answer)->click();
        } else if (++*tries < 100) {
            return;
        }
        timer->stop();
        timer->deleteLater();
    });
    timer->start();
    return seen;
}

// What the question before best play showed before the test answered it.
struct SeenQuestion {
    bool seen = false;
    QString title, text, defaultButton, checkBox;
    QStringList buttons;
    bool checkBoxTicked = false;
    bool stop = false; // set by the test: stop looking
};

// Answers the next question before best play (the message box
// "msgBestPlay") with the button captioned `answer` ("Show" or "Cancel",
// without the access key's mark), ticking "Don't ask again" first when
// told. Like answerNextBox, it stops looking after a second.
inline std::shared_ptr<SeenQuestion> answerBestPlayQuestion(const QString& answer, bool dontAskAgain = false)
{
    auto seen = std::make_shared<SeenQuestion>();
    auto* timer = new QTimer(QCoreApplication::instance());
    auto tries = std::make_shared<int>(0);
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, seen, tries, answer, dontAskAgain] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (seen->stop) {
            // Given up on: fall through to the end.
        } else if (box && box->objectName() == QLatin1String("msgBestPlay")) {
            auto caption = [](const QAbstractButton* b) { return b ? b->text().remove(QLatin1Char('&')) : QString(); };
            seen->seen = true;
            seen->title = box->windowTitle();
            seen->text = box->text();
            seen->defaultButton = caption(box->defaultButton());
            for (QAbstractButton* b : box->buttons())
                seen->buttons << caption(b);
            seen->buttons.sort();
            if (QCheckBox* check = box->checkBox()) {
                seen->checkBox = caption(check);
                seen->checkBoxTicked = check->isChecked();
                check->setChecked(dontAskAgain);
            }
            for (QAbstractButton* b : box->buttons())
                if (caption(b) == answer)
                    b->click();
        } else if (++*tries < 100) {
            return;
        }
        timer->stop();
        timer->deleteLater();
    });
    timer->start();
    return seen;
}

// Every field of two game states alike: what a window that only looks at
// the game must leave as it found it.
inline bool sameState(const GameState& a, const GameState& b)
{
    return a.DieVal == b.DieVal && a.HoldFlag == b.HoldFlag && a.Points == b.Points && a.BoxScore == b.BoxScore
        && a.BoxOpen == b.BoxOpen && a.XtraTotal == b.XtraTotal && a.PartOneTotal == b.PartOneTotal
        && a.BonusFlag == b.BonusFlag && a.KwintopFlag == b.KwintopFlag && a.TurnsDone == b.TurnsDone
        && a.RollNum == b.RollNum && a.RollsAllowed == b.RollsAllowed && a.ChooseFlag == b.ChooseFlag
        && a.GameOverFlag == b.GameOverFlag && a.SavedRollNum == b.SavedRollNum;
}

} // namespace kwintop
