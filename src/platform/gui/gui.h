#pragma once

#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/core/engine_system.h"
#include "platform/gui/draw_list.h"
#include "platform/gui/font.h"
#include "platform/gui/gui_layout.h"
#include "platform/gui/gui_style.h"
#include "platform/gui/modal_layer.h"

namespace fintide {

class Engine;

enum class ControlKind : std::uint8_t {
    label,
    box,
    button,
    toggle,
    text_field,
    texture,
    window,
    scroll_view,
};
const char* to_string(ControlKind kind);

// What one control was in a finished pass: tests and the scenario runner find controls here.
struct ControlRecord {
    std::string caption;  // its text (a window's title, a text field's current text)
    ControlKind kind = ControlKind::label;
    Rect rect;     // screen pixels
    Rect visible;  // the part inside its area, window or scroll view; empty when out of view
    bool enabled = true;
    int depth = 0;
    int layer = 0;    // 0 for plain controls; windows and their contents above, by window order
    int window = -1;  // id of the window it is in
    bool scrolled = false;    // inside a scroll view: may lie partly or wholly out of view
    std::uint32_t order = 0;  // call order in the pass
    std::uint64_t id = 0;     // stable from pass to pass while the GUI keeps its shape
};

// Which bars a scroll view shows even when its content fits.
struct ScrollBars {
    bool always_horizontal = false;
    bool always_vertical = false;
};

// The immediate-mode GUI service: controls are called every frame from Behaviour::on_gui and
// return what the player did to them. Controls are either placed at a rect (relative to the
// enclosing area or window; the screen at top level) or laid out automatically in the current
// group: the screen, an area and a window each start a vertical group.
//
// Pass and layout. The engine calls on_gui once a frame; a pass runs from this system's
// render() to its gui(). Calls record controls into a group tree; when the pass ends the tree
// is laid out (see LayoutTree) and the draw list is built from it, so what is drawn always
// matches the calls of this frame. What a control returns is decided against the previous
// pass's rects, found by the control's id (kind, caption and how many alike came before it;
// text fields by their order alone): that is exactly the picture the player clicked on. A
// control therefore answers from its second frame on, and a click lands on the front-most
// control under the pointer: smaller depth first, then windows (the front one first), then
// the later call.
//
// State (skin, colours, depth, enabled, changed) starts afresh with each pass and holds until
// changed: setting a colour tints every control called after it in the pass, in any behaviour.
// GUI depth: smaller is in front (a name tag at depth 2 lies under a window at −2).
//
// Colours: a background is style × color × background_color, text style × color ×
// content_color, a texture color; halved alpha while disabled; clamped to [0, 1].
class Gui : public EngineSystem {
public:
    explicit Gui(Engine& engine,
                 const std::filesystem::path& font_dir = FontLibrary::default_dir());
    ~Gui() override;
    Gui(const Gui&) = delete;
    Gui& operator=(const Gui&) = delete;

    // --- State (any time; reset at the start of each pass) ---
    // A null skin restores the default one.
    void set_skin(std::shared_ptr<Skin> skin);
    Skin& skin() { return *m_skin; }
    const std::shared_ptr<Skin>& default_skin() const { return m_default_skin; }
    void set_color(Color c) { m_color = c; }
    Color color() const { return m_color; }
    void set_background_color(Color c) { m_background = c; }
    Color background_color() const { return m_background; }
    void set_content_color(Color c) { m_content = c; }
    Color content_color() const { return m_content; }
    void set_depth(int depth) { m_depth = depth; }
    int depth() const { return m_depth; }
    void set_enabled(bool enabled) { m_enabled = enabled; }
    bool enabled() const { return m_enabled; }
    // True once a control changed its value in this pass (a press, a toggle, an edit).
    bool changed() const { return m_changed; }
    void set_changed(bool changed) { m_changed = changed; }
    FontLibrary& fonts() { return m_fonts; }
    Vec2 screen_size() const;
    // The width a label of `text` asks for in a layout group: its text and the style's padding.
    float label_width(std::string_view text, StyleRef style = {}) const;

