#pragma once

#include "GameResult.h"
#include "HighScoreRecord.h"
#include "ModKwintop.h"

#include <QDate>
#include <QString>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace kwintop {

class HighScoreFile;
class NamePrompt;
class Sound;

// The end of a game: rates the final total, enters it in the top twenty
// under the name the player types when it qualifies, and shows the list.
// Runs once per game on the game's result, after the board has stopped its
// clock and handed over its status line (StatusText); the board shows
// StatusText again when run() returns. Keeps nothing between games.
//
// Another game in the same folder may be changing the list at that moment.
// The list is then waited for off the user-interface thread, for as long as
// ListPatience, while the windows go on painting and the status line says
// why; the player's input waits meanwhile, as it would behind the name
// prompt. A name already typed is kept through the wait.
class GameOver {
public:
    using Today = std::function<QDate()>;

    GameOver(ModKwintop& mod, const HighScoreFile& file, Sound& sound, NamePrompt& prompt,
             std::function<void()> showHighScores, Today today = &QDate::currentDate);

    void run(const GameResult& result);

    // Where the status line is shown while the game waits for the list.
    void setStatusShown(std::function<void(const std::string&)> show) { m_showStatus = std::move(show); }
    // How long the game waits for another game to finish with the list.
    void setListPatience(std::chrono::milliseconds patience) { m_listPatience = patience; }

    // After run(): the score was meant for the list and could not be
    // written there (WriteFailedText).
    bool saveFailed() const { return m_saveFailed; }

    // The rating of a final total, the five-rolls column when fiveRolls.
    static std::string rating(int total, bool fiveRolls);

    static constexpr const char* NotSavedText = "Your score will not be saved.";
    static constexpr const char* HintShownText = "A hint was shown in this game, so your score will not be saved.";
    static constexpr const char* WriteFailedText =
        "Your score could not be saved: the high-score file cannot be written.";
    static constexpr const char* WaitingText = "Waiting for the high-score list, which another game is using...";
    static constexpr int MaxNameLength = HighScoreNameLength;
    static constexpr std::chrono::milliseconds ListPatience{30000};
    // A change of the list that takes longer than this is said to wait.
    static constexpr std::chrono::milliseconds WaitingShownAfter{200};

private:
    enum class Entry { Highest, TopTwenty, NotEntered };

    static std::string promptText(Entry entry, int total);
    static std::string cutName(const std::string& name);
    static std::string notEnteredText(const HighScoreList& list);
    // Tells on the status line where a damaged list was kept aside.
    void noteKept(const QString& keptAs);
    void playIfSoundOn(const char* fileName);
    // Runs `change` on the list on a thread of its own and waits for it
    // with the event loop running. Nothing when the loop was ended from
    // outside (the program is closing) before the change was done.
    template <class Result>
    std::optional<Result> withList(const std::function<Result(const HighScoreFile&)>& change);
    void failed();

    ModKwintop& m_mod;
    const HighScoreFile& m_file;
    Sound& m_sound;
    NamePrompt& m_prompt;
    std::function<void()> m_showHighScores;
    Today m_today;
    std::function<void(const std::string&)> m_showStatus;
    std::chrono::milliseconds m_listPatience = ListPatience;
    bool m_saveFailed = false;
};

} // namespace kwintop
