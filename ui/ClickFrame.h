#pragma once

#include <QFrame>

namespace kwintop {

// A frame that reports a click of the left button on its own area.
class ClickFrame : public QFrame {
    Q_OBJECT
public:
    explicit ClickFrame(QWidget* parent = nullptr);

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    bool m_leftPressed = false;
};

} // namespace kwintop
