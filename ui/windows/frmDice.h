#pragma once

#include "Board.h"
#include "Pictures.h"

#include <QPixmap>

namespace kwintop {

class ColourOption;

// The board that shows the dice as pictures in white, red or blue. The
// numerals stay on the window, hidden, because the scoring reads them; a
// held die gets a yellow frame behind its picture.
class frmDice final : public Board {
    Q_OBJECT
public:
    frmDice(ModKwintop& mod, SettingsStore& settings, RandomSource& random, Sound& sound,
            StrategyLibrary& strategy, QWidget* parent = nullptr);

    void load() override;

    // Draws the five pictures from the dice values in the colour DieColor.
    void dice();

    // A stored picture by its name ("imgWOne", "imgOver", ...), as the
    // start-up window borrows them.
    QPixmap picture(const QString& name) const;

    void redrawDice() override { dice(); }
    QList<QRect> diceArea() const override;
    void clearDiceAtGameOver() override;
    void setSettingsControlsVisible(bool visible) override;
    void setNumeralColor(VbColor) override {}

protected:
    void showHoldMark(int die, bool held) override;
    void describeDie(int die) override;

private:
    void showPicture(int die, const QString& name);
    void selectStoredColour();
    void colourClicked(const char* colour);
    void colourReleased();

    Pictures m_pictures;
    std::array<BoardLabel*, DiceCount> m_image{};
    std::array<BoardLabel*, DiceCount> m_holdFrame{};
    BoardLabel* m_colourCaption = nullptr;
    ColourOption* m_red = nullptr;
    ColourOption* m_white = nullptr;
    ColourOption* m_blue = nullptr;
};

} // namespace kwintop
