#include "FontSetUp.h"

#include <fontconfig/fontconfig.h>

#include <system_error>

namespace kwintop {

FontSetUp::FontSetUp()
{
    try {
        // FcInit keeps the configuration it loads for the whole process;
        // Qt's own call then finds it ready.
        m_thread = std::thread([] { FcInit(); });
    } catch (const std::system_error&) {
        // No thread: Qt sets fontconfig up itself when it first needs it.
    }
}

FontSetUp::~FontSetUp()
{
    wait();
}

void FontSetUp::wait()
{
    if (m_thread.joinable())
        m_thread.join();
}

} // namespace kwintop
