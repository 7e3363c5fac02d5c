#pragma once

#include <QRadioButton>

namespace kwintop {

// One of the dice board's colour options; like a plain option button, but
// it also reports the release of any mouse button.
class ColourOption : public QRadioButton {
    Q_OBJECT
public:
    explicit ColourOption(QWidget* parent = nullptr);

signals:
    void mouseUp(Qt::MouseButton button);

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
};

} // namespace kwintop
