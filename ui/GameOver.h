#pragma once

#include "HighScoreRecord.h"
#include "ModKwintop.h"

#include <QDate>
#include <QString>

#include <cstdint>
#include <climits>
#include <functional>
#include <string>

namespace kwintop {

class HighScoreFile;
class NamePrompt;
class Sound;

// The end of a game: rates the final total, enters it in the top twenty
// under the name the player types when it qualifies, and shows the list.
// Runs once per game, after the board has stopped its clock and handed over
// its status line (StatusText) and clock (GameTime); the board shows
// StatusText again when run() returns. Keeps nothing between games.
class GameOver {
public:
    using Today = std::function<QDate()>;

    GameOver(ModKwintop& mod, const HighScoreFile& file, Sound& sound, NamePrompt& prompt,
             std::function<void()> showHighScores, Today today = &QDate::currentDate);

    void run();
    void operator()() { run(); }

    // A hint was shown during the game, which keeps it out of the list.
    void setHintShown(bool shown) { m_hintShown = shown; }

    // The levels of the rating, lowest first: a total below `below` has
    // the level's name; the last level takes every total above.
    struct RatingLevel {
        int below;
        const char* name;
    };
    static constexpr RatingLevel RatingLevels[] = {{50, "Crappy"},     {100, "Amateur"},  {150, "Average"},
                                                   {200, "Good"},      {250, "Very Good"}, {300, "Excellent"},
                                                   {INT_MAX, "Expert"}};

    // The rating of a final total, the five-rolls column when fiveRolls.
    static std::string rating(int total, bool fiveRolls);

    static constexpr const char* NotSavedText = "Your score will not be saved.";
    static constexpr const char* HintShownText = "A hint was shown in this game, so your score will not be saved.";
    static constexpr const char* WriteFailedText =
        "Your score could not be saved: the high-score file cannot be written.";
    static constexpr int MaxNameLength = 35;

private:
    enum class Entry { Highest, TopTwenty, NotEntered };

    static std::string promptText(Entry entry, int total);
    static std::string cutName(const std::string& name);
    static std::string notEnteredText(const HighScoreList& list);
    // Tells on the status line where a damaged list was kept aside.
    void noteKept(const QString& keptAs);
    void playIfSoundOn(const char* fileName);

    ModKwintop& m_mod;
    const HighScoreFile& m_file;
    Sound& m_sound;
    NamePrompt& m_prompt;
    std::function<void()> m_showHighScores;
    Today m_today;
    bool m_hintShown = false;
};

} // namespace kwintop
