#include "app/bot_screen.h"

#include <algorithm>

#include "platform/core/engine.h"
#include "platform/gui/gui.h"
#include "platform/gui/widgets.h"

namespace fintide {

namespace {
bool in_view(const ControlRecord& c) {
    return c.enabled && !c.visible.empty();
}

bool shows_one_of(const ControlRecord& c, const Captions& captions) {
    return std::find(captions.begin(), captions.end(), c.caption) != captions.end();
}
}  // namespace

bool button_shows(const Gui& gui, std::string_view caption) {
    return std::any_of(gui.controls().begin(), gui.controls().end(), [&](const ControlRecord& c) {
        return c.kind == ControlKind::button && c.caption == caption && in_view(c);
    });
}

const std::string* shown_caption(const Gui& gui, const Captions& captions) {
    for (const std::string& caption : captions) {
        if (button_shows(gui, caption)) {
            return &caption;
        }
    }
    return nullptr;
}

bool press_caption(Gui& gui, const Captions& captions) {
    const std::string* caption = shown_caption(gui, captions);
    if (caption) {
        gui.press(*caption);
    }
    return caption != nullptr;
}

int buttons_showing(const Gui& gui, const Captions& captions) {
    return int(
        std::count_if(gui.controls().begin(), gui.controls().end(), [&](const ControlRecord& c) {
            return c.kind == ControlKind::button && shows_one_of(c, captions) && in_view(c);
        }));
}

bool label_shows(const Gui& gui, std::string_view text) {
    return std::any_of(gui.controls().begin(), gui.controls().end(), [&](const ControlRecord& c) {
        return c.kind == ControlKind::label && c.caption == text && in_view(c);
    });
}

const ControlRecord* field_beside(const Gui& gui, const Captions& captions) {
    const auto& controls = gui.controls();
    const auto label = std::find_if(controls.begin(), controls.end(), [&](const ControlRecord& c) {
        return c.kind == ControlKind::label && shows_one_of(c, captions) && in_view(c);
    });
    if (label == controls.end()) {
        return nullptr;
    }
    const float row = label->rect.y + label->rect.height * 0.5f;
    const ControlRecord* nearest = nullptr;
    for (const ControlRecord& c : controls) {
        const bool on_row = c.rect.y <= row && row <= c.rect.bottom();
        if (c.kind == ControlKind::text_field && on_row && c.rect.x >= label->rect.x &&
            in_view(c) && (!nearest || c.rect.x < nearest->rect.x)) {
            nearest = &c;
        }
    }
    return nearest;
}

bool press_widget(Engine& engine, const std::string& object_name) {
    Object* o = engine.find(object_name);
    Button* b = o ? o->get<Button>() : nullptr;
    return b && b->press();
}

}  // namespace fintide
