#pragma once

#include <QLabel>

namespace kwintop {

// A label as the board designs have them: optional single-line border,
// optional sizing to its text (the left and top stay put), and mouse
// events for the few labels that answer them. setCaption keeps the caption
// exactly as given, a two-line one with its LF CR included, and shows it on
// two lines.
class BoardLabel : public QLabel {
    Q_OBJECT
public:
    explicit BoardLabel(QWidget* parent = nullptr);

    void setCaption(const QString& caption);
    QString caption() const { return m_caption; }

    void setBorder(bool on);
    void setAutoSize(bool on);
    void setColors(const QColor& back, const QColor& text);
    void setBackColor(const QColor& back);
    void setTextColor(const QColor& text);
    // Re-sizes an auto-size label to its text; nothing otherwise.
    void fitToText();

signals:
    void mouseDown(Qt::MouseButton button);
    void clicked();

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    // A picture in a border (a die), sharp at every screen density; false
    // where the painter is turned and the label paints as any other.
    bool paintPictureInBorder();

    QString m_caption;
    bool m_border = false;
    bool m_autoSize = false;
    bool m_leftPressed = false;
};

} // namespace kwintop