    // --- Controls at a rect (only from on_gui) ---
    void label(Rect rect, std::string_view text, StyleRef style = {});
    void box(Rect rect, std::string_view text = {}, StyleRef style = {});
    // True in the pass in which the pointer is released over it after being pressed over it,
    // or a scripted press reaches it; never while disabled.
    bool button(Rect rect, std::string_view text, StyleRef style = {});
    // The text after this pass's typing; at most `max_length` code points (negative: no limit).
    std::string text_field(Rect rect, std::string_view text, int max_length = -1,
                           StyleRef style = {});
    bool toggle(Rect rect, bool value, std::string_view text, StyleRef style = {});
    // The procedural image `name`, tinted by color().
    void texture(Rect rect, std::string_view name);

    // --- Controls in the current layout group (only from on_gui) ---
    void label(std::string_view text, StyleRef style = {}, const LayoutOptions& options = {});
    void label(std::string_view text, const LayoutOptions& options) { label(text, {}, options); }
    void box(std::string_view text, StyleRef style = {}, const LayoutOptions& options = {});
    void box(std::string_view text, const LayoutOptions& options) { box(text, {}, options); }
    bool button(std::string_view text, StyleRef style = {}, const LayoutOptions& options = {});
    bool button(std::string_view text, const LayoutOptions& options) {
        return button(text, {}, options);
    }
    std::string text_field(std::string_view text, int max_length = -1, StyleRef style = {},
                           const LayoutOptions& options = {});
    std::string text_field(std::string_view text, int max_length, const LayoutOptions& options) {
        return text_field(text, max_length, {}, options);
    }
    bool toggle(bool value, std::string_view text, StyleRef style = {},
                const LayoutOptions& options = {});
    // Without width and height options it is 64 × 64.
    void texture(std::string_view name, const LayoutOptions& options = {});
    // A fixed gap along the current group's axis.
    void space(float pixels);
    void flexible_space();

    // --- Groups (only from on_gui; every begin needs its end in the same pass) ---
    void begin_horizontal(StyleRef style = {}, const LayoutOptions& options = {});
    void begin_horizontal(const LayoutOptions& options) { begin_horizontal({}, options); }
    void end_horizontal();
    void begin_vertical(StyleRef style = {}, const LayoutOptions& options = {});
    void begin_vertical(const LayoutOptions& options) { begin_vertical({}, options); }
    void end_vertical();
    // A region at `rect` with its own vertical group; its content is clipped to it.
    void begin_area(Rect rect, StyleRef style = {});
    void end_area();
    // Returns the scroll position after this pass's wheel and drag, clamped to the content.
    // Wheel: 40 pixels a notch over the view; drag: the bars' thumbs, or the content itself.
    Vec2 begin_scroll_view(Vec2 position, const LayoutOptions& options = {}, ScrollBars bars = {});
    void end_scroll_view();
    // A window `id` at `rect` (style "window" by default, title in its top padding); its
    // content is laid out inside, clipped to it, above the plain controls of its depth.
    void begin_window(int id, Rect rect, std::string_view title = {}, StyleRef style = {});
    void end_window();
    Rect window(int id, Rect rect, const std::function<void(int)>& content,
                std::string_view title = {}, StyleRef style = {});
    // Puts the window in front of the others from the next pass on.
    void focus_window(int id);

