#pragma once

#include <QColor>
#include <QImage>

namespace kwintop {

// The colours of one set of dice.
struct DieLook {
    QColor bodyLight; // top-left of the face
    QColor bodyDark;  // bottom-right of the face
    QColor edge;      // outline, so a white die still reads on a white or peach board
    QColor pip;
};

// Draws the game's pictures. Every picture is designed on a 40 x 40 grid (the
// icon on its own grid) and drawn for each scale a screen may have, straight
// onto that scale's pixels: outlines a whole number of pixels wide, pips
// centred on pixel corners with even diameters, so each size is as sharp as
// the 1x one.
class Artwork {
public:
    static DieLook whiteDie();
    static DieLook redDie();
    static DieLook blueDie();

    // A die face showing `pips` (1 to 6; 0 draws a blank die), 40*scale pixels square.
    static QImage dieFace(const DieLook& look, int pips, double scale);

    // A white square reading "Game" over "Over" in red, 40*scale pixels square.
    static QImage gameOver(double scale);

    // The program icon, `size` pixels square.
    static QImage icon(int size);
};

} // namespace kwintop
