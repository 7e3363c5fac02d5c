#pragma once

#include <thread>

namespace kwintop {

// Fontconfig reads and parses the system's whole font configuration before
// the first text can be measured, the largest single piece of the work
// before the first window shows. Nothing of it needs the display, so it can
// run on a thread of its own while the application connects to the display
// and sets itself up. Made first thing in main(); wait() before the first
// window is built.
class FontSetUp {
public:
    FontSetUp();
    ~FontSetUp();
    FontSetUp(const FontSetUp&) = delete;
    FontSetUp& operator=(const FontSetUp&) = delete;

    // Returns once fontconfig is ready. Harmless to call more than once.
    void wait();

private:
    std::thread m_thread;
};

} // namespace kwintop
