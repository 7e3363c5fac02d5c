#include "BoardMenu.h"

#include "BoardKeys.h"
#include "CompanionLook.h"
#include "frmAbout.h"
#include "frmRules.h"

#include <QContextMenuEvent>
#include <QDialog>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QWidget>

namespace kwintop {

BoardMenu::BoardMenu(QWidget& board, std::function<void()> showHint)
    : QObject(&board)
    , m_board(board)
    , m_showHint(std::move(showHint))
{
    board.installEventFilter(this);
}

BoardMenu::~BoardMenu() = default;

QMenu* BoardMenu::menu()
{
    // Made the first time it opens: most games never need it.
    if (m_menu)
        return m_menu;
    m_menu = new QMenu(&m_board);
    m_menu->setObjectName(QStringLiteral("mnuBoard"));
    m_menu->setPalette(companion::palette());
    // The keys are shown in the menu; they work on the board and in the
    // open menu through eventFilter(), not as shortcuts of their own.
    for (const BoardCommand& command : BoardCommands) {
        if (!command.menuName)
            continue;
        if (command.separatorBefore)
            m_menu->addSeparator();
        QAction* a = m_menu->addAction(QString::fromLatin1(command.menuText));
        a->setObjectName(QString::fromLatin1(command.menuName));
        if (command.keys[0].key() != Qt::Key_unknown)
            a->setShortcut(QKeySequence(command.keys[0]));
        a->setShortcutContext(Qt::WidgetShortcut);
        const BoardAction action = command.action;
        connect(a, &QAction::triggered, this, [this, action] { perform(action, QPoint()); });
    }

    m_menu->findChild<QAction*>(QStringLiteral("mnuStatistics"))->setEnabled(bool(m_makeStats));
    m_menu->installEventFilter(this);
    return m_menu;
}

QWidget* BoardMenu::statisticsWindow() const
{
    return m_stats;
}

frmRules* BoardMenu::rulesWindow() const
{
    return m_rules;
}

frmAbout* BoardMenu::aboutWindow() const
{
    return m_about;
}

void BoardMenu::setStatisticsMaker(WindowMaker make)
{
    m_makeStats = std::move(make);
    if (m_menu)
        m_menu->findChild<QAction*>(QStringLiteral("mnuStatistics"))->setEnabled(bool(m_makeStats));
}

void BoardMenu::perform(BoardAction action, const QPoint& menuPos)
{
    switch (action) {
    case BoardAction::BestPlay:
        m_showHint();
        break;
    case BoardAction::Statistics:
        showStatistics();
        break;
    case BoardAction::Rules:
        showRules();
        break;
    case BoardAction::About:
        showAbout();
        break;
    case BoardAction::Menu:
        popup(menuPos.isNull() ? keyboardPosition() : menuPos);
        break;
    }
}

void BoardMenu::popup(const QPoint& globalPos)
{
    if (!menu()->isVisible())
        m_menu->popup(globalPos);
}

void BoardMenu::adopt(QWidget* window)
{
    // Closed, the window hands the keyboard back to the board, also where no
    // window manager does.
    if (auto* dialog = qobject_cast<QDialog*>(window))
        connect(dialog, &QDialog::finished, this, [this] {
            if (m_board.isVisible())
                m_board.activateWindow();
        });
}

void BoardMenu::present(QWidget* window)
{
    window->show();
    window->raise();
    window->activateWindow();
}

void BoardMenu::showStatistics()
{
    if (!m_stats && m_makeStats) {
        m_stats = m_makeStats(&m_board);
        adopt(m_stats);
    }
    if (!m_stats)
        return;
    // Asked again while it is open, it reads the games finished meanwhile.
    if (m_stats->isVisible())
        QMetaObject::invokeMethod(m_stats, "refresh");
    present(m_stats);
}

void BoardMenu::showRules()
{
    if (!m_rules) {
        m_rules = new frmRules(&m_board);
        adopt(m_rules);
    }
    present(m_rules);
}

void BoardMenu::showAbout()
{
    if (!m_about) {
        m_about = new frmAbout(&m_board);
        adopt(m_about);
    }
    present(m_about);
}

void BoardMenu::putAway()
{
    if (m_menu)
        m_menu->close();
    for (QWidget* w : {static_cast<QWidget*>(m_stats), static_cast<QWidget*>(m_rules), static_cast<QWidget*>(m_about)})
        if (w)
            w->hide();
}

QPoint BoardMenu::keyboardPosition() const
{
    const QWidget* focus = m_board.focusWidget();
    if (focus && focus->isVisible())
        return focus->mapToGlobal(focus->rect().center());
    return m_board.mapToGlobal(m_board.rect().center());
}

bool BoardMenu::eventFilter(QObject* watched, QEvent* e)
{
    if (m_menu && watched == m_menu && e->type() == QEvent::KeyPress) {
        // The menu's own keys stay the menu's.
        const auto action = boardActionOf(static_cast<QKeyEvent*>(e)->keyCombination());
        if (!action || *action == BoardAction::Menu)
            return false;
        m_menu->close();
        perform(*action, QPoint());
        return true;
    }
    if (watched != &m_board)
        return false;
    switch (e->type()) {
    case QEvent::KeyPress: {
        // Keys the focused control left alone come up to the board.
        const auto action = boardActionOf(static_cast<QKeyEvent*>(e)->keyCombination());
        if (!action)
            return false;
        perform(*action, keyboardPosition());
        return true;
    }
    case QEvent::MouseButtonPress: {
        // Controls take their own presses, and some answer the right button
        // (the roll button, the box buttons, a die): only the board's own
        // background opens the menu, also where a control lies hidden.
        auto* m = static_cast<QMouseEvent*>(e);
        if (m->button() != Qt::RightButton || m_board.childAt(m->position().toPoint()))
            return false;
        popup(m->globalPosition().toPoint());
        return true;
    }
    case QEvent::ContextMenu: {
        // The platform's own request: the Menu key on some, the right
        // button after its press, which has already been answered above.
        auto* c = static_cast<QContextMenuEvent*>(e);
        if (c->reason() == QContextMenuEvent::Keyboard)
            popup(keyboardPosition());
        return true;
    }
    default:
        return false;
    }
}

} // namespace kwintop
