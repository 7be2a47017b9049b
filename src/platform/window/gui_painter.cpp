#include "platform/window/gui_painter.h"

#include <glm/common.hpp>

#include "platform/gui/draw_list.h"
#include "platform/window/ui_painter.h"

namespace fintide {

void paint_gui(const DrawList& list, FontLibrary& fonts, UiPainter& ui) {
    if (list.commands().empty()) {
        return;
    }
    for (const DrawCommand& cmd : list.commands()) {
        if (cmd.clip.empty()) {
            continue;
        }
        const glm::vec4 color = glm::clamp(cmd.color, glm::vec4(0.0f), glm::vec4(1.0f));
        ui.set_clip(cmd.clip.x, cmd.clip.y, cmd.clip.width, cmd.clip.height);
        switch (cmd.kind) {
            case DrawCommand::Kind::rect:
                ui.rect(cmd.rect.x, cmd.rect.y, cmd.rect.width, cmd.rect.height, cmd.radius, color);
                break;
            case DrawCommand::Kind::texture:
                // The only procedural image the screens use is plain "white"; any image
                // draws as its tint until images of their own are needed.
                ui.rect(cmd.rect.x, cmd.rect.y, cmd.rect.width, cmd.rect.height, 0.0f, color);
                break;
            case DrawCommand::Kind::text:
                ui.text(fonts, cmd.font, cmd.size, cmd.text, cmd.origin.x, cmd.origin.y, color);
                break;
        }
    }
    ui.clear_clip();
}

}  // namespace fintide
