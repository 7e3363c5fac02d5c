#pragma once

#include "InputGuardSound.h"
#include "PlayerSound.h"
#include "WavePlayer.h"

#include <QWidget>

namespace kwintop {

class Sound;

// The hidden window that carries the wave player. It is never shown; it
// lives from start-up to exit and offers the program its one Sound.
class frmSound : public QWidget {
    Q_OBJECT
public:
    explicit frmSound(QWidget* parent = nullptr);

    // The one-time set-up of the player, made at start-up: no completion
    // events, every command waits until done, the device for this program
    // alone, wave audio.
    void setUp();

    WavePlayer& mmcSound() { return m_player; }
    // PlaySound opens the named file, plays it to its end and rewinds it,
    // holding the program meanwhile and dropping the input that queued up
    // during it; close() closes the device.
    Sound& sound() { return m_guard; }

private:
    WavePlayer m_player;
    PlayerSound m_playerSound;
    InputGuardSound m_guard;
};

} // namespace kwintop
