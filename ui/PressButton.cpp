#include "PressButton.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>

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
    emit mouseDown(e->button());
    e->accept();
    // The press may have asked a modal question, which swallowed the
    // release; do not leave the button looking pressed.
    if (isDown() && !(QGuiApplication::mouseButtons() & Qt::LeftButton))
        setDown(false);
}

void PressButton::mouseReleaseEvent(QMouseEvent* e)
{
    m_inMouseRelease = true;
    QPushButton::mouseReleaseEvent(e);
    m_inMouseRelease = false;
}

} // namespace kwintop
