#pragma once

#include <memory>
#include <string>

namespace kwintop {

// Our wave-audio player, driven like a multimedia control: set the
// properties, then send commands by name.
//
//   "open"   checks that FileName is a sound it can play and keeps it ready;
//            an open device is closed first. A file that cannot be read
//            leaves it closed. The file is read only while it plays, a piece
//            at a time, so a long sound costs no more memory than a short one.
//   "play"   plays from the current position to the end of the sound. With
//            Wait on it returns when the sound has been heard; with Wait off
//            it returns at once and the sound plays on until it ends or the
//            device is closed.
//   "prev"   rewinds to the start of the sound.
//   "close"  stops any sound and closes the device; harmless when closed.
//
// Anything else is ignored, commands in any letter case. Nothing here ever
// reports an error: a sound that cannot be played is simply not heard.
// Notify, Shareable and DeviceType are kept for the caller's set-up; there are
// no completion events, the sound server mixes our stream with others, and
// wave audio is the only device.
class WavePlayer {
public:
    WavePlayer();
    ~WavePlayer();
    WavePlayer(const WavePlayer&) = delete;
    WavePlayer& operator=(const WavePlayer&) = delete;

    bool Notify = true;
    bool Wait = false;
    bool Shareable = true;
    std::string DeviceType;
    std::string FileName;

    void Command(const std::string& command);
    bool isOpen() const;

private:
    struct Device;

    void open();
    void play();
    void rewind();
    void close();

    std::unique_ptr<Device> device_;
};

} // namespace kwintop
