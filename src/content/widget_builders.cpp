/*
 * Builds child objects that carry one label or button each and returns a reference to the new
 * component, so the caller can go on setting it up.
 */
#include "content/widget_builders.h"

#include "platform/audio/audio.h"
#include "platform/core/engine.h"
#include "platform/gui/widgets.h"

namespace fintide {

Label& make_label(Engine& engine, Object& parent, const std::string& name, Vec3 anchor, Vec3 offset,
                  Vec3 size, int font_size, const std::string& text) {
    auto& label = engine.create_object(name, &parent).add<Label>();
    label.anchor = anchor;
    label.offset = offset;
    label.size = size;
    label.font_size = font_size;
    label.set_text(text);
    return label;
}

Button& make_button(Engine& engine, Object& parent, const std::string& name,
                    const std::string& caption, Vec3 anchor, Vec3 offset, Vec3 size) {
    auto& button = engine.create_object(name, &parent).add<Button>();
    button.caption = caption;
    button.anchor = anchor;
    button.offset = offset;
    button.size = size;
    return button;
}

Button& with_click(Button& button) {
    // The name must match the clip that register_sounds adds. Returning the same button lets this
    // call wrap make_button in one expression.
    button.object().add<AudioSource>().clip = SoundClip{"click"};
    return button;
}

}  // namespace fintide
