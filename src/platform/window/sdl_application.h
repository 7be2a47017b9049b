#pragma once

#include "platform/core/application.h"

namespace fintide {

class WindowBackend;

// The window version's application: opens addresses in the desktop's browser or store with
// xdg-open, started directly (no shell) and not waited for, and switches the window's full
// screen. Register it as the Application service:
// engine.add_service<Application>(std::make_unique<SdlApplication>(engine, window)).
class SdlApplication : public Application {
public:
    SdlApplication(Engine& engine, WindowBackend& window) : Application(engine), m_window(window) {}
    // Only http, https and market addresses are opened; anything else is refused and logged.
    // Still traced like the headless one, so a run's trace reads the same.
    void open_url(const std::string& url) override;
    std::vector<std::string> resolutions() const override;
    void set_fullscreen(bool on, const std::string& resolution) override;

private:
    WindowBackend& m_window;
};

}  // namespace fintide
