#include "BoardLabel.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace kwintop {

BoardLabel::BoardLabel(QWidget* parent)
    : QLabel(parent)
{
    setAutoFillBackground(true);
    setTextFormat(Qt::PlainText);
}

void BoardLabel::setCaption(const QString& caption)
{
    m_caption = caption;
    QString shown = caption;
    shown.replace(QLatin1String("\n\r"), QLatin1String("\n"));
    setText(shown);
    fitToText();
}

void BoardLabel::setBorder(bool on)
{
    m_border = on;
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
    if (m_border && !pixmap().isNull() && paintPictureInBorder())
        return;
    QLabel::paintEvent(e);
    if (m_border) {
        QPainter p(this);
        p.setPen(palette().color(QPalette::Text));
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

bool BoardLabel::paintPictureInBorder()
{
    // On a screen of 1.25 or 1.5 device pixels to a pixel, the label's edges
    // fall between device pixels, and a border and a picture placed in
    // pixels overlap by one device pixel or leave a soft seam. So both are
    // placed in device pixels: the border on the pixels Qt gives the label,
    // the picture pixel for pixel in the middle of what is left.
    QPainter p(this);
    const QTransform toDevice = p.deviceTransform();
    if (toDevice.type() > QTransform::TxScale)
        return false; // turned: no pixels to line up with
    const QPixmap picture = pixmap();
    const qreal ratio = devicePixelRatioF();
    const QRectF edges = toDevice.mapRect(QRectF(rect()));
    const QRect box(QPoint(qRound(edges.left()), qRound(edges.top())),
                    QPoint(qRound(edges.right()) - 1, qRound(edges.bottom()) - 1));
    QSize size = picture.size();
    if (qAbs(picture.devicePixelRatio() - ratio) > 0.01)
        size = (picture.deviceIndependentSize() * ratio).toSize();
    const int room = std::min(box.width() - size.width(), box.height() - size.height()) / 2;
    const int line = std::clamp(room, 1, std::max(1, static_cast<int>(ratio)));

    p.setWorldTransform(toDevice.inverted());
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QColor ink = palette().color(QPalette::Text);
    p.fillRect(QRect(box.left(), box.top(), box.width(), line), ink);
    p.fillRect(QRect(box.left(), box.bottom() + 1 - line, box.width(), line), ink);
    p.fillRect(QRect(box.left(), box.top(), line, box.height()), ink);
    p.fillRect(QRect(box.right() + 1 - line, box.top(), line, box.height()), ink);
    const QRect inside = box.adjusted(line, line, -line, -line);
    const QPoint at(inside.left() + (inside.width() - size.width()) / 2,
                    inside.top() + (inside.height() - size.height()) / 2);
    p.drawPixmap(QRect(at, size), picture, picture.rect());
    return true;
}

void BoardLabel::mousePressEvent(QMouseEvent* e)
{
    m_leftPressed = e->button() == Qt::LeftButton;
    emit mouseDown(e->button());
    e->accept();
}

void BoardLabel::mouseReleaseEvent(QMouseEvent* e)
{
    const bool click = m_leftPressed && e->button() == Qt::LeftButton && rect().contains(e->position().toPoint());
    m_leftPressed = false;
    e->accept();
    if (click)
        emit clicked();
}

} // namespace kwintop
