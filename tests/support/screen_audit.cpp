#include "support/screen_audit.h"

#include <algorithm>

#include <fmt/format.h>

#include "avatars/DrawPlayerName.h"
#include "platform/core/engine.h"
#include "platform/gui/gui.h"
#include "platform/gui/screen_layout.h"
#include "platform/gui/widget_input.h"
#include "platform/gui/widgets.h"
#include "platform/input/virtual_joystick.h"
#include "platform/render/renderer.h"
#include "platform/window/widget_text.h"

namespace fintide::test {

namespace {

constexpr float kSlack = 1.0f;  // pixels: rounding of pens and rects

struct Text {
    std::string text;
    Rect box;     // the visible line box
    bool widget;  // drawn by the widget kit (under the GUI)
    int owner;    // texts of one control or widget never collide with each other
};

// An edge may stick out by up to one pixel: on a screen 800 wide, a right edge at 801 passes and
// one at 802 does not.
bool inside(const Rect& r, const Rect& outer) {
    return r.x >= outer.x - kSlack && r.y >= outer.y - kSlack &&
           r.right() <= outer.right() + kSlack && r.bottom() <= outer.bottom() + kSlack;
}

// The body of a line: its box without the blank above the caps and below the descenders, so
// lines set one under the other do not count as drawn over each other.
Rect body(const Rect& line) {
    // Cuts a fifth off the top and the bottom: a line at y 100 and 20 high keeps 104 to 116.
    return {line.x, line.y + line.height * 0.2f, line.width, line.height * 0.6f};
}

// The shared area must exceed one pixel both ways, so boxes that merely touch do not count.
bool overlap(const Rect& a, const Rect& b) {
    const Rect i = a.intersect(b);
    return i.width > kSlack && i.height > kSlack;
}

std::string where(const Rect& r) {
    return fmt::format("({:.0f}, {:.0f}, {:.0f} × {:.0f})", r.x, r.y, r.width, r.height);
}

}  // namespace

std::vector<std::string> audit_screen(Engine& engine) {
    std::vector<std::string> faults;
    const Renderer& renderer = engine.service<Renderer>();
    const int width = renderer.screen_width();
    const int height = renderer.screen_height();
    const Rect screen{0, 0, float(width), float(height)};
    Gui& gui = engine.service<Gui>();
    std::vector<Text> texts;

    for (const ControlRecord& c : gui.controls()) {
        const std::string name = fmt::format("{} \"{}\"", to_string(c.kind), c.caption);
        if (c.scrolled) {
            if (c.visible.empty()) {
                continue;  // scrolled out of view
            }
            if (c.visible.width < c.rect.width - kSlack || !inside(c.visible, screen)) {
                faults.push_back(name + " is cut at the side of its scroll view " + where(c.rect));
            }
        } else if (c.depth == DrawPlayerName::kDepth) {
            continue;  // a name tag follows its avatar, to the screen's edges and past them
        } else if (!inside(c.rect, screen)) {
            faults.push_back(name + " lies outside the screen " + where(c.rect));
        } else if (!inside(c.rect, c.visible)) {
            faults.push_back(name + " is cut by its area or window " + where(c.rect));
        }
    }
    // Windows are translucent: what lies under one of them shows through its controls.
    std::vector<const ControlRecord*> windows;
    for (const ControlRecord& c : gui.controls()) {
        if (c.kind == ControlKind::window) {
            windows.push_back(&c);
        }
    }
    const auto under_a_window = [&](const DrawCommand& d, const Rect& seen) {
        for (const ControlRecord* w : windows) {
            if (d.depth == w->depth && d.layer < w->layer && overlap(seen, w->rect)) {
                faults.push_back(fmt::format("{} \"{}\" {} lies under window {}",
                                             d.kind == DrawCommand::Kind::text ? "text" : "panel",
                                             d.text, where(seen), where(w->rect)));
                return;
            }
        }
    };
    int owner = 0;
    std::vector<Rect> panels;
    struct Panel {
        Rect seen;
        int depth, layer;
    };
    std::vector<Panel> filled;
    struct DeepText {
        Rect seen;
        int depth;
        std::string text;
    };
    std::vector<DeepText> deeper_texts;
    for (const DrawCommand& d : gui.draw_list().commands()) {
        if (d.kind == DrawCommand::Kind::rect && d.color.a >= 0.3f && d.rect.width > 4 &&
            d.rect.height > 4) {
            panels.push_back(d.rect.intersect(d.clip));
            filled.push_back({panels.back(), d.depth, d.layer});
            under_a_window(d, panels.back());
        }
        if (d.kind != DrawCommand::Kind::text) {
            continue;
        }
        const Rect seen = d.rect.intersect(d.clip);
        if (seen.empty()) {
            continue;
        }
        if (seen.width < d.rect.width - kSlack || !inside(d.rect, screen)) {
            faults.push_back(fmt::format("text \"{}\" is cut off {}", d.text, where(d.rect)));
        }
        under_a_window(d, body(seen));
        texts.push_back({d.text, body(seen), false, owner++});
        deeper_texts.push_back({body(seen), d.depth, d.text});
    }
    // The panels are translucent too: a text of a deeper depth (a name tag) under one in front
    // of it reads as drawn over it.
    for (const DeepText& t : deeper_texts) {
        for (const Panel& p : filled) {
            if (p.depth < t.depth && overlap(t.seen, p.seen)) {
                faults.push_back(fmt::format("text \"{}\" {} lies under panel {} in front of it",
                                             t.text, where(t.seen), where(p.seen)));
                break;
            }
        }
    }

    FontLibrary& fonts = gui.fonts();
    const float k = ui_scale(width, height);
    for (Widget* w : shown_widgets(engine)) {
        const ScreenRect s = widget_rect(*w, width, height);
        const Rect r{s.x, s.y, s.w, s.h};
        std::string text;
        Font font{};
        float size = 0.0f;
        if (auto* label = dynamic_cast<Label*>(w)) {
            text = label->text();
            font = fonts.find(label->font);
            size = float(label->font_size) * k;
        } else if (auto* button = dynamic_cast<Button*>(w)) {
            text = button->caption;
            size = fitted_size(fonts, font, text, s, k);
        }
        const std::string name = fmt::format("widget {} \"{}\"", w->object().name(), text);
        // The joystick's ring follows its stick wherever the scene puts it.
        if (!w->object().get<VirtualJoystick>() && !inside(r, screen)) {
            faults.push_back(name + " lies outside the screen " + where(r));
        }
        if (text.empty()) {
            continue;
        }
        const HAlign align = [&] {
            auto* label = dynamic_cast<Label*>(w);
            if (!label) {
                return HAlign::center;
            }
            return label->align == Label::Align::center  ? HAlign::center
                   : label->align == Label::Align::right ? HAlign::right
                                                         : HAlign::left;
        }();
        const float line_height = fonts.line_height(font, size);
        const float ascent = fonts.ascent(font, size);
        for (const PlacedLine& line : place_lines(fonts, font, text, s, size, align)) {
            const Rect box{line.x, line.baseline - ascent, fonts.measure(font, size, line.text),
                           line_height};
            if (line.text.empty()) {
                continue;
            }
            if (!inside(box, screen)) {
                faults.push_back(fmt::format("{}: text outside the screen {}", name, where(box)));
            }
            for (const Rect& panel : panels) {
                if (overlap(body(box), panel)) {
                    faults.push_back(
                        fmt::format("{}: text under a GUI panel {}", name, where(panel)));
                    break;
                }
            }
            texts.push_back({std::string(line.text), body(box), true, owner});
        }
        ++owner;
    }

    // A window over the stick or a button hides what the thumb is on and takes its touches; a
    // stick off the screen's edge cannot be reached.
    for (const ScreenRect& c : touch_control_rects(engine, width, height)) {
        const Rect r{c.x, c.y, c.w, c.h};
        if (!inside(r, screen)) {
            faults.push_back("touch control " + where(r) + " lies outside the screen");
        }
        for (const ControlRecord* w : windows) {
            if (overlap(r, w->rect)) {
                faults.push_back(
                    fmt::format("touch control {} lies under window {}", where(r), where(w->rect)));
            }
        }
    }

    // Boxes of one depth and layer that cover part of each other; one inside the other is a
    // layout, and a deeper control lies over the rest by design.
    for (std::size_t i = 0; i < filled.size(); ++i) {
        for (std::size_t j = i + 1; j < filled.size(); ++j) {
            const Panel& a = filled[i];
            const Panel& b = filled[j];
            if (a.depth == b.depth && a.layer == b.layer && overlap(a.seen, b.seen) &&
                !inside(a.seen, b.seen) && !inside(b.seen, a.seen)) {
                faults.push_back(
                    fmt::format("panels {} and {} cover each other", where(a.seen), where(b.seen)));
            }
        }
    }

    for (std::size_t i = 0; i < texts.size(); ++i) {
        for (std::size_t j = i + 1; j < texts.size(); ++j) {
            if (texts[i].owner != texts[j].owner && overlap(texts[i].box, texts[j].box)) {
                faults.push_back(fmt::format("\"{}\" {} and \"{}\" {} are drawn over each other",
                                             texts[i].text, where(texts[i].box), texts[j].text,
                                             where(texts[j].box)));
            }
        }
    }
    return faults;
}

}  // namespace fintide::test
