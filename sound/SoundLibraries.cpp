// The sound libraries, loaded when the first sound plays instead of when the
// program starts. libsndfile brings a dozen codec libraries with it (FLAC,
// Vorbis, Opus, MPEG audio, ...), and with libpulse they cost the start-up a
// few milliseconds and more than a megabyte of memory for sounds that play
// at the end of a game, if ever.
//
// The wave player calls the functions below as it would call the libraries';
// each looks up the library's own function at its first call. Where a
// library cannot be loaded, each fails as the library itself does when it
// cannot do its work: no stream, no file, and so no sound.
//
// These are the functions the wave player may call, to read a file by name
// or by descriptor and to play it; another one is a link error until it is
// added here. They stay inside the program (hidden), so the libraries' own
// calls never come back here.
#include "RuntimeLibrary.h"

#include <unistd.h>

#pragma GCC visibility push(hidden)
#include <pulse/error.h>
#include <pulse/sample.h>
#include <pulse/simple.h>
#include <sndfile.h>

namespace {

using kwintop::runtimelibrary::Binding;

void* pulseSimple()
{
    static void* const library = kwintop::runtimelibrary::load("libpulse-simple.so.0", Binding::AtLoad);
    return library;
}

void* sndfile()
{
    static void* const library = kwintop::runtimelibrary::load("libsndfile.so.1", Binding::AtLoad);
    return library;
}

// The library's own function of that name and type, or nullptr.
template<typename Function>
Function* find(void* library, const char* name)
{
    return kwintop::runtimelibrary::function<Function>(library, name);
}

int noLibrary(int* error)
{
    if (error)
        *error = PA_ERR_NOTSUPPORTED;
    return -1;
}

} // namespace

extern "C" {

pa_simple* pa_simple_new(const char* server, const char* name, pa_stream_direction_t dir, const char* dev,
                         const char* stream_name, const pa_sample_spec* ss, const pa_channel_map* map,
                         const pa_buffer_attr* attr, int* error)
{
    static const auto real = find<decltype(pa_simple_new)>(pulseSimple(), "pa_simple_new");
    if (!real) {
        noLibrary(error);
        return nullptr;
    }
    return real(server, name, dir, dev, stream_name, ss, map, attr, error);
}

void pa_simple_free(pa_simple* s)
{
    static const auto real = find<decltype(pa_simple_free)>(pulseSimple(), "pa_simple_free");
    if (real)
        real(s);
}

int pa_simple_write(pa_simple* s, const void* data, size_t bytes, int* error)
{
    static const auto real = find<decltype(pa_simple_write)>(pulseSimple(), "pa_simple_write");
    return real ? real(s, data, bytes, error) : noLibrary(error);
}

int pa_simple_drain(pa_simple* s, int* error)
{
    static const auto real = find<decltype(pa_simple_drain)>(pulseSimple(), "pa_simple_drain");
    return real ? real(s, error) : noLibrary(error);
}

// Part of libpulse, which libpulse-simple loads.
int pa_sample_spec_valid(const pa_sample_spec* spec)
{
    static const auto real = find<decltype(pa_sample_spec_valid)>(pulseSimple(), "pa_sample_spec_valid");
    return real ? real(spec) : 0;
}

SNDFILE* sf_open(const char* path, int mode, SF_INFO* sfinfo)
{
    static const auto real = find<decltype(sf_open)>(sndfile(), "sf_open");
    return real ? real(path, mode, sfinfo) : nullptr;
}

SNDFILE* sf_open_fd(int fd, int mode, SF_INFO* sfinfo, int close_desc)
{
    static const auto real = find<decltype(sf_open_fd)>(sndfile(), "sf_open_fd");
    if (real)
        return real(fd, mode, sfinfo, close_desc);
    // As libsndfile does with a file it fails to open.
    if (close_desc)
        close(fd);
    return nullptr;
}

sf_count_t sf_seek(SNDFILE* sndfile, sf_count_t frames, int whence)
{
    static const auto real = find<decltype(sf_seek)>(::sndfile(), "sf_seek");
    return real ? real(sndfile, frames, whence) : -1;
}

sf_count_t sf_readf_float(SNDFILE* sndfile, float* ptr, sf_count_t frames)
{
    static const auto real = find<decltype(sf_readf_float)>(::sndfile(), "sf_readf_float");
    return real ? real(sndfile, ptr, frames) : 0;
}

int sf_close(SNDFILE* sndfile)
{
    static const auto real = find<decltype(sf_close)>(::sndfile(), "sf_close");
    return real ? real(sndfile) : 0;
}

} // extern "C"

#pragma GCC visibility pop
