#include "platform/web/web_application.h"

#include <emscripten.h>

#include "platform/web/canvas_window.h"

namespace fintide {

void WebApplication::launch_url(const std::string& url) {
    // noopener: the opened page gets no handle on the game's.
    EM_ASM({ window.open(UTF8ToString($0), "_blank", "noopener"); }, url.c_str());
}

void WebApplication::keep_screen_on() {
    EM_ASM({
        if (navigator.wakeLock) {
            navigator.wakeLock.request("screen").catch(function(){});
        }
    });
}

void WebApplication::set_fullscreen(bool on, const std::string& /*resolution*/) {
    m_window.set_fullscreen(on);
}

}  // namespace fintide
