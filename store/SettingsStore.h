#pragma once

#include "ModKwintop.h"

#include <QSettings>
#include <QString>
#include <QVariant>

#include <cstdint>
#include <string>

namespace kwintop {

// What the game keeps in the per-user settings store (organisation and
// application "Kwintop", values kept as text): the player's three settings
// in the section "Config", and beside them whether best play asks before
// it takes a game out of the top twenty.
//
// The store's files are looked at before each use: a pipe, socket, device
// or folder where the store reads a file, or anything but a file where it
// puts its lock, would hang the game or loop for ever inside QSettings, and
// a value in QSettings' binary form could make it ask for gigabytes. From
// the first such find on, the store is unavailable for the rest of the run:
// reading gives the defaults, writing does nothing, and one line on stderr
// says why.
class SettingsStore {
public:
    SettingsStore();

    // The store as the game names it, opened; the one place that does.
    // Asked afresh at each use, so that a change another game made is seen.
    static constexpr const char* Organisation = "Kwintop";
    static constexpr const char* Application = "Kwintop";
    static QSettings open();

    // DieColor as stored; WarnOnZero and SoundOn as the number of the stored
    // text. A check box has only the states 0, 1 and 2, so any other number
    // reads as the default 1, as if the key were missing.
    void read(ModKwintop& mod);
    // A die colour that is still the one read goes back exactly as it was
    // stored, even where it is no plain text (a list, say).
    void write(const std::string& dieColor, int warning, int sound);

    // Whether best play asks first, while a game can still enter the top
    // twenty; true until the player ticks "Don't ask again".
    bool askBeforeBestPlay();
    void setAskBeforeBestPlay(bool ask);

    // False once the store's files have been found unusable in this run.
    bool available();

    // Why the store's files cannot be used safely right now, empty when
    // they can. Reads the files but never opens anything that is not one.
    static QString fileProblem();

    // The text read as a decimal number: leading blanks skipped, 0 when it
    // does not begin with a number, a fraction rounded to the nearest whole
    // number with a half going to the even one, held to the 16-bit range.
    static int16_t numberOf(const QString& stored);

private:
    bool m_unavailable = false;
    QVariant m_storedColour;
    std::string m_storedColourText;
};

} // namespace kwintop
