#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "platform/gui/draw_list.h"
#include "platform/gui/font.h"

namespace fintide {

enum class TextAnchor : std::uint8_t {
    upper_left,
    upper_center,
    upper_right,
    middle_left,
    middle_center,
    middle_right,
    lower_left,
    lower_center,
    lower_right,
};

// Pixels on each side.
struct Edges {
    float left = 0, right = 0, top = 0, bottom = 0;
    float horizontal() const { return left + right; }
    float vertical() const { return top + bottom; }
};

// How a control looks in one state. A background with alpha 0 is not drawn.
struct StyleState {
    Color text{1.0f};
    Color background{0.0f};
    Color border{0.0f};  // a one-pixel frame when its alpha is above 0
};

// How a control looks and sizes itself. A value type: copy a skin's style and change the copy
// (font, size, bold, colour, alignment) for one control.
class Style {
public:
    Style() = default;
    explicit Style(std::string style_name) : name(std::move(style_name)) {}

    std::string name;
    std::optional<Font> font;  // unset: the skin's font
    float font_size = 0.0f;    // pixels per em; 0: the skin's size
    bool bold = false;
    StyleState normal;
    StyleState hover;    // under the pointer
    StyleState active;   // held down
    StyleState focused;  // a text field with the keyboard
    StyleState on;       // a toggle that is on
    TextAnchor alignment = TextAnchor::upper_left;
    Edges padding;  // between the rect and its content (text, children)
    Edges margin;   // between this and its neighbours in a layout group
    float corner_radius = 0.0f;
    float fixed_width = 0.0f;   // 0: from the content
    float fixed_height = 0.0f;  // 0: from the content
    bool stretch_width = true;  // takes spare width in a layout group (after flexible spaces)
    bool stretch_height = false;
    bool clip_text = true;  // text is cut at the control's rect
};

// A named set of styles and the default font. Style names are matched without regard to case
// ("Label" is "label"). The default skin has: box, label, button, toggle, textfield, window,
// scrollview, verticalscrollbar, verticalscrollbarthumb, horizontalscrollbar,
// horizontalscrollbarthumb, and the empty style "none".
class Skin {
public:
    Font font;
    float font_size = 14.0f;
    float scrollbar_size = 12.0f;  // thickness of scroll bars, pixels

    // A skin with the engine's default look.
    static std::shared_ptr<Skin> make_default();

    // The style named `name`; an unknown name is logged once and gives "none".
    const Style& style(std::string_view name) const;
    // For changing a style in place; adds an empty style of that name when there is none.
    Style& edit_style(std::string_view name);
    bool has_style(std::string_view name) const;
    // Adds or replaces the style under its own name.
    void set_style(Style style);

private:
    std::map<std::string, Style, std::less<>> m_styles;
    Style m_none{"none"};
    mutable std::set<std::string, std::less<>> m_unknown_logged;
};

// A style by reference or by name of the current skin, for control calls. Holds a pointer: only
// for the duration of the call.
class StyleRef {
public:
    StyleRef() = default;
    StyleRef(const Style& style) : m_style(&style) {}    // NOLINT: implicit by design
    StyleRef(const char* name) : m_name(name) {}         // NOLINT
    StyleRef(const std::string& name) : m_name(name) {}  // NOLINT
    StyleRef(std::string_view name) : m_name(name) {}    // NOLINT

    // The style meant, or the skin's style named `fallback` when none was given.
    const Style& resolve(const Skin& skin, std::string_view fallback) const;

private:
    const Style* m_style = nullptr;
    std::string_view m_name;
};

}  // namespace fintide
