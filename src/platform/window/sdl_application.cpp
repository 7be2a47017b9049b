#include "platform/window/sdl_application.h"

#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

#include "platform/core/log.h"
#include "platform/window/window_backend.h"

namespace fintide {

void SdlApplication::launch_url(const std::string& url) {
    // Fork twice so the opener is adopted by init: nothing to reap, and the game never waits
    // on a browser.
    const pid_t child = fork();
    if (child < 0) {
        log::error("open url: cannot start xdg-open");
        return;
    }
    if (child == 0) {
        if (fork() == 0) {
            char* const argv[] = {const_cast<char*>("xdg-open"), const_cast<char*>(url.c_str()),
                                  nullptr};
            execvp("xdg-open", argv);
            _exit(127);
        }
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
}

std::vector<std::string> SdlApplication::resolutions() const {
    std::vector<std::string> out = m_window.display_resolutions();
    return out.empty() ? Application::resolutions() : out;
}

void SdlApplication::set_fullscreen(bool on, const std::string& resolution) {
    int width = 0, height = 0;
    // Both numbers must parse: "1280x720" passes, while "1280" yields one and is refused. The
    // reset matters because sscanf may have stored a width already.
    if (on && !resolution.empty() &&
        std::sscanf(resolution.c_str(), "%dx%d", &width, &height) != 2) {
        log::warn("full screen: \"{}\" is not WIDTHxHEIGHT; keeping the desktop's", resolution);
        width = height = 0;
    }
    m_window.set_fullscreen(on, width, height);
}

}  // namespace fintide
