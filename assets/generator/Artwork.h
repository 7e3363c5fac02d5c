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
// icon on its own grid) and rendered at an integer scale, so the 1x and 2x
// files show exactly the same drawing.
class Artwork {
public:
    static DieLook whiteDie();
    static DieLook redDie();
    static DieLook blueDie();

    // A die face showing `pips` (1 to 6; 0 draws a blank die), 40*scale pixels square.
    static QImage dieFace(const DieLook& look, int pips, int scale);

    // A white square reading "Game" over "Over" in red, 40*scale pixels square.
    static QImage gameOver(int scale);

    // The program icon, `size` pixels square.
    static QImage icon(int size);
};

} // namespace kwintop
