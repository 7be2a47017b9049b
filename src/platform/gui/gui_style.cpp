/*
 * Builds the default skin and finds styles by name. The style map is keyed by lower-cased name,
 * and lookups, edits and inserts all pass through the same folding, so "Label" and "label" meet at
 * one entry. Reading an unknown name falls back to a shared empty style, while editing one creates
 * it. A control call's StyleRef ends in the same lookup unless it carries a style of its own.
 */
#include "platform/gui/gui_style.h"

#include <algorithm>
#include <cctype>

#include "platform/core/log.h"

namespace fintide {

namespace {

std::string lower(std::string_view s) {
    std::string out(s);
    // The lambda takes unsigned char because std::tolower is undefined for negative values, which
    // a plain char can hold for non-ASCII bytes.
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return out;
}

Edges even(float px) {
    return {px, px, px, px};
}

// The border keeps its default alpha of 0, so a state has no frame until the caller sets one.
StyleState filled(Color background, Color text = Color{1.0f}) {
    StyleState s;
    s.background = background;
    s.text = text;
    return s;
}

}  // namespace

// The look is the widget kit's: deep sea-blue panels that let the scene show through, pale
// cyan edges, rounded corners.
constexpr Color kPanel{0.02f, 0.08f, 0.14f, 0.55f};
constexpr Color kEdge{0.6f, 0.88f, 0.98f, 0.35f};

// Each style is a local value copied into the skin by set_style, so it has to be complete before
// that call; later changes to the local don't reach the skin.
std::shared_ptr<Skin> Skin::make_default() {
    auto skin = std::make_shared<Skin>();

    Style label("label");
    label.padding = even(2);
    label.margin = even(4);
    skin->set_style(label);

    Style box("box");
    box.padding = even(4);
    box.margin = even(4);
    box.alignment = TextAnchor::upper_center;
    box.corner_radius = 6;
    box.normal = box.hover = box.active = filled(kPanel);
    skin->set_style(box);

    Style button("button");
    // Edges run left, right, top, bottom: 8 pixels at the sides, 4 above and below.
    button.padding = {8, 8, 4, 4};
    button.margin = even(4);
    button.alignment = TextAnchor::middle_center;
    button.corner_radius = 6;
    button.normal = filled({0.07f, 0.26f, 0.38f, 0.85f});
    button.hover = filled({0.11f, 0.35f, 0.5f, 0.92f});
    button.active = filled({0.04f, 0.17f, 0.27f, 1.0f});
    button.normal.border = button.hover.border = kEdge;
    button.active.border = {kEdge.r, kEdge.g, kEdge.b, 0.7f};
    skin->set_style(button);

    Style toggle("toggle");
    toggle.padding = {20, 4, 2, 2};  // the check box sits in the left padding
    toggle.margin = even(4);
    toggle.alignment = TextAnchor::middle_left;
    toggle.normal = toggle.hover = toggle.active = filled({0.1f, 0.1f, 0.12f, 0.9f});
    toggle.on = filled({0.85f, 0.9f, 1.0f, 1.0f});
    skin->set_style(toggle);

    Style field("textfield");
    field.padding = even(4);
    field.margin = even(4);
    field.alignment = TextAnchor::middle_left;
    field.corner_radius = 4;
    field.normal = field.hover = field.active = filled({0.01f, 0.05f, 0.09f, 0.88f});
    field.normal.border = field.hover.border = {kEdge.r, kEdge.g, kEdge.b, 0.2f};
    field.focused = filled({0.03f, 0.1f, 0.16f, 0.95f});
    field.focused.border = {kEdge.r, kEdge.g, kEdge.b, 0.85f};
    skin->set_style(field);

    Style window("window");
    window.padding = {8, 8, 24, 8};  // the title is drawn in the top padding
    window.alignment = TextAnchor::upper_center;
    window.corner_radius = 8;
    window.normal = window.hover = window.active = filled({0.02f, 0.08f, 0.14f, 0.86f});
    window.normal.border = window.hover.border = window.active.border = kEdge;
    skin->set_style(window);

    Style scroll("scrollview");
    scroll.margin = even(4);
    // Width already stretches by default, so with this a scroll view takes spare room in both
    // directions.
    scroll.stretch_height = true;
    skin->set_style(scroll);

    for (const char* axis : {"vertical", "horizontal"}) {
        Style track(std::string(axis) + "scrollbar");
        track.normal = track.hover = track.active = filled({0, 0, 0, 0.35f});
        track.corner_radius = 3;
        skin->set_style(track);
        Style thumb(std::string(axis) + "scrollbarthumb");
        thumb.normal = filled({0.7f, 0.75f, 0.8f, 0.7f});
        thumb.hover = filled({0.8f, 0.85f, 0.9f, 0.85f});
        thumb.active = filled({0.9f, 0.95f, 1.0f, 0.95f});
        thumb.corner_radius = 3;
        skin->set_style(thumb);
    }
    return skin;
}

const Style& Skin::style(std::string_view name) const {
    const std::string key = lower(name);
    if (auto it = m_styles.find(key); it != m_styles.end()) {
        return it->second;
    }
    // insert().second is true just the first time a key goes in, which keeps a style missing on
    // each frame from flooding the log.
    if (key != "none" && key != "" && m_unknown_logged.insert(key).second) {
        log::warn("gui: the skin has no style \"{}\"; drawn unstyled (add it with set_style)",
                  name);
    }
    return m_none;
}

Style& Skin::edit_style(std::string_view name) {
    const std::string key = lower(name);
    if (auto it = m_styles.find(key); it != m_styles.end()) {
        return it->second;
    }
    // A new entry rather than m_none is returned, so edits can't leak into the shared fallback.
    // std::map nodes stay put, so the reference survives later inserts.
    return m_styles.emplace(key, Style(key)).first->second;
}

bool Skin::has_style(std::string_view name) const {
    return m_styles.contains(lower(name));
}

// The key is made before the style is moved from. Replacing assigns into the existing entry, so
// references handed out earlier see the new look.
void Skin::set_style(Style style) {
    std::string key = lower(style.name);
    m_styles.insert_or_assign(std::move(key), std::move(style));
}

// A style given directly wins, then a name, then the fallback: StyleRef("Box") with fallback
// "button" gives the skin's box.
const Style& StyleRef::resolve(const Skin& skin, std::string_view fallback) const {
    if (m_style) {
        return *m_style;
    }
    return skin.style(m_name.empty() ? fallback : m_name);
}

}  // namespace fintide
