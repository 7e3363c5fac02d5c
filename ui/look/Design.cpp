#include "Design.h"

#include <QFontDatabase>
#include <QScreen>
#include <QWidget>
#include <QtGlobal>
#include <cstring>

namespace kwintop::design {

int px(int twips)
{
    return qRound(static_cast<double>(twips) / TwipsPerPixel);
}

QRect rect(int left, int top, int width, int height)
{
    return QRect(px(left), px(top), px(width), px(height));
}

QPoint point(int left, int top)
{
    return QPoint(px(left), px(top));
}

QColor color(VbColor value, const QPalette& palette)
{
    switch (value) {
    case WindowBackground: return palette.color(QPalette::Base);
    case WindowText: return palette.color(QPalette::Text);
    case HighlightText: return palette.color(QPalette::HighlightedText);
    case ButtonFace: return palette.color(QPalette::Button);
    default: break;
    }
    return rgb(value);
}

QColor color(VbColor value)
{
    static const QPalette classic = classicPalette();
    return color(value, classic);
}

QPalette classicPalette()
{
    const QColor face = rgb(colors::ClassicFace), white = rgb(colors::White), black = rgb(colors::Black);
    const QColor grey = rgb(colors::Grey), navy = rgb(colors::Navy), infoBack = rgb(colors::TooltipYellow);
    const QColor mid = rgb(colors::MidGrey), shadow = rgb(colors::DarkGrey);
    struct RoleColour {
        QPalette::ColorRole role;
        QColor colour;
        QColor disabled;
    };
    const RoleColour roles[] = {
        {QPalette::Window, face, face},
        {QPalette::WindowText, black, grey},
        {QPalette::Base, white, face},
        {QPalette::AlternateBase, white, face},
        {QPalette::ToolTipBase, infoBack, infoBack},
        {QPalette::ToolTipText, black, black},
        {QPalette::PlaceholderText, grey, grey},
        {QPalette::Text, black, grey},
        {QPalette::Button, face, face},
        {QPalette::ButtonText, black, grey},
        {QPalette::BrightText, white, white},
        {QPalette::Light, white, white},
        {QPalette::Midlight, face, face},
        {QPalette::Mid, mid, mid},
        {QPalette::Dark, grey, grey},
        {QPalette::Shadow, shadow, shadow},
        {QPalette::Highlight, navy, grey},
        {QPalette::HighlightedText, white, face},
        {QPalette::Link, rgb(colors::BrightBlue), grey},
        {QPalette::LinkVisited, rgb(colors::Purple), grey},
    };
    // The same in an inactive window as in the active one: the look does
    // not hang on which window the desktop lets have the keyboard.
    QPalette p;
    for (const RoleColour& r : roles) {
        p.setColor(QPalette::Active, r.role, r.colour);
        p.setColor(QPalette::Inactive, r.role, r.colour);
        p.setColor(QPalette::Disabled, r.role, r.disabled);
    }
    return p;
}

void useFixedPalette(QWidget& window, VbColor back, VbColor text)
{
    QPalette p = classicPalette();
    p.setColor(QPalette::Window, color(back, p));
    p.setColor(QPalette::WindowText, color(text, p));
    window.setPalette(p);
    window.setAutoFillBackground(true);
}

namespace {

// The family to ask Qt for: the design's face where it is installed,
// otherwise its stand-in where that is. Asked for by name, a face that is
// not installed makes Qt have fontconfig rank every installed face by
// likeness before it settles on the stand-in, which costs as much as loading
// the font itself.
QString family(const char* face)
{
    static const QStringList installed = QFontDatabase::families();
    const QString name = QString::fromLatin1(face);
    if (installed.contains(name, Qt::CaseInsensitive))
        return name;
    const QString standIn = QFont::substitute(name);
    return installed.contains(standIn, Qt::CaseInsensitive) ? standIn : name;
}

} // namespace

QFont font(const char* face, double points, bool bold, bool italic)
{
    QFont f(family(face));
    f.setPointSizeF(points);
    // The rounded face is a bold face by its very name; its stand-in has
    // separate weights, so ask for the bold one.
    const bool boldFace = std::strcmp(face, "Arial Rounded MT Bold") == 0;
    f.setBold(bold || boldFace);
    f.setItalic(italic);
    return f;
}

void centreOnScreen(QWidget& window)
{
    const QScreen* s = window.screen();
    if (!s)
        return;
    const QRect area = s->geometry();
    window.move(area.x() + (area.width() - window.width()) / 2, area.y() + (area.height() - window.height()) / 2);
}

void installFontSubstitutes()
{
    QFont::insertSubstitution(QStringLiteral("Times New Roman"), QStringLiteral("Liberation Serif"));
    QFont::insertSubstitution(QStringLiteral("Arial"), QStringLiteral("Liberation Sans"));
    QFont::insertSubstitution(QStringLiteral("Arial Rounded MT Bold"), QStringLiteral("Comfortaa"));
    QFont::insertSubstitution(QStringLiteral("Script MT Bold"), QStringLiteral("Dancing Script"));
    QFont::insertSubstitution(QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"));
}

} // namespace kwintop::design