    // --- Feeding (window back end, scenario runner, tests): between frames ---
    // Typed text for the focused text field (SDL text input); control characters are dropped.
    void feed_text(std::string_view utf8);
    // Deletes the last character of the focused text field (so does a '\b' in feed_text).
    void feed_backspace() { feed_text("\b"); }
    // Wheel notches, positive away from the player (up).
    void feed_wheel(float notches) { m_pending_wheel += notches; }
    // A modal layer above the GUI and the widgets (the advert card) holds the pointer: while
    // one is open, no control is hovered, pressed or dragged, and WidgetInput hands the
    // pointer's release to the layer.
    void open_modal(ModalLayer& layer) { m_modal = &layer; }
    void close_modal(const ModalLayer& layer) {
        if (m_modal == &layer) {
            m_modal = nullptr;
        }
    }
    ModalLayer* modal() const { return m_modal; }
    // A text field has the keyboard (a back end may show an on-screen keyboard).
    bool text_focus() const { return m_focus != 0; }

    // Whether the last pass drew anything in front of `depth` over part of `rect`: a label
    // placed over the world (a name tag) is left out there, since the HUD's panels are
    // translucent and a text read through one is text over text.
    bool covered(const Rect& rect, int depth) const;

    // --- Testing and scripting hooks ---
    // The controls of the last finished pass, in call order.
    const std::vector<ControlRecord>& controls() const { return m_controls; }
    // The front-most control of the last pass with this caption, or null.
    const ControlRecord* find(std::string_view caption) const;
    // Presses, in the next pass, the control of the last pass with this caption that can be
    // pressed (button, toggle, text field: which takes the keyboard), is enabled and in view:
    // the front-most depth first, then the first called. Traces {"event":"gui_press"} when the
    // press lands; logged when there is none.
    void press(std::string caption);
    // Types into the focused text field in the next pass.
    void type_text(std::string_view utf8) { feed_text(utf8); }

    // The last finished pass's drawing (see DrawList for how to draw it).
    const DrawList& draw_list() const { return m_draw_list; }

    void render(Engine& engine) override;  // starts the pass
    void gui(Engine& engine) override;     // ends the pass

private:
    struct RectRef {
        enum class Mode : std::uint8_t { offset, node_rect, node_view };
        Mode mode = Mode::offset;
        int node = -1;  // offset: the node whose top-left `rect` is relative to, -1 the screen
        Rect rect;
    };
    struct Origin {
        int node = -1;
        Vec2 offset{0.0f};
    };
    struct Clip {
        int parent = -1;
        RectRef ref;
        Rect resolved;
    };
    enum class OpKind : std::uint8_t { control, group_background, scroll_bars };
    struct Op {
        OpKind op = OpKind::control;
        ControlKind kind = ControlKind::label;
        std::string text;
        RectRef where;
        int clip = 0;
        int style = 0;  // in m_styles
        Font font;
        float size = 0.0f;
        Color color{1.0f}, background{1.0f}, content{1.0f};
        bool enabled = true;
        int depth = 0;
        int layer = 0;
        int window = -1;
        std::uint32_t order = 0;
        std::uint64_t id = 0;
        bool hover = false, active = false, focused = false, on = false;
    };
    enum class ScopeKind : std::uint8_t { screen, horizontal, vertical, area, window, scroll };
    struct Scope {
        ScopeKind kind = ScopeKind::screen;
        int node = -1;  // the layout group new controls go into
        int clip = 0;
        int layer = 0;
        int window = -1;
        Origin origin;
        int scroll_node = -1;
    };
    struct ScrollMemory {
        Rect bar_v, bar_h, thumb_v, thumb_h;
        Vec2 max{0.0f};
    };
    enum class DragMode : std::uint8_t { content, vertical, horizontal };
    struct Drag {
        std::uint64_t id = 0;
        DragMode mode = DragMode::content;
        Vec2 start_pointer{0.0f};
        Vec2 start_scroll{0.0f};
        bool started = false;
    };
    struct Resolved {
        Font font;
        float size = 0.0f;
    };

