#include "PressButton.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>

namespace kwintop {

PressButton::PressButton(QWidget* parent)
    : QPushButton(parent)
{
    // A click that does not come from a mouse release came from the keyboard.
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (!m_inMouseRelease && m_keyboard)
            emit keyActivated();
    });
}

bool PressButton::isActivationKey(const QKeyEvent* e) const
{
    switch (e->key()) {
    case Qt::Key_Space:
    case Qt::Key_Select:
    case Qt::Key_Enter:
    case Qt::Key_Return:
        return true;
    default:
        return false;
    }
}

bool PressButton::event(QEvent* e)
{
    if (!m_keyboard && e->type() == QEvent::Shortcut) {
        e->accept();
        return true;
    }
    return QPushButton::event(e);
}

void PressButton::keyPressEvent(QKeyEvent* e)
{
    if (!m_keyboard && isActivationKey(e)) {
        e->accept();
        return;
    }
    QPushButton::keyPressEvent(e);
}

void PressButton::keyReleaseEvent(QKeyEvent* e)
{
    if (!m_keyboard && isActivationKey(e)) {
        e->accept();
        return;
    }
    QPushButton::keyReleaseEvent(e);
}

void PressButton::mousePressEvent(QMouseEvent* e)
{
    QPushButton::mousePressEvent(e); // the pressed look, left button only
    e->accept();

    // The press may ask a modal question, whose box then takes the release;
    // do not leave the button looking pressed after it.
    QPointer<QWidget> win = window();
    m_blockedDuringPress = false;
    win->installEventFilter(this);
    emit mouseDown(e->button());
    if (win)
        win->removeEventFilter(this);
    if (m_blockedDuringPress && isDown())
        setDown(false);
}

bool PressButton::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::WindowBlocked)
        m_blockedDuringPress = true;
    return QPushButton::eventFilter(watched, e);
}

void PressButton::mouseReleaseEvent(QMouseEvent* e)
{
    m_inMouseRelease = true;
    QPushButton::mouseReleaseEvent(e);
    m_inMouseRelease = false;
}

} // namespace kwintop
