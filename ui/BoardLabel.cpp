/*
 * A text label that can fit itself to its caption, draw a thin frame and report mouse presses and
 * clicks. Changes of caption, font or the auto-size setting all end in fitToText, which does
 * nothing while auto-size is off.
 */
#include "BoardLabel.h"

#include <QMouseEvent>
#include <QPainter>

namespace kwintop {

BoardLabel::BoardLabel(QWidget* parent)
    : QLabel(parent)
{
    // Without this the Window colour set below would not be painted behind the text.
    setAutoFillBackground(true);
    setTextFormat(Qt::PlainText);
}

void BoardLabel::setCaption(const QString& caption)
{
    m_caption = caption;
    QString shown = caption;
    // Only the displayed copy is changed, so "A\n\rB" shows as two lines while m_caption keeps the
    // original characters.
    shown.replace(QLatin1String("\n\r"), QLatin1String("\n"));
    setText(shown);
    fitToText();
}

void BoardLabel::setBorder(bool on)
{
    m_border = on;
    // Reserves one pixel on each side, so the text stays clear of the frame.
    setContentsMargins(on ? QMargins(1, 1, 1, 1) : QMargins());
    update();
}

void BoardLabel::setAutoSize(bool on)
{
    m_autoSize = on;
    fitToText();
}

void BoardLabel::setColors(const QColor& back, const QColor& text)
{
    QPalette p = palette();
    p.setColor(QPalette::Window, back);
    p.setColor(QPalette::WindowText, text);
    setPalette(p);
}

void BoardLabel::setBackColor(const QColor& back)
{
    QPalette p = palette();
    p.setColor(QPalette::Window, back);
    setPalette(p);
}

void BoardLabel::setTextColor(const QColor& text)
{
    QPalette p = palette();
    p.setColor(QPalette::WindowText, text);
    setPalette(p);
}

void BoardLabel::fitToText()
{
    if (!m_autoSize)
        return;
    // Grows and shrinks from its top-left corner, as the designs expect.
    resize(sizeHint());
}

void BoardLabel::changeEvent(QEvent* e)
{
    QLabel::changeEvent(e);
    if (e->type() == QEvent::FontChange)
        fitToText();
}

void BoardLabel::paintEvent(QPaintEvent* e)
{
    QLabel::paintEvent(e);
    if (m_border) {
        QPainter p(this);
        p.setPen(palette().color(QPalette::Text));
        // A one-pixel outline extends one past the given width and height, so without the
        // adjustment the right and bottom edges would be cut off.
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

void BoardLabel::mousePressEvent(QMouseEvent* e)
{
    m_leftPressed = e->button() == Qt::LeftButton;
    emit mouseDown(e->button());
    e->accept();
}

void BoardLabel::mouseReleaseEvent(QMouseEvent* e)
{
    // A click needs the left button pressed here and released inside the label; dragging off
    // before release cancels it.
    const bool click = m_leftPressed && e->button() == Qt::LeftButton && rect().contains(e->position().toPoint());
    m_leftPressed = false;
    e->accept();
    if (click)
        emit clicked();
}

} // namespace kwintop
