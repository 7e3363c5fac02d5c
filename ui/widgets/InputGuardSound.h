#pragma once

#include "Sound.h"

#include <QObject>

namespace kwintop {

// A sound that holds the program until it has been heard, and lets none of
// the player's input through because of it. The user-interface thread is
// busy while the sound plays, so clicks and keys queue up; delivered
// afterwards they would act on the game as if they were made now. Here they
// are swallowed instead: every input event is dropped while the sound plays
// and while the events that queued meanwhile are handled right after it.
class InputGuardSound final : public QObject, public Sound {
public:
    explicit InputGuardSound(Sound& inner);

    void PlaySound(const std::string& fileName) override;
    void close() override;

    static bool isPlayerInput(const QEvent* e);

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    Sound& m_inner;
};

} // namespace kwintop
