#include "shark/screenshots.h"

#include "platform/core/application.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/input/input.h"
#include "platform/render/renderer.h"

namespace fintide {

void screenshots::on_update() {
    Input* input = engine().find_service<Input>();
    if (!input) {
        return;
    }
    if (input->key_held("space")) {
        log::debug("screenshots: space held");
    }
    if (input->key_down("g")) {
        log::debug("screenshots: G pressed");
        counter += 1;
        const auto path = engine().service<Application>().data_dir /
                          ("screen" + std::to_string(counter) + ".png");
        if (engine().service<Renderer>().capture_screenshot(path)) {
            engine().trace().emit("screenshot", {{"file", path.filename().string()}});
        }
    }
}

}  // namespace fintide
