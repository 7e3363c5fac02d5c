#include "ScreenFit.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <tuple>

namespace kwintop::companion {

namespace {

// A scroll area that asks for its body's natural size, however large:
// Qt's own caps what it asks for at a few dozen lines.
class FitArea : public QScrollArea {
public:
    explicit FitArea(QWidget* body)
    {
        setFrameShape(QFrame::NoFrame);
        setBackgroundRole(QPalette::Window);
        setWidgetResizable(true);
        setWidget(body);
    }
    QSize sizeHint() const override
    {
        const int f = 2 * frameWidth();
        return widget() ? widget()->sizeHint() + QSize(f, f) : QScrollArea::sizeHint();
    }
};

// Holds a body that scrolls by itself and asks for the size that body was
// given as its minimum.
class Natural : public QWidget {
public:
    Natural(QWidget* body, QSize natural)
        : m_natural(natural)
    {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(body);
    }
    QSize sizeHint() const override { return m_natural; }

private:
    QSize m_natural;
};

QMargins visibleFrame(const QWidget& window)
{
    const QWindow* handle = window.windowHandle();
    return handle && handle->isVisible() ? handle->frameMargins() : QMargins();
}

// Keeps one window on its board's screen each time it is shown.
class Fitter : public QObject {
public:
    Fitter(QWidget& window, QWidget& anchor, QSize natural)
        : QObject(&window)
        , m_window(window)
        , m_anchor(anchor)
        , m_natural(natural)
    {
        fit();
        window.installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* e) override
    {
        // Before the dialog centres itself over the board in its own show
        // handling, so that it centres the size it will have.
        if (watched == &m_window && e->type() == QEvent::Show && !e->spontaneous())
            fit();
        return false;
    }

private:
    void fit()
    {
        const QSize natural = m_natural.isValid() ? m_natural : m_window.sizeHint();
        const QRect r = room(m_window, m_anchor);
        const int bar = m_window.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &m_window);
        m_window.setFixedSize(fitted(natural, r, bar));
        // A window the player moved (or one shown before, on a board that
        // has moved since) stays where it was, as far as it still fits.
        if (m_window.testAttribute(Qt::WA_Moved)) {
            const QMargins m = frameMargins(m_window, m_anchor);
            const QRect frame = r.adjusted(-m.left(), -m.top(), m.right(), m.bottom());
            const QSize size = m_window.size().grownBy(m);
            const QPoint at(std::clamp(m_window.x(), frame.left(), std::max(frame.left(), frame.right() + 1 - size.width())),
                            std::clamp(m_window.y(), frame.top(), std::max(frame.top(), frame.bottom() + 1 - size.height())));
            if (at != m_window.pos())
                m_window.move(at);
        }
    }

    QWidget& m_window;
    QWidget& m_anchor;
    QSize m_natural;
};

int overlap(const QRect& a, const QRect& b)
{
    const QRect both = a.intersected(b);
    return both.isEmpty() ? 0 : both.width() * both.height();
}

} // namespace

QWidget* scrolling(QWidget* body)
{
    if (qobject_cast<QAbstractScrollArea*>(body)) {
        const QSize natural = body->sizeHint().expandedTo(body->minimumSize());
        body->setMinimumSize(0, 0);
        return new Natural(body, natural);
    }
    return new FitArea(body);
}

QMargins frameMargins(const QWidget& window, const QWidget& anchor)
{
    const QMargins own = visibleFrame(window);
    if (!own.isNull())
        return own;
    return visibleFrame(*anchor.window());
}

QRect room(const QWidget& window, const QWidget& anchor)
{
    const QScreen* screen = anchor.screen();
    if (!screen)
        screen = window.screen();
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 4096, 4096);
    const QMargins m = frameMargins(window, anchor);
    return area.adjusted(m.left(), m.top(), -m.right(), -m.bottom());
}

QSize fitted(QSize natural, const QRect& room, int scrollBarExtent)
{
    QSize size = natural.boundedTo(room.size());
    if (natural.height() > room.height() && natural.width() <= room.width())
        size.setWidth(std::min(natural.width() + scrollBarExtent, room.width()));
    if (natural.width() > room.width() && natural.height() <= room.height())
        size.setHeight(std::min(natural.height() + scrollBarExtent, room.height()));
    return size;
}

void keepOnScreen(QWidget& window, QWidget& anchor, QSize natural)
{
    new Fitter(window, anchor, natural);
}

QPoint placeBeside(const QRect& board, const QList<QRect>& keepClear, const QRect& area, QSize size, int gap)
{
    auto inside = [&](int x, int y) {
        return QPoint(std::clamp(x, area.left(), std::max(area.left(), area.right() + 1 - size.width())),
                      std::clamp(y, area.top(), std::max(area.top(), area.bottom() + 1 - size.height())));
    };
    QRect dice;
    for (const QRect& r : keepClear)
        dice |= r;
    if (dice.isEmpty())
        dice = QRect(board.topLeft(), QSize(1, 1));

    // In the order a player would want them: beside the board, then above
    // or below it, then over the board but off the dice, then the corners.
    const int w = size.width(), h = size.height();
    const int lefts[] = {board.left(), board.right() + 1 - w, area.left(), area.right() + 1 - w};
    std::vector<QPoint> candidates = {
        inside(board.right() + 1 + gap, board.top()),
        inside(board.left() - gap - w, board.top()),
    };
    for (int y : {board.bottom() + 1 + gap, board.top() - gap - h})
        for (int x : lefts)
            candidates.push_back(inside(x, y));
    for (int y : {dice.bottom() + 1 + gap, dice.top() - gap - h})
        for (int x : lefts)
            candidates.push_back(inside(x, y));
    candidates.push_back(inside(dice.right() + 1 + gap, dice.top()));
    candidates.push_back(inside(dice.left() - gap - w, dice.top()));
    for (int y : {area.top(), area.bottom() + 1 - h})
        for (int x : {area.left(), area.right() + 1 - w})
            candidates.push_back(inside(x, y));

    // The first that covers least of the dice, then least of the board.
    auto cost = [&](const QPoint& at) {
        const QRect r(at, size);
        int covered = 0;
        for (const QRect& k : keepClear)
            covered += overlap(r, k);
        return std::make_tuple(covered, overlap(r, board));
    };
    QPoint best = candidates.front();
    auto bestCost = cost(best);
    for (const QPoint& at : candidates) {
        const auto c = cost(at);
        if (c < bestCost) {
            best = at;
            bestCost = c;
        }
    }
    return best;
}

} // namespace kwintop::companion
