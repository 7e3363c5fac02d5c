#include "KwintopStyle.h"

#include "Design.h"
#include "FixedSizeGuard.h"

#include <QApplication>
#include <QPainter>
#include <QStyleOption>

#include <utility>

namespace kwintop {

namespace {

// The edge keeps the classic light-from-the-top-left colours whatever the
// face: a white and a near-black outer line, and an inner line that is the
// face itself lightened or darkened, so the edge reads on every back colour.
const QColor OuterLight = design::rgb(colors::White);
const QColor OuterDark = design::rgb(colors::DarkGrey);
const QColor DefaultFrame = design::rgb(colors::Black);
// A disabled caption: grey, etched in white one pixel below and right.
const QColor GreyedText = design::rgb(colors::Grey);
const QColor GreyedEtch = design::rgb(colors::White);

QColor mix(const QColor& a, const QColor& b, double share)
{
    return QColor::fromRgbF(static_cast<float>(a.redF() + (b.redF() - a.redF()) * share),
                            static_cast<float>(a.greenF() + (b.greenF() - a.greenF()) * share),
                            static_cast<float>(a.blueF() + (b.blueF() - a.blueF()) * share));
}

// One line of the edge: the top and left in `light`, then the bottom and
// right in `dark` over the corners.
void drawEdgeLine(QPainter* p, const QRect& r, const QColor& light, const QColor& dark)
{
    p->fillRect(QRect(r.left(), r.top(), r.width(), 1), light);
    p->fillRect(QRect(r.left(), r.top(), 1, r.height()), light);
    p->fillRect(QRect(r.left(), r.bottom(), r.width(), 1), dark);
    p->fillRect(QRect(r.right(), r.top(), 1, r.height()), dark);
}

bool isDefault(const QStyleOptionButton& b)
{
    return b.features & QStyleOptionButton::DefaultButton;
}

// The face with its edge: inside the black frame that marks the button
// Enter presses, if this is that button.
QRect bevelRect(const QStyleOptionButton& b)
{
    return isDefault(b) ? b.rect.adjusted(1, 1, -1, -1) : b.rect;
}

bool isSunken(const QStyleOption& o)
{
    return o.state & (QStyle::State_Sunken | QStyle::State_On);
}

} // namespace

KwintopStyle::KwintopStyle()
    : QProxyStyle(QStringLiteral("Fusion"))
{
}

void KwintopStyle::install()
{
    QApplication::setStyle(new KwintopStyle);
}

void KwintopStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                               const QWidget* widget) const
{
    const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option);
    if (!button || (button->features & QStyleOptionButton::Flat)) {
        QProxyStyle::drawControl(element, option, painter, widget);
        return;
    }

    switch (element) {
    case CE_PushButton: {
        proxy()->drawControl(CE_PushButtonBevel, button, painter, widget);
        QStyleOptionButton label = *button;
        label.rect = bevelRect(*button).adjusted(EdgeWidth, EdgeWidth, -EdgeWidth, -EdgeWidth);
        proxy()->drawControl(CE_PushButtonLabel, &label, painter, widget);
        if (button->state & State_HasFocus) {
            // A dotted line just inside the edge, in the caption's colour.
            const QRect mark = bevelRect(*button).adjusted(FocusInset, FocusInset, -FocusInset, -FocusInset);
            const QBrush dots(button->palette.color(QPalette::ButtonText), Qt::Dense4Pattern);
            painter->fillRect(QRect(mark.left(), mark.top(), mark.width(), 1), dots);
            painter->fillRect(QRect(mark.left(), mark.bottom(), mark.width(), 1), dots);
            painter->fillRect(QRect(mark.left(), mark.top(), 1, mark.height()), dots);
            painter->fillRect(QRect(mark.right(), mark.top(), 1, mark.height()), dots);
        }
        return;
    }
    case CE_PushButtonBevel: {
        if (isDefault(*button))
            drawEdgeLine(painter, button->rect, DefaultFrame, DefaultFrame);
        const QRect r = bevelRect(*button);
        const QColor face = button->palette.color(QPalette::Button);
        painter->fillRect(r, face);
        QColor outerLight = OuterLight, outerDark = OuterDark;
        QColor innerLight = mix(face, design::rgb(colors::White), 0.5),
               innerDark = mix(face, design::rgb(colors::Black), 0.35);
        if (isSunken(*button)) {
            std::swap(outerLight, outerDark);
            std::swap(innerLight, innerDark);
        }
        drawEdgeLine(painter, r, outerLight, outerDark);
        drawEdgeLine(painter, r.adjusted(1, 1, -1, -1), innerLight, innerDark);
        return;
    }
    case CE_PushButtonLabel: {
        // Fusion lays out the caption (access key, icon, menu arrow); only
        // the colours of a greyed caption are set here.
        QStyleOptionButton label = *button;
        if (!(button->state & State_Enabled)) {
            QStyleOptionButton etch = label;
            etch.rect.translate(1, 1);
            etch.palette.setColor(QPalette::ButtonText, GreyedEtch);
            QProxyStyle::drawControl(CE_PushButtonLabel, &etch, painter, widget);
            label.palette.setColor(QPalette::ButtonText, GreyedText);
        }
        QProxyStyle::drawControl(CE_PushButtonLabel, &label, painter, widget);
        return;
    }
    default:
        QProxyStyle::drawControl(element, option, painter, widget);
        return;
    }
}

int KwintopStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const
{
    switch (metric) {
    case PM_IndicatorWidth:
    case PM_IndicatorHeight:
        return qMin(QProxyStyle::pixelMetric(metric, option, widget), CheckIndicatorSize);
    default:
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
}

void KwintopStyle::polish(QWidget* widget)
{
    QProxyStyle::polish(widget);
    // A window Qt makes for us (a message box, the input box, a menu) takes
    // the desktop's palette unless it has one of its own; the tooltip takes
    // the desktop's tooltip colours.
    const bool ownPalette = widget->testAttribute(Qt::WA_SetPalette);
    if (widget->inherits("QTipLabel") || (widget->isWindow() && !ownPalette))
        widget->setPalette(design::classicPalette());
    // Every window of one size, the game's own and the message boxes, stays
    // at that size whatever the desktop's title bar offers.
    if (widget->isWindow())
        FixedSizeGuard::watch(*widget);
}

int KwintopStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                            QStyleHintReturn* returnData) const
{
    switch (hint) {
    case SH_UnderlineShortcut:
        return 1; // access keys always show, as the designs have them
    default:
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
}

} // namespace kwintop
