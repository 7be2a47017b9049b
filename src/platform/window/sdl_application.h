#pragma once

#include "platform/core/application.h"

namespace fintide {

// The window version's application: opens addresses in the desktop's browser or store with
// xdg-open, started directly (no shell) and not waited for. Register it as the Application
// service: engine.add_service<Application>(std::make_unique<SdlApplication>(engine)).
class SdlApplication : public Application {
public:
    using Application::Application;
    // Only http, https and market addresses are opened; anything else is refused and logged.
    // Still traced like the headless one, so a run's trace reads the same.
    void open_url(const std::string& url) override;
};

}  // namespace fintide
