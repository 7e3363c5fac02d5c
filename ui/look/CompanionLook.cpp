#include "CompanionLook.h"

#include "Design.h"
#include "ScreenFit.h"

#include <QDialog>

namespace kwintop::companion {

namespace {

// The statistics window's library builds this file in too, without the
// rest of the windows' design code.
QColor rgb(VbColor value)
{
    return QColor(static_cast<int>(value & 0xFF), static_cast<int>((value >> 8) & 0xFF),
                  static_cast<int>((value >> 16) & 0xFF));
}

} // namespace

QPalette palette()
{
    using namespace design::colors;
    const QColor window = rgb(Peach);
    const QColor text = rgb(Black);
    const QColor base = rgb(White);
    const QColor button = rgb(LightOrange);
    const QColor highlight = rgb(Navy);
    const QColor grey(0x80, 0x80, 0x80);

    QPalette p;
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        const bool disabled = group == QPalette::Disabled;
        p.setColor(group, QPalette::Window, window);
        p.setColor(group, QPalette::WindowText, disabled ? grey : text);
        p.setColor(group, QPalette::Base, base);
        p.setColor(group, QPalette::AlternateBase, QColor(0xFF, 0xF3, 0xE6));
        p.setColor(group, QPalette::Text, disabled ? grey : text);
        p.setColor(group, QPalette::PlaceholderText, grey);
        p.setColor(group, QPalette::Button, button);
        p.setColor(group, QPalette::ButtonText, disabled ? grey : text);
        p.setColor(group, QPalette::BrightText, base);
        p.setColor(group, QPalette::Light, button.lighter(150));
        p.setColor(group, QPalette::Midlight, button.lighter(125));
        p.setColor(group, QPalette::Mid, button.darker(130));
        p.setColor(group, QPalette::Dark, button.darker(200));
        p.setColor(group, QPalette::Shadow, text);
        p.setColor(group, QPalette::Highlight, highlight);
        p.setColor(group, QPalette::HighlightedText, base);
        p.setColor(group, QPalette::Link, rgb(Blue));
        p.setColor(group, QPalette::LinkVisited, rgb(Maroon));
        p.setColor(group, QPalette::ToolTipBase, QColor(0xFF, 0xFF, 0xE1));
        p.setColor(group, QPalette::ToolTipText, text);
    }
    return p;
}

void dress(QDialog& window, QSize natural)
{
    window.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    window.setPalette(palette());
    window.setAutoFillBackground(true);
    window.setSizeGripEnabled(false);
    QWidget* board = window.parentWidget();
    keepOnScreen(window, board ? *board : window, natural);
}

} // namespace kwintop::companion
