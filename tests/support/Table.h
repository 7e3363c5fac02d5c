#pragma once

#include "FakeBoard.h"
#include "Game.h"
#include "ScriptedRandom.h"

#include <array>
#include <initializer_list>

namespace kwintop {

// One board's game on a fake board, with dice the test chooses.
struct Table {
    FakeBoard board;
    ModKwintop mod;
    ScriptedRandom rng;
    Game game{board, mod, rng};

    Table()
    {
        mod.UnlockPassword = "marble";
        mod.CheatPassword = "tulip";
    }

    GameState& state() { return game.state(); }

    // The numbers board's load order.
    void load()
    {
        game.seedDice();
        game.loadClockText();
        game.drawFirstDice();
        game.resetMarks();
        game.resetRollCounter();
        game.releaseHoldFlags();
        game.ToolTips();
    }

    // Lay the dice down as they would show after a roll.
    void setDice(std::initializer_list<int> faces)
    {
        int i = 0;
        for (int f : faces) {
            state().DieVal[i] = static_cast<int16_t>(f);
            board.dieText[i] = std::to_string(f);
            ++i;
        }
    }

    void roll(std::initializer_list<int> faces)
    {
        rng.queueRoll(faces, state().HoldFlag);
        game.Roll();
    }

    void commit(int box) { game.boxMouseDown(box, MouseButton::Left); }

    // Commit `box` with these dice; the next turn's automatic roll draws
    // whatever the source falls back to.
    void play(int box, std::initializer_list<int> faces)
    {
        setDice(faces);
        commit(box);
    }

    void enter(const std::string& text)
    {
        if (!board.entryVisible)
            game.pwPressed();
        board.entry = text;
        game.evaluateEntry();
    }
};

// Points of one box for these dice, scored by the box's own procedure on a
// fresh game.
inline int scoreOf(int box, const std::array<int, 5>& dice)
{
    Table t;
    for (int i = 0; i < 5; ++i)
        t.state().DieVal[i] = static_cast<int16_t>(dice[i]);
    switch (box) {
    case ThreeOfAKind: t.game.ThreeOfKind(); break;
    case FourOfAKind: t.game.FourOfKind(); break;
    case FullHouseBox: t.game.FullHouse(); break;
    case SmallStraight: t.game.SmlStraight(); break;
    case LargeStraight: t.game.LgeStraight(); break;
    case KwintopBox: t.game.Kwintop(); break;
    case ChanceBox: t.game.Chance(); break;
    case ExtraBox: t.game.KwintopBonus(); break;
    default: t.game.numbers(box + 1); break;
    }
    return t.state().Points;
}

} // namespace kwintop
