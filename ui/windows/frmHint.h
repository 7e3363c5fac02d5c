#pragma once

#include "HighScoreRecord.h"
#include "HintChances.h"

#include <QWidget>

#include <functional>

class QLabel;
class QTimer;

namespace kwintop {

class Game;
class StrategyLibrary;
struct TurnPosition;
struct ModKwintop;

// A small window beside a board: on request, the best play for the dice as
// they lie, with the choice that comes closest after it; once the game is
// over, a review of the player's choices. It reads the game and never
// changes anything on the board; showing advice marks the game, which is
// then not entered in the top twenty. While the best play is still being
// worked out it says so, and fills itself in when it is ready.
class frmHint : public QWidget {
    Q_OBJECT
public:
    frmHint(Game& game, const ModKwintop& mod, StrategyLibrary& strategy, QWidget* board);
    ~frmHint() override;

    // Reads the top-twenty list as it stands; with one, the advice adds the
    // chances of entering it.
    using TopTwentyReader = std::function<HighScoreList()>;
    void setTopTwentyReader(TopTwentyReader reader) { m_topTwenty = std::move(reader); }

    // The player asked: advice for now, or the review of a finished game.
    void request();
    // The game has moved on, so whatever is shown no longer fits.
    void dismiss();

    // How long to wait between looks at a table being worked out.
    static constexpr int WaitMs = 100;

protected:
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;

private:
    // Fills the window in; false while it still waits for a table.
    bool fill();
    bool fillAdvice(int rollsPerTurn);
    bool fillReview();
    void present(const QString& title, const QString& body, const QString& note);
    void placeBesideBoard();
    QStringList topTwentyLines(int rollsPerTurn, const TurnPosition& position);
    void chancesAnswered(int number, const QStringList& lines);

    Game& m_game;
    const ModKwintop& m_mod;
    StrategyLibrary& m_strategy;
    QWidget* m_board;
    QWidget* m_content = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_body = nullptr;
    QLabel* m_note = nullptr;
    QTimer* m_wait = nullptr;
    TopTwentyReader m_topTwenty;
    // The lines on the top twenty come from a thread of their own; the
    // window waits for question m_asked (0: none) and shows the best play
    // meanwhile.
    HintChances* m_chances = nullptr;
    int m_asked = 0;
    HintChances::Question m_question;
    QString m_advice;
};

} // namespace kwintop
