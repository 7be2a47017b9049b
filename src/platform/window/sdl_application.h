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
    std::vector<std::string> resolutions() const override;
    void set_fullscreen(bool on, const std::string& resolution) override;

private:
    void launch_url(const std::string& url) override;

    WindowBackend& m_window;
};

}  // namespace fintide