    bool in_pass(const char* call);
    void begin_pass();
    void end_pass();
    Resolved resolve_font(const Style& style) const;
    Vec2 text_size(const Style& style, std::string_view text) const;
    int add_leaf(const Style& style, Vec2 natural, const LayoutOptions& options);
    RectRef at(Rect local) const;
    std::uint64_t make_id(ControlKind kind, std::string_view key);
    Op& add_op(ControlKind kind, std::string_view text, RectRef where, const Style& style,
               std::string_view key);
    bool fires(const Op& op);
    std::string edit(Op& op, std::string_view text, int max_length);
    bool first_time(const std::string& what);
    void begin_group(ScopeKind kind, StyleRef style, const LayoutOptions& options);
    bool end_scope(ScopeKind kind, const char* call);
    Scope& scope() { return m_scopes.back(); }
    Rect resolve(const RectRef& ref) const;
    struct Emitted {
        int depth;
        int layer;
        std::uint32_t order;
        DrawCommand command;
    };
    struct OpPainter;
    // One op of the pass: its control's record and its drawing.
    void emit(const Op& op, std::vector<ControlRecord>& records, std::vector<Emitted>& out);
    static const StyleState& state_of(const Op& op, const Style& st);
    void emit_scroll_bars(const Op& op, const OpPainter& paint);
    ControlRecord record_of(const Op& op, Rect r, Rect clip) const;
    void emit_control(const Op& op, Rect r, const OpPainter& paint);
    // `content`: the field inside its padding; `pen_x`: where its text ends.
    void emit_caret(const Op& op, Rect content, float pen_x, Color color, Rect clip,
                    const OpPainter& paint) const;
    static void emit_check_box(const Op& op, Rect r, const Style& st, const StyleState& state,
                               const OpPainter& paint);
    static void emit_texture(const Op& op, Rect r, const OpPainter& paint);
    // Returns the pen's x after the last line.
    float emit_text(const Op& op, Rect box, Edges padding, TextAnchor align, Color color, Rect clip,
                    std::vector<Emitted>& out);
    const ControlRecord* front_most(Vec2 point, bool scroll_views_only) const;

    Engine& m_engine;
    FontLibrary m_fonts;
    std::shared_ptr<Skin> m_default_skin;
    std::shared_ptr<Skin> m_skin;
    Color m_color{1.0f}, m_background{1.0f}, m_content{1.0f};
    int m_depth = 0;
    bool m_enabled = true;
    bool m_changed = false;

    // The pass being recorded.
    bool m_in_pass = false;
    std::unordered_set<std::string> m_logged;  // misuse reported once each
    LayoutTree m_tree;
    std::vector<Op> m_ops;
    std::deque<Style> m_styles;  // copies, as they were when called
    std::vector<Clip> m_clips;
    std::vector<Scope> m_scopes;
    std::unordered_map<std::uint64_t, int> m_occurrence;
    std::unordered_map<std::uint64_t, int> m_scroll_nodes;  // scroll view id → node
    std::vector<int> m_windows_seen;
    std::uint32_t m_order = 0;

    // Input, decided at the start of a pass against the previous pass.
    Vec2 m_pointer{0.0f};
    bool m_pointer_held = false;
    ModalLayer* m_modal = nullptr;
    std::uint64_t m_hover = 0, m_active = 0, m_release = 0, m_focus = 0, m_wheel_target = 0;
    Drag m_drag;
    float m_wheel = 0.0f;
    std::u32string m_typing;                                   // '\b' deletes
    std::unordered_map<std::uint64_t, std::string> m_pressed;  // scripted: id → caption

    // Fed between frames.
    std::vector<std::string> m_pending_presses;
    std::u32string m_pending_text;
    float m_pending_wheel = 0.0f;

    // The last finished pass.
    std::vector<ControlRecord> m_controls;
    std::unordered_map<std::uint64_t, ScrollMemory> m_scroll_memory;
    std::vector<int> m_window_order;  // back to front
    std::vector<int> m_focus_requests;
    DrawList m_draw_list;
};

}  // namespace fintide
