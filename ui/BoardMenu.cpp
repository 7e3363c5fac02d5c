#include "BoardMenu.h"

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
    auto add = [this](const char* name, const char* text, QKeySequence key, auto slot) {
        QAction* a = m_menu->addAction(QString::fromLatin1(text));
        a->setObjectName(QString::fromLatin1(name));
        a->setShortcut(key);
        a->setShortcutContext(Qt::WidgetShortcut);
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    add("mnuBestPlay", "Best Play Now", QKeySequence(Qt::Key_F1), [this] { m_showHint(); });
    add("mnuStatistics", "Statistics", QKeySequence(Qt::Key_F2), &BoardMenu::showStatistics);
    add("mnuRules", "How to Play", QKeySequence(Qt::SHIFT | Qt::Key_F1), &BoardMenu::showRules);
    m_menu->addSeparator();
    add("mnuAbout", "About Kwintop", QKeySequence(), &BoardMenu::showAbout);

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
        const QKeySequence key(static_cast<QKeyEvent*>(e)->keyCombination());
        for (QAction* a : m_menu->actions()) {
            if (!a->shortcut().isEmpty() && a->shortcut() == key) {
                m_menu->close();
                if (a->isEnabled())
                    a->trigger();
                return true;
            }
        }
        return false;
    }
    if (watched != &m_board)
        return false;
    switch (e->type()) {
    case QEvent::KeyPress: {
        // Keys the focused control left alone come up to the board.
        auto* k = static_cast<QKeyEvent*>(e);
        const auto mods = k->modifiers() & ~Qt::KeypadModifier;
        if (k->key() == Qt::Key_F2 && mods == Qt::NoModifier)
            showStatistics();
        else if (k->key() == Qt::Key_F1 && mods == Qt::ShiftModifier)
            showRules();
        else if ((k->key() == Qt::Key_F10 && mods == Qt::ShiftModifier) || (k->key() == Qt::Key_Menu && mods == Qt::NoModifier))
            popup(keyboardPosition());
        else
            return false;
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
