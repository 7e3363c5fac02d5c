#pragma once

#include <QPushButton>

namespace kwintop {

// A board button that acts on the press of any mouse button rather than on
// the click. Rolling and committing must stay mouse-only, so the keyboard
// (Space, Enter, the access key) can be shut out; where it is allowed, a
// keyboard activation is reported apart from the mouse press, so that one
// press never counts twice.
class PressButton : public QPushButton {
    Q_OBJECT
public:
    explicit PressButton(QWidget* parent = nullptr);

    void setKeyboardActivation(bool allowed) { m_keyboard = allowed; }

signals:
    void mouseDown(Qt::MouseButton button);
    void keyActivated();

protected:
    bool event(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    bool isActivationKey(const QKeyEvent* e) const;

    bool m_keyboard = true;
    bool m_inMouseRelease = false;
    bool m_blockedDuringPress = false;
};

} // namespace kwintop
