/*
 * Reports mouse releases once the radio button has updated its checked state.
 */
#include "ColourOption.h"

#include <QMouseEvent>

namespace kwintop {

ColourOption::ColourOption(QWidget* parent)
    : QRadioButton(parent)
{
}

void ColourOption::mousePressEvent(QMouseEvent* e)
{
    QRadioButton::mousePressEvent(e);
    // The base ignores non-left presses, which would then travel on to the parent.
    e->accept();
}

void ColourOption::mouseReleaseEvent(QMouseEvent* e)
{
    QRadioButton::mouseReleaseEvent(e);
    e->accept();
    emit mouseUp(e->button());
}

} // namespace kwintop
