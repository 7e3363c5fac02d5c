#include "InputGuardSound.h"

#include <QCoreApplication>
#include <QEvent>

namespace kwintop {

namespace {
// Enough for any backlog; the loop ends as soon as nothing is left.
constexpr int DrainMilliseconds = 200;
} // namespace

InputGuardSound::InputGuardSound(Sound& inner)
    : m_inner(inner)
{
}

bool InputGuardSound::isPlayerInput(const QEvent* e)
{
    switch (e->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonRelease:
    case QEvent::NonClientAreaMouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::InputMethod:
        return true;
    default:
        return false;
    }
}

bool InputGuardSound::eventFilter(QObject* watched, QEvent* e)
{
    if (isPlayerInput(e))
        return true;
    return QObject::eventFilter(watched, e);
}

void InputGuardSound::PlaySound(const std::string& fileName)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) {
        m_inner.PlaySound(fileName);
        return;
    }
    app->installEventFilter(this);
    m_inner.PlaySound(fileName);
    // What arrived while the sound played is still waiting: handle it all
    // now, with the filter in place, until nothing is left.
    QCoreApplication::processEvents(QEventLoop::AllEvents, DrainMilliseconds);
    app->removeEventFilter(this);
}

void InputGuardSound::close()
{
    m_inner.close();
}

} // namespace kwintop
