#include "platform/core/application.h"

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/url_policy.h"

namespace fintide {

std::string Application::setting(const std::string& key) const {
    auto it = m_settings.find(key);
    return it == m_settings.end() ? std::string() : it->second;
}

std::vector<std::string> Application::resolutions() const {
    return {"800x480", "1024x600", "1280x720", "1280x800", "1920x1080"};
}

void Application::open_url(const std::string& url) {
    // Traced whatever the back end, so a run's trace reads the same headless and in a window.
    m_engine.trace().emit("open_url", {{"url", url}});
    log::info("open url {}", url);
    if (!url_allowed(url)) {
        log::warn(
            "open url refused: only http, https and market addresses without spaces are "
            "opened (got \"{}\")",
            url);
        return;
    }
    launch_url(url);
}

}  // namespace fintide
