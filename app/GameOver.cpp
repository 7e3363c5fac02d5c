#include "GameOver.h"

#include "HighScoreFile.h"
#include "NamePrompt.h"
#include "Sound.h"

#include <QEventLoop>
#include <QMetaObject>
#include <QString>
#include <QTimer>

#include <atomic>
#include <system_error>
#include <thread>

namespace kwintop {

namespace {

// The input box breaks its lines with line feed, carriage return.
constexpr const char* Break = "\n\r";

} // namespace

GameOver::GameOver(ModKwintop& mod, const HighScoreFile& file, Sound& sound, NamePrompt& prompt,
                   std::function<void()> showHighScores, Today today)
    : m_mod(mod)
    , m_file(file)
    , m_sound(sound)
    , m_prompt(prompt)
    , m_showHighScores(std::move(showHighScores))
    , m_today(std::move(today))
{
}

std::string GameOver::rating(int total, bool fiveRolls)
{
    return ratingOf(total, fiveRolls ? RollMode::Five : RollMode::Three);
}

std::string GameOver::promptText(Entry entry, int total)
{
    const bool highest = entry == Entry::Highest;
    std::string text = highest ? " Congratulations! " : " Congratulations!";
    text += Break;
    text += Break;
    text += highest ? " Your score of " : " Your score of  ";
    text += std::to_string(total);
    text += highest ? " is the new HIGHEST score." : "  places you in the TOP TWENTY.";
    text += Break;
    text += Break;
    text += " Please enter your name (35 Char Max). ";
    text += Break;
    text += Break;
    text += " Or hit Cancel to not save the score";
    text += Break;
    return text;
}

std::string GameOver::cutName(const std::string& name)
{
    // Characters, not bytes or UTF-16 units: each one is a single byte in
    // the file, whatever it takes in UTF-8.
    const QString text = QString::fromStdString(name);
    qsizetype end = 0;
    for (int count = 0; count < MaxNameLength && end < text.size(); ++count)
        end += text[end].isHighSurrogate() && end + 1 < text.size() && text[end + 1].isLowSurrogate() ? 2 : 1;
    return end < text.size() ? text.left(end).toStdString() : name;
}

void GameOver::playIfSoundOn(const char* fileName)
{
    if (m_mod.SoundOn == 1)
        m_sound.PlaySound(fileName);
}

template <class Result>
std::optional<Result> GameOver::withList(const std::function<Result(const HighScoreFile&)>& change)
{
    std::atomic<bool> stop{false};
    const HighScoreFile file = m_file.waitingUpTo(m_listPatience, &stop);
    std::optional<Result> result;
    std::atomic<bool> done{false};
    QEventLoop loop;
    std::thread worker;
    try {
        worker = std::thread([&] {
            result = change(file);
            done = true;
            QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
        });
    } catch (const std::system_error&) {
        return change(file); // no thread to be had: the wait is on this one
    }

    bool waitingShown = false;
    QTimer note;
    note.setSingleShot(true);
    QObject::connect(&note, &QTimer::timeout, [this, &waitingShown] {
        if (m_showStatus)
            m_showStatus(WaitingText);
        waitingShown = true;
    });
    note.start(WaitingShownAfter);
    // Painting, timers and signals go on; the player's clicks and keys are
    // kept for after, as behind a modal window.
    if (!done)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    const bool closing = !done;
    stop = true;
    worker.join();
    if (waitingShown && m_showStatus)
        m_showStatus(m_mod.StatusText);
    if (closing)
        return std::nullopt;
    return result;
}

void GameOver::failed()
{
    m_mod.StatusText = WriteFailedText;
    m_saveFailed = true;
}

void GameOver::run(const GameResult& result)
{
    if (result.mode == RollMode::Unlimited) {
        m_mod.StatusText = NotSavedText;
        return;
    }
    // Played with advice: like the unlimited mode, no rating, no file, no
    // sound.
    if (result.hinted) {
        m_mod.StatusText = HintShownText;
        return;
    }

    // Nothing below can be kept when the list cannot even be put in order;
    // the file on disk is left as it was.
    struct Sorted {
        bool ok = false;
        HighScoreList list;
        QString keptAs;
    };
    const std::optional<Sorted> sorted = withList<Sorted>([](const HighScoreFile& file) {
        Sorted s;
        s.ok = file.SortHighScores(&s.list, &s.keptAs);
        return s;
    });
    if (!sorted)
        return;
    if (!sorted->ok) {
        failed();
        return;
    }
    HighScoreList list = sorted->list;
    QString keptAs = sorted->keptAs;

    const int total = result.total;
    m_mod.Rating = result.rating;

    Entry entry = Entry::NotEntered;
    if (total > list[0].Score) {
        entry = Entry::Highest;
    } else {
        for (const HighScoreRecord& record : list) {
            if (record.Score < total) {
                entry = Entry::TopTwenty;
                break;
            }
        }
    }

    if (entry == Entry::NotEntered) {
        m_mod.StatusText = notEnteredText(list);
        noteKept(keptAs);
        playIfSoundOn("uhoh.wav");
        return;
    }

    playIfSoundOn(entry == Entry::Highest ? "clap.wav" : "tada.wav");
    m_mod.Rating = m_prompt.ask(promptText(entry, total),
                                entry == Entry::Highest ? "New High Score" : "New Top Twenty Score",
                                m_mod.Rating);
    if (m_mod.Rating.empty()) {
        noteKept(keptAs);
        return;
    }
    m_mod.Rating = cutName(m_mod.Rating);

    // The prompt may have been open for a long while, and another game in
    // the same folder may have entered or reset the list meanwhile: the entry
    // goes into the list as it stands now.
    HighScoreRecord record;
    record.Score = static_cast<int16_t>(result.total);
    record.Name = QString::fromStdString(m_mod.Rating);
    record.Rolls = static_cast<int16_t>(rollsPerTurn(result.mode));
    record.Date = m_today().toString(QStringLiteral("MM/dd/yy"));
    record.Time = QString::fromStdString(result.time);
    record.TimeQuoted = true;
    struct Entered {
        HighScoreFile::Entry entry = HighScoreFile::Entry::Failed;
        HighScoreList list;
        QString keptAs;
    };
    const std::optional<Entered> entered = withList<Entered>([&record, &list, &keptAs](const HighScoreFile& file) {
        Entered e{HighScoreFile::Entry::Failed, list, keptAs};
        e.entry = file.enter(record, &e.list, &e.keptAs);
        return e;
    });
    if (!entered)
        return;
    list = entered->list;
    keptAs = entered->keptAs;
    switch (entered->entry) {
    case HighScoreFile::Entry::Failed:
        failed();
        return;
    case HighScoreFile::Entry::NoRoom:
        // Other games filled the list with better scores while we asked.
        m_mod.StatusText = notEnteredText(list);
        noteKept(keptAs);
        return;
    case HighScoreFile::Entry::Entered:
        break;
    }
    noteKept(keptAs);
    if (m_showHighScores)
        m_showHighScores();
}

std::string GameOver::notEnteredText(const HighScoreList& list)
{
    // A total equal to the last score does not enter, so one more does.
    const int threshold = list[HighScoreCount - 1].Score + 1;
    return "Sorry, you need to score at least " + std::to_string(threshold) + " to make the Top Twenty list.";
}

void GameOver::noteKept(const QString& keptAs)
{
    // The status line holds one line of text, and where the damaged list
    // went matters more than any other word on it.
    if (!keptAs.isEmpty())
        m_mod.StatusText = HighScoreFile::damagedNote(keptAs).toStdString();
}

} // namespace kwintop
