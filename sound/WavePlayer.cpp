#include "WavePlayer.h"

#include <pulse/sample.h>
#include <pulse/simple.h>
#include <sndfile.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace kwintop {

namespace {

using Samples = std::vector<float>; // interleaved frames

// How long a waiting "play" allows beyond the length of the sound. A sound
// server may take a moment to wake an idle output; one that has stopped
// answering altogether must not freeze the game.
constexpr auto startAllowance = std::chrono::seconds(3);

constexpr std::size_t framesPerWrite = 2048;

// One sound on its way to the server. The stream lives on a thread of its
// own because libpulse-simple blocks without a time limit when the server
// stops taking data; the player waits for it only as long as the sound should
// last, and a playback it gives up on ends by itself whenever the server
// answers or goes away.
struct Playback {
    std::shared_ptr<const Samples> samples;
    std::size_t first = 0; // index of the first sample to play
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
        const Samples& all = *p->samples;
        const std::size_t step = framesPerWrite * p->spec.channels;
        bool ok = true;
        for (std::size_t i = p->first; ok && i < all.size() && !p->stop; i += step) {
            const std::size_t n = std::min(step, all.size() - i);
            ok = pa_simple_write(s, all.data() + i, n * sizeof(float), &error) == 0;
        }
        // Draining is what makes "play" last exactly as long as the sound.
        // A stopped playback skips it, and freeing the stream drops what the
        // server still holds.
        if (ok && !p->stop)
            pa_simple_drain(s, &error);
        pa_simple_free(s);
    }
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

struct WavePlayer::Device {
    std::shared_ptr<const Samples> samples;
    pa_sample_spec spec{};
    std::size_t position = 0; // in samples, always on a frame boundary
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
    if (c == "open")
        open();
    else if (c == "play")
        play();
    else if (c == "prev")
        rewind();
    else if (c == "close")
        close();
}

void WavePlayer::open()
{
    close();

    SF_INFO info{};
    SNDFILE* file = sf_open(FileName.c_str(), SFM_READ, &info);
    if (!file)
        return;

    auto device = std::make_unique<Device>();
    device->spec.format = PA_SAMPLE_FLOAT32NE;
    device->spec.rate = uint32_t(std::max(info.samplerate, 0));
    device->spec.channels = uint8_t(std::clamp(info.channels, 0, 255));
    if (info.channels != device->spec.channels || !pa_sample_spec_valid(&device->spec)) {
        sf_close(file);
        return;
    }

    // The whole sound is read now, so no file stays open. The header's frame
    // count is not trusted for the size: reading goes on until the data ends.
    auto samples = std::make_shared<Samples>();
    std::vector<float> chunk(framesPerWrite * std::size_t(info.channels));
    sf_count_t got = 0;
    while ((got = sf_readf_float(file, chunk.data(), sf_count_t(framesPerWrite))) > 0)
        samples->insert(samples->end(), chunk.begin(), chunk.begin() + got * info.channels);
    sf_close(file);

    device->samples = std::move(samples);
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
    if (d.position >= d.samples->size())
        return;

    auto p = std::make_shared<Playback>();
    p->samples = d.samples;
    p->first = d.position;
    p->spec = d.spec;
    p->name = FileName;

    const auto frames = (d.samples->size() - d.position) / d.spec.channels;
    const auto length = std::chrono::duration<double>(double(frames) / d.spec.rate);
    const auto deadline = std::chrono::steady_clock::now() + startAllowance
        + std::chrono::duration_cast<std::chrono::steady_clock::duration>(length);
    d.position = d.samples->size();

    try {
        std::thread(playToTheEnd, p).detach();
    } catch (const std::system_error&) {
        return; // no thread, no sound
    }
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
