#pragma once

#include <QCheckBox>

#include <cstdint>

namespace kwintop {

// A settings check box. Its value is the stored number: 0 unticked,
// 1 ticked, 2 greyed. Greyed is only ever shown when a stored value says so;
// a click or Space always leads to ticked or unticked. mouseUp reports the
// release of any mouse button, after a left click has already toggled.
class SettingsCheckBox : public QCheckBox {
    Q_OBJECT
public:
    explicit SettingsCheckBox(QWidget* parent = nullptr);

    // Numbers other than 0, 1 and 2 show as ticked, the default.
    void setValue(int16_t value);
    int16_t value() const;

signals:
    void mouseUp(Qt::MouseButton button);

protected:
    void nextCheckState() override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
};

} // namespace kwintop
