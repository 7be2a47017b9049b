#include "platform/web/web_application.h"

#include <emscripten.h>

#include "platform/core/log.h"
#include "platform/web/canvas_window.h"
#include "platform/window/url_policy.h"

namespace fintide {

void WebApplication::open_url(const std::string& url) {
    Application::open_url(url);
    if (!url_allowed(url)) {
        log::warn(
            "open url refused: only http, https and market addresses without spaces are "
            "opened (got \"{}\")",
            url);
        return;
    }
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
