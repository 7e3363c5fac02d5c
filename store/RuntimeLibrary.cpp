/*
 * Opens libraries with dlopen and looks up their symbols, never closing a handle.
 */
#include "RuntimeLibrary.h"

#include <dlfcn.h>

namespace kwintop::runtimelibrary {

void* load(const std::string& file, Binding binding)
{
    return ::dlopen(file.c_str(), (binding == Binding::AtLoad ? RTLD_NOW : RTLD_LAZY) | RTLD_LOCAL);
}

void* symbol(void* library, const char* name)
{
    // A null handle is RTLD_DEFAULT in glibc: dlsym would search the program's global symbols.
    return library ? ::dlsym(library, name) : nullptr;
}

} // namespace kwintop::runtimelibrary
