#pragma once

#include <QObject>
#include <QPointer>

#include <functional>

class QMenu;
class QPoint;
class QWidget;

namespace kwintop {

enum class BoardAction;
class frmAbout;
class frmRules;

// What a player finds on a board besides the game: a menu on the board's
// own background (a right-button press where no control is, or a key) with
// the best play now, the statistics, how to play and about, and the keys
// of BoardKeys.h for them. None of it touches the game: the windows are
// the board's children, open beside it, and are put away when it closes.
class BoardMenu : public QObject {
    Q_OBJECT
public:
    // Makes the statistics window for a board; it is made once and shown
    // again on every later request.
    using WindowMaker = std::function<QWidget*(QWidget* board)>;

    BoardMenu(QWidget& board, std::function<void()> showHint);
    ~BoardMenu() override;

    // Without a maker the menu has no statistics to offer.
    void setStatisticsMaker(WindowMaker make);

    void popup(const QPoint& globalPos);
    void showStatistics();
    void showRules();
    void showAbout();
    // The board closes: every window of the menu goes with it.
    void putAway();

    QMenu* menu();
    QWidget* statisticsWindow() const;
    frmRules* rulesWindow() const;
    frmAbout* aboutWindow() const;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    // menuPos: where the menu opens, null for where the keyboard is.
    void perform(BoardAction action, const QPoint& menuPos);
    // Where the keyboard opens the menu: over the control that has the
    // focus, or the board's middle.
    QPoint keyboardPosition() const;
    void adopt(QWidget* window);
    void present(QWidget* window);

    QWidget& m_board;
    std::function<void()> m_showHint;
    WindowMaker m_makeStats;
    QMenu* m_menu = nullptr;
    QPointer<QWidget> m_stats;
    QPointer<frmRules> m_rules;
    QPointer<frmAbout> m_about;
};

} // namespace kwintop
