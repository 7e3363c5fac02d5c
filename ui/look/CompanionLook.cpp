/*
 * Builds one fixed set of colours and gives a dialog those colours, its title bar and its size.
 * dress() takes the colours from palette() and leaves the size to keepOnScreen(); call it before
 * the window is shown, since changing window flags hides a visible one.
 */
#include "CompanionLook.h"

#include "Design.h"
#include "ScreenFit.h"

#include <QDialog>

namespace kwintop::companion {

QPalette palette()
{
    using namespace colors;
    using design::rgb;
    const QColor window = rgb(Peach);
    const QColor text = rgb(Black);
    const QColor base = rgb(White);
    const QColor button = rgb(LightOrange);
    const QColor highlight = rgb(Navy);
    const QColor grey = rgb(Grey);

    QPalette p;
    // Inactive matches Active, so losing the keyboard changes no colour; Disabled differs only in
    // its grey window, field and button text.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        const bool disabled = group == QPalette::Disabled;
        p.setColor(group, QPalette::Window, window);
        p.setColor(group, QPalette::WindowText, disabled ? grey : text);
        p.setColor(group, QPalette::Base, base);
        p.setColor(group, QPalette::AlternateBase, rgb(Cream));
        p.setColor(group, QPalette::Text, disabled ? grey : text);
        p.setColor(group, QPalette::PlaceholderText, grey);
        p.setColor(group, QPalette::Button, button);
        p.setColor(group, QPalette::ButtonText, disabled ? grey : text);
        p.setColor(group, QPalette::BrightText, base);
        // The edge shades follow the button colour: 150 is half as bright again, 200 is half as
        // bright.
        p.setColor(group, QPalette::Light, button.lighter(150));
        p.setColor(group, QPalette::Midlight, button.lighter(125));
        p.setColor(group, QPalette::Mid, button.darker(130));
        p.setColor(group, QPalette::Dark, button.darker(200));
        p.setColor(group, QPalette::Shadow, text);
        p.setColor(group, QPalette::Highlight, highlight);
        p.setColor(group, QPalette::HighlightedText, base);
        p.setColor(group, QPalette::Link, rgb(Blue));
        p.setColor(group, QPalette::LinkVisited, rgb(Maroon));
        p.setColor(group, QPalette::ToolTipBase, rgb(TooltipYellow));
        p.setColor(group, QPalette::ToolTipText, text);
    }
    return p;
}

void dress(QDialog& window, QSize natural)
{
    // CustomizeWindowHint turns off the default title bar hints, leaving those named here.
    window.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // Having its own palette keeps KwintopStyle::polish() from setting the classic one.
    window.setPalette(palette());
    window.setAutoFillBackground(true);
    window.setSizeGripEnabled(false);
    QWidget* board = window.parentWidget();
    // Without a parent, the window stands in for the board.
    keepOnScreen(window, board ? *board : window, natural);
}

} // namespace kwintop::companion
