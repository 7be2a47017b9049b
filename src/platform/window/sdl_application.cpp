#include "platform/window/sdl_application.h"

#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/core/log.h"
#include "platform/window/url_policy.h"

namespace fintide {

void SdlApplication::open_url(const std::string& url) {
    Application::open_url(url);
    if (!url_allowed(url)) {
        log::warn(
            "open url refused: only http, https and market addresses without spaces are "
            "opened (got \"{}\")",
            url);
        return;
    }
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

}  // namespace fintide
