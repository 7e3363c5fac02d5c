#include "WavePlayer.h"

#include "Descriptor.h"
#include "NamedFile.h"

#include <pulse/sample.h>
#include <pulse/simple.h>
#include <sndfile.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include <unistd.h>

namespace kwintop {

namespace {

// How long a waiting "play" allows beyond the length of the sound. A sound
// server may take a moment to wake an idle output; one that has stopped
// answering altogether must not freeze the game.
constexpr auto startAllowance = std::chrono::seconds(3);

constexpr sf_count_t framesPerWrite = 2048;

// A wave file open for reading, closed with this object.
struct SoundFile {
    Descriptor fd; // closed after the file that reads it
    SNDFILE* file = nullptr;
    SF_INFO info{};

    SoundFile() = default;
    SoundFile(const SoundFile&) = delete;
    SoundFile& operator=(const SoundFile&) = delete;
    ~SoundFile()
    {
        if (file)
            sf_close(file);
    }
};

// Null when the name does not stand for a readable regular file, or the file
// is not a sound that libsndfile knows.
std::unique_ptr<SoundFile> openSoundFile(const std::string& name)
{
    auto sound = std::make_unique<SoundFile>();
    sound->fd.reset(namedfile::openForReading(name));
    if (sound->fd.get() < 0)
        return nullptr;
    sound->file = sf_open_fd(sound->fd.get(), SFM_READ, &sound->info, SF_FALSE);
    if (!sound->file)
        return nullptr;
    return sound;
}

// One sound on its way to the server, read from the file a piece at a time
// so that memory does not grow with the file. The stream lives on a thread of
// its own because libpulse-simple blocks without a time limit when the server
// stops taking data; the player waits for it only as long as the sound should
// last, and a playback it gives up on ends by itself whenever the server
// answers or goes away.
struct Playback {
    std::unique_ptr<SoundFile> sound; // the thread's alone once it runs
    std::vector<float> piece;         // interleaved frames
    pa_sample_spec spec{};
    std::string name;

    std::atomic<bool> stop{false};
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
};

void playToTheEnd(const std::shared_ptr<Playback>& p)
{
    int error = 0;
    pa_simple* s = pa_simple_new(nullptr, "Kwintop", PA_STREAM_PLAYBACK, nullptr, p->name.c_str(),
                                 &p->spec, nullptr, nullptr, &error);
    if (s) {
        const std::size_t frameBytes = sizeof(float) * p->spec.channels;
        bool ok = true;
        sf_count_t got = 0;
        while (ok && !p->stop && (got = sf_readf_float(p->sound->file, p->piece.data(), framesPerWrite)) > 0)
            ok = pa_simple_write(s, p->piece.data(), std::size_t(got) * frameBytes, &error) == 0;
        // Draining is what makes "play" last exactly as long as the sound.
        // A stopped playback skips it, and freeing the stream drops what the
        // server still holds.
        if (ok && !p->stop)
            pa_simple_drain(s, &error);
        pa_simple_free(s);
    }
    p->sound.reset();
    {
        std::lock_guard lock(p->mutex);
        p->done = true;
    }
    p->finished.notify_all();
}

std::string lowered(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

} // namespace

// The sound's format and length as "open" found them. The file itself is
// open only while it plays.
struct WavePlayer::Device {
    pa_sample_spec spec{};
    sf_count_t frames = 0;
    sf_count_t position = 0; // in frames
    std::shared_ptr<Playback> playing;
};

WavePlayer::WavePlayer() = default;

WavePlayer::~WavePlayer()
{
    close();
}

bool WavePlayer::isOpen() const
{
    return device_ != nullptr;
}

void WavePlayer::Command(const std::string& command)
{
    const std::string c = lowered(command);
    // Out of memory or threads, the sound is not heard and the game goes on.
    try {
        if (c == "open")
            open();
        else if (c == "play")
            play();
        else if (c == "prev")
            rewind();
        else if (c == "close")
            close();
    } catch (const std::exception&) {
    }
}

void WavePlayer::open()
{
    close();

    const auto sound = openSoundFile(FileName);
    if (!sound)
        return;
    auto device = std::make_unique<Device>();
    device->spec.format = PA_SAMPLE_FLOAT32NE;
    device->spec.rate = uint32_t(std::max(sound->info.samplerate, 0));
    device->spec.channels = uint8_t(std::clamp(sound->info.channels, 0, 255));
    if (sound->info.channels != device->spec.channels || !pa_sample_spec_valid(&device->spec))
        return;
    device->frames = std::max<sf_count_t>(sound->info.frames, 0);
    device_ = std::move(device);
}

void WavePlayer::play()
{
    if (!device_)
        return;
    Device& d = *device_;
    if (d.playing)
        d.playing->stop = true;
    d.playing.reset();
    if (d.position >= d.frames)
        return;
    const sf_count_t first = d.position;
    d.position = d.frames;

    // The file is read afresh from where the last play ended; one that has
    // gone or changed its format since "open" is not heard.
    auto p = std::make_shared<Playback>();
    p->sound = openSoundFile(FileName);
    if (!p->sound || p->sound->info.channels != d.spec.channels
        || p->sound->info.samplerate != int(d.spec.rate)
        || (first > 0 && sf_seek(p->sound->file, first, SEEK_SET) != first))
        return;
    p->piece.resize(std::size_t(framesPerWrite) * d.spec.channels);
    p->spec = d.spec;
    p->name = FileName;

    const auto length = std::chrono::duration<double>(double(d.frames - first) / d.spec.rate);
    const auto deadline = std::chrono::steady_clock::now() + startAllowance
        + std::chrono::duration_cast<std::chrono::steady_clock::duration>(length);

    std::thread(playToTheEnd, p).detach();
    d.playing = p;

    if (Wait) {
        std::unique_lock lock(p->mutex);
        if (!p->finished.wait_until(lock, deadline, [&] { return p->done; }))
            p->stop = true;
    }
}

void WavePlayer::rewind()
{
    if (device_)
        device_->position = 0;
}

void WavePlayer::close()
{
    if (device_ && device_->playing)
        device_->playing->stop = true;
    device_.reset();
}

} // namespace kwintop
