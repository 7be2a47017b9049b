#pragma once

#include "platform/core/application.h"

namespace fintide {

class CanvasWindow;

// The browser version's application: opens addresses in a new tab, keeps the screen awake
// where the browser lets it, and puts the canvas in full screen. The page cannot change the
// display's mode: full screen is always at the display's own resolution.
class WebApplication : public Application {
public:
    WebApplication(Engine& engine, CanvasWindow& window) : Application(engine), m_window(window) {}
    void keep_screen_on() override;
    void set_fullscreen(bool on, const std::string& resolution) override;

private:
    void launch_url(const std::string& url) override;

    CanvasWindow& m_window;
};

}  // namespace fintide
