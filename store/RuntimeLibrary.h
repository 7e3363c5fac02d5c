#pragma once

#include <string>

// Libraries the game loads when they are first needed instead of when it
// starts: the sound libraries at the first sound, and the game's own print
// and statistics libraries at the first print or the first Statistics. A
// library once loaded stays for the rest of the run, and its symbols stay
// its own: they never stand in for the program's or another library's.
// Plain C++, so that the sound player can use it too.
namespace kwintop::runtimelibrary {

// When the library's own references to other libraries are bound: all at
// the load, so that one missing makes the load fail, or each at its first
// call.
enum class Binding { AtLoad, AtFirstCall };

// The library at `file`, a path or a name the system looks up as it does
// for the program's libraries; nullptr when it cannot be loaded.
void* load(const std::string& file, Binding binding);

// The symbol `name` of `library`, or nullptr, also when `library` is.
void* symbol(void* library, const char* name);

// The function `name` of `library`, of the type the caller declares.
template<typename Function>
Function* function(void* library, const char* name)
{
    return reinterpret_cast<Function*>(symbol(library, name));
}

} // namespace kwintop::runtimelibrary
