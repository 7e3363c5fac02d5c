#pragma once

#include "BoardOperations.h"
#include "DiceSets.h"
#include "Decision.h"
#include "GameResult.h"
#include "GameState.h"
#include "ModKwintop.h"
#include "RandomSource.h"

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace kwintop {

enum class MouseButton { Left, Right, Middle, Other };

namespace texts {
inline constexpr const char* ZeroScoreQuestion = "A score of zero will be assigned, continue?";
inline constexpr const char* ZeroScoreTitle = "Zero Score";
inline constexpr const char* ChooseScore = "Choose\n\rScore";
inline constexpr const char* GameOver = "Game\n\rOver";
inline constexpr const char* NormalMode = "Normal mode - 3 Rolls per turn - Score saved";
inline constexpr const char* NormalAfterUnlimited = "Normal mode (after Unlimited) - 3 Rolls per turn - Score NOT saved";
inline constexpr const char* FiveRollMode = "Cheating mode - 5 Rolls per turn - Score saved";
inline constexpr const char* FiveRollAfterUnlimited = "Cheating mode (after Unlimited) - 5 Rolls per turn - Score NOT saved";
inline constexpr const char* UnlockedMode = "Unlocked mode - Unlimited rolls per turn - Score NOT saved";
inline constexpr const char* PartOneCaption = "Part I Total =";
inline constexpr const char* BonusEarned = "Bonus Earned!";
} // namespace texts

// The rules of one game on one board: scoring, preview, rolling and holding,
// committing, the end of the game and the play modes. A board owns one Game
// and forwards its events here; the Game answers only through the board's
// BoardOperations.
class Game {
public:
    // Turns what the player typed into the form the access codes are kept in
    // (the store keeps digests). Identity when not set.
    using CodeDigest = std::function<std::string(const std::string&)>;

    Game(BoardOperations& board, ModKwintop& mod, RandomSource& random);

    GameState& state() { return m_state; }
    const GameState& state() const { return m_state; }

    // Runs once the game has ended and the board is disabled, with the
    // game's result; may replace StatusText, which the board then shows.
    using GameOverHandler = std::function<void(const GameResult&)>;
    void setGameOverHandler(GameOverHandler handler) { m_gameOver = std::move(handler); }
    void setCodeDigest(CodeDigest digest) { m_digest = std::move(digest); }
    void setClock(std::function<std::chrono::system_clock::time_point()> now) { m_now = std::move(now); }

    // Scoring: each writes its result into Points.
    void sortval();
    void numbers(int face);
    void ThreeOfKind();
    void FourOfKind();
    void FullHouse();
    void SmlStraight();
    void LgeStraight();
    void Kwintop();
    void Chance();
    void KwintopBonus();

    // Preview.
    void numtest(int face, int16_t& count);
    void KwintopTest();
    void KwintopBonusTest();
    void ToolTips();

    // Rolling and holding.
    void Roll();
    void ToggleHold(int die);
    void ResetHold();
    void dieClicked(int die); // a click on the die itself: only while rolling

    // Committing.
    void boxMouseDown(int box, MouseButton button);
    void SumOfPoints();

    // Play modes.
    void pwPressed();
    void evaluateEntry();

    // Steps of a board's load, for the board to run in its own order.
    void seedDice();
    void loadClockText();
    void drawFirstDice();
    void resetMarks();
    void resetRollCounter();
    void releaseHoldFlags();

    // Restart, up to and including the clock; the board closes the sound
    // player afterwards.
    void restart();

    // The player's choices in this game so far, for a review once it is
    // over. Kept in memory only, and cleared by restart.
    const std::vector<Decision>& decisions() const { return m_decisions; }

    // A hint was shown during this game; such a game is not entered in
    // the top twenty.
    void noteHintShown() { m_hintShown = true; }
    bool hintShown() const { return m_hintShown; }

private:
    void rollDice();
    void forgetDecisions();
    int16_t drawDie();
    void hideAllPreviews();
    void scoreBox(int box);
    FaceCounts faceCounts() const;
    void scoreFromRules(int box);
    void endGame();

    BoardOperations& m_board;
    ModKwintop& m_mod;
    RandomSource& m_random;
    GameState m_state;
    GameOverHandler m_gameOver;
    CodeDigest m_digest;
    std::function<std::chrono::system_clock::time_point()> m_now;
    std::vector<Decision> m_decisions;
    int m_turnsPlayed = 0; // commits so far, free turns included
    bool m_hintShown = false;
};

} // namespace kwintop
