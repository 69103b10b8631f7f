#include "platform/win/FontSetUp.h"

#include <fontconfig/fontconfig.h>

#include <system_error>
#include <thread>

void StartFontSetUp() {
    struct CSetUp {
        std::thread thread;
        ~CSetUp() {
            if (thread.joinable()) thread.join();
        }
    };
    static CSetUp setUp;
    if (setUp.thread.joinable()) return;
    try {
        // the font map's own read finds the configuration loaded and goes on at once
        setUp.thread = std::thread([] { FcInit(); });
    } catch (const std::system_error&) {}  // the font map reads it itself
}
