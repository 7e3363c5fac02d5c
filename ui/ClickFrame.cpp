/*
 * Pairs a left press with a left release inside the frame and emits clicked() for that pair.
 */
#include "ClickFrame.h"

#include <QMouseEvent>

namespace kwintop {

ClickFrame::ClickFrame(QWidget* parent)
    : QFrame(parent)
{
}

void ClickFrame::mousePressEvent(QMouseEvent* e)
{
    m_leftPressed = e->button() == Qt::LeftButton;
    e->accept();
}

void ClickFrame::mouseReleaseEvent(QMouseEvent* e)
{
    const bool click = m_leftPressed && e->button() == Qt::LeftButton && rect().contains(e->position().toPoint());
    // Cleared before the signal goes out, so a slot finds the press already used up.
    m_leftPressed = false;
    e->accept();
    if (click)
        emit clicked();
}

} // namespace kwintop
