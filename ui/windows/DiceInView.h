#pragma once

#include <QList>
#include <QRect>

namespace kwintop {

// A board as the windows beside it see it: what they must leave in view.
class DiceInView {
public:
    // The dice, their hold buttons and the roll button, in the board's
    // coordinates.
    virtual QList<QRect> diceArea() const = 0;

protected:
    ~DiceInView() = default;
};

} // namespace kwintop
