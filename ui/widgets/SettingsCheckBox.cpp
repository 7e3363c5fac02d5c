/*
 * Maps a three-state check box to a small stored number and back, and announces a mouse release
 * once the base class has handled it, so a listener that calls value() sees the new state.
 */
#include "SettingsCheckBox.h"

#include <QMouseEvent>

namespace kwintop {

SettingsCheckBox::SettingsCheckBox(QWidget* parent)
    : QCheckBox(parent)
{
    setTristate(true);
}

void SettingsCheckBox::setValue(int16_t value)
{
    switch (value) {
    case 0: setCheckState(Qt::Unchecked); break;
    case 2: setCheckState(Qt::PartiallyChecked); break;
    default: setCheckState(Qt::Checked); break;
    }
}

int16_t SettingsCheckBox::value() const
{
    switch (checkState()) {
    case Qt::Unchecked: return 0;
    case Qt::PartiallyChecked: return 2;
    case Qt::Checked: break;
    }
    return 1;
}

// Replaces the base class's cycle through three states: from greyed a click goes to ticked, so a
// stored 2 becomes 1, then 0, then 1.
void SettingsCheckBox::nextCheckState()
{
    setCheckState(checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
}

void SettingsCheckBox::mousePressEvent(QMouseEvent* e)
{
    QCheckBox::mousePressEvent(e);
    e->accept(); // keep the release of any button for mouseUp
}

void SettingsCheckBox::mouseReleaseEvent(QMouseEvent* e)
{
    QCheckBox::mouseReleaseEvent(e);
    e->accept();
    emit mouseUp(e->button());
}

} // namespace kwintop
