#pragma once

#include <QKeyCombination>

#include <array>
#include <optional>

namespace kwintop {

// What a player can ask for on a board besides the game itself.
enum class BoardAction { BestPlay, Statistics, Rules, About, Menu };

// The keys and the menu of both boards in one table. Each key works on the
// board (where the control with the focus leaves it alone: H types into
// the code box while that has the focus) and in the open menu; the first
// key of an entry is the one its menu entry shows. F1 is the desktop's
// help key, so it opens How to Play, and Shift+F1 keeps doing so.
struct BoardCommand {
    BoardAction action;
    const char* menuName; // objectName of the menu entry; nullptr: not in the menu
    const char* menuText;
    bool separatorBefore;
    std::array<QKeyCombination, 2> keys; // Qt::Key_unknown: none
};

inline constexpr BoardCommand BoardCommands[] = {
    {BoardAction::BestPlay, "mnuBestPlay", "Best Play Now", false, {Qt::Key_H}},
    {BoardAction::Statistics, "mnuStatistics", "Statistics", false, {Qt::Key_F2}},
    {BoardAction::Rules, "mnuRules", "How to Play", false, {Qt::Key_F1, Qt::SHIFT | Qt::Key_F1}},
    {BoardAction::About, "mnuAbout", "About Kwintop", true, {}},
    {BoardAction::Menu, nullptr, nullptr, false, {Qt::SHIFT | Qt::Key_F10, Qt::Key_Menu}},
};

// The action of a key as pressed; the keypad's mark does not count.
inline std::optional<BoardAction> boardActionOf(QKeyCombination pressed)
{
    const QKeyCombination key(pressed.keyboardModifiers() & ~Qt::KeypadModifier, pressed.key());
    for (const BoardCommand& command : BoardCommands)
        for (QKeyCombination k : command.keys)
            if (k.key() != Qt::Key_unknown && k == key)
                return command.action;
    return std::nullopt;
}

} // namespace kwintop
