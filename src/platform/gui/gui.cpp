#include "platform/gui/gui.h"

#include <algorithm>
#include <cmath>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/input/input.h"
#include "platform/render/renderer.h"

namespace fintide {

namespace {

constexpr float kWheelStep = 40.0f;            // pixels a notch
constexpr float kTextureSize = 64.0f;          // a laid-out texture without size options
constexpr float kMinThumb = 16.0f;             // pixels
constexpr float kCheckSize = 14.0f;            // a toggle's box
constexpr std::size_t kMaxPendingText = 1024;  // code points fed between two frames

// Each byte is xored in before the multiply, so the order of characters matters. The cast to
// unsigned char stops bytes from 0x80 up from sign-extending into the high bits of the hash where
// char is signed.
std::uint64_t fnv(std::string_view s, std::uint64_t h = 1469598103934665603ull) {
    for (char c : s) {
        h ^= static_cast<unsigned char>(c);
        h *= 1099511628211ull;
    }
    return h;
}

// Not symmetric: swapping h and v generally gives another result, so callers keep a fixed argument
// order. The unsigned sums wrap by design.
std::uint64_t mix(std::uint64_t h, std::uint64_t v) {
    return h ^ (v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2));
}

Color clamp01(Color c) {
    return glm::clamp(c, Color{0.0f}, Color{1.0f});
}

// Labels, boxes and textures are absent, so the pointer passes through them to whatever lies
// behind. front_most() adds windows and scroll views itself.
bool pressable(ControlKind k) {
    return k == ControlKind::button || k == ControlKind::toggle || k == ControlKind::text_field;
}

// Front-most first: smaller depth, then the higher layer (windows), then the later call.
bool in_front(const ControlRecord& a, const ControlRecord& b) {
    // The sort in end_pass() is the mirror image of these three tests, so what is drawn last is
    // also what the pointer hits first. Change the two together.
    if (a.depth != b.depth) {
        return a.depth < b.depth;
    }
    if (a.layer != b.layer) {
        return a.layer > b.layer;
    }
    return a.order > b.order;
}

// The size stops at zero, but the corner still moves by the full left and top edges: a rect 10
// wide with 8 on each side becomes 0 wide at x + 8.
Rect inset(Rect r, const Edges& e) {
    return {r.x + e.left, r.y + e.top, std::max(0.0f, r.width - e.horizontal()),
            std::max(0.0f, r.height - e.vertical())};
}

// One visible state is enough. Groups and areas use this to skip the background op when it could
// draw nothing.
bool shows_background(const Style& s) {
    for (const StyleState* st : {&s.normal, &s.hover, &s.active}) {
        if (st->background.a > 0.0f || st->border.a > 0.0f) {
            return true;
        }
    }
    return false;
}

// Picks the shortest UTF-8 form by range. U+20AC takes the three-byte branch: 0xe0 | 2, 0x80 |
// 0x02, 0x80 | 0x2c, giving e2 82 ac. cp must be a code point no higher than U+10FFFF, as the last
// branch is the four-byte form.
void append_utf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xc0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3f));
    } else if (cp < 0x10000) {
        out += char(0xe0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3f));
        out += char(0x80 | (cp & 0x3f));
    } else {
        out += char(0xf0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3f));
        out += char(0x80 | ((cp >> 6) & 0x3f));
        out += char(0x80 | (cp & 0x3f));
    }
}

// Backspace for edit(). With c3 a9 at the end, a9 matches the 10xxxxxx pattern and the loop goes
// on, then c3 does not and it stops. It removes one code point, so a letter followed by a
// combining mark takes two calls.
void pop_code_point(std::string& s) {
    // Continuation bytes back to the lead byte; at most a sequence's length, even in bad text.
    std::size_t n = 0;
    while (!s.empty() && n < 4) {
        const auto c = static_cast<unsigned char>(s.back());
        s.pop_back();
        ++n;
        if ((c & 0xc0) != 0x80) {
            break;
        }
    }
}

struct BarGeometry {
    Rect track_v, thumb_v, track_h, thumb_h;
};

BarGeometry bars_of(const LayoutNode& n) {
    BarGeometry g;
    // The index of bar is the scrolling axis: 1 is vertical, 0 is horizontal. The bars lie outside
    // the view rectangle, along its right and bottom edges, so content clipped to the view cannot
    // cover them.
    if (n.bar[1]) {
        g.track_v = {n.view.right(), n.view.y, n.bar_size, n.view.height};
        // The thumb takes the share of the track that the view takes of the content: track 200,
        // view 200 and content 800 give 50. Content of 8000 would give 5, which is raised to
        // kMinThumb. Content shorter than the view gives more than the track, which the final
        // std::min cuts back.
        const float len = n.content.y > 0
                              ? std::max(kMinThumb, g.track_v.height * n.view.height / n.content.y)
                              : g.track_v.height;
        // The fraction scrolled is spread over the track length the thumb leaves free: scroll 150
        // of 600 is 0.25, so with a track of 200 and a thumb of 50 the thumb starts 37.5 pixels
        // down. begin_scroll_view() inverts this when the thumb is dragged.
        const float t = n.scroll_max.y > 0 ? n.scroll.y / n.scroll_max.y : 0.0f;
        g.thumb_v = {g.track_v.x, g.track_v.y + t * (g.track_v.height - len), n.bar_size,
                     std::min(len, g.track_v.height)};
    }
    if (n.bar[0]) {
        g.track_h = {n.view.x, n.view.bottom(), n.view.width, n.bar_size};
        const float len = n.content.x > 0
                              ? std::max(kMinThumb, g.track_h.width * n.view.width / n.content.x)
                              : g.track_h.width;
        const float t = n.scroll_max.x > 0 ? n.scroll.x / n.scroll_max.x : 0.0f;
        g.thumb_h = {g.track_h.x + t * (g.track_h.width - len), g.track_h.y,
                     std::min(len, g.track_h.width), n.bar_size};
    }
    return g;
}

}  // namespace

// These names also go into the gui_press trace events from fires(), so renaming one changes what
// readers of the trace see.
const char* to_string(ControlKind kind) {
    switch (kind) {
        case ControlKind::label:
            return "label";
        case ControlKind::box:
            return "box";
        case ControlKind::button:
            return "button";
        case ControlKind::toggle:
            return "toggle";
        case ControlKind::text_field:
            return "text_field";
        case ControlKind::texture:
            return "texture";
        case ControlKind::window:
            return "window";
        case ControlKind::scroll_view:
            return "scroll_view";
    }
    // Reached only by a value outside the cases above. Leaving out a default label lets compilers
    // warn when an enumerator is not handled.
    return "?";
}

// m_skin is initialized from m_default_skin, so m_default_skin has to be declared earlier in the
// class; members are initialized in declaration order, whatever the order written here.
Gui::Gui(Engine& engine, const std::filesystem::path& font_dir)
    : m_engine(engine),
      m_fonts(font_dir),
      m_default_skin(Skin::make_default()),
      m_skin(m_default_skin) {}

Gui::~Gui() = default;

// Null selects the default skin. The choice lasts until the next begin_pass(), which puts the
// default back. Controls already recorded keep their look, because add_op() copies the style and
// resolves the font at the call.
void Gui::set_skin(std::shared_ptr<Skin> skin) {
    m_skin = skin ? std::move(skin) : m_default_skin;
}

// Without a Renderer service a fixed size stands in, so layout still has a root rectangle to work
// with.
Vec2 Gui::screen_size() const {
    if (const Renderer* r = m_engine.find_service<Renderer>()) {
        return {float(r->screen_width()), float(r->screen_height())};
    }
    return {1280.0f, 720.0f};
}

// insert() reports true only for a new key, which makes this a log-once gate. Keys survive from
// pass to pass, so a mistake repeated each frame gives one line.
bool Gui::first_time(const std::string& what) {
    return m_logged.insert(what).second;
}

// Guards the control calls: outside a pass there is no scope stack to record into. Callers then
// return their input unchanged, so a stray toggle or text field keeps its value.
bool Gui::in_pass(const char* call) {
    if (m_in_pass) {
        return true;
    }
    if (first_time(std::string("outside:") + call)) {
        log::error(
            "gui: {}() called outside on_gui; ignored (call GUI controls from "
            "Behaviour::on_gui)",
            call);
    }
    return false;
}

// --- Pass ---

void Gui::render(Engine& /*engine*/) {
    // on_gui code has to run after this hook and before gui(), which closes the pass.
    begin_pass();
}

void Gui::gui(Engine& /*engine*/) {
    end_pass();
}

// Tests the visible part of the records, so a clipped-away area catches nothing. Disabled controls
// still count and shield what is behind them. With scroll_views_only, windows stay in the search
// so that one lying in front hides a scroll view from the wheel. The pointer returned leads into
// m_controls and is good until end_pass() replaces them.
const ControlRecord* Gui::front_most(Vec2 point, bool scroll_views_only) const {
    const ControlRecord* best = nullptr;
    for (const ControlRecord& r : m_controls) {
        const bool candidate =
            scroll_views_only ? r.kind == ControlKind::scroll_view || r.kind == ControlKind::window
                              : pressable(r.kind) || r.kind == ControlKind::scroll_view ||
                                    r.kind == ControlKind::window;
        if (candidate && r.visible.contains(point) && (!best || in_front(r, *best))) {
            best = &r;
        }
    }
    return best;
}

void Gui::begin_pass() {
    m_in_pass = true;
    m_skin = m_default_skin;
    m_color = m_background = m_content = Color{1.0f};
    m_depth = 0;
    m_enabled = true;
    m_changed = false;
    m_tree.clear();
    m_ops.clear();
    m_styles.clear();
    m_clips.clear();
    m_scopes.clear();
    m_occurrence.clear();
    m_scroll_nodes.clear();
    m_windows_seen.clear();
    m_order = 0;

    const Vec2 screen = screen_size();
    const Rect full{0.0f, 0.0f, screen.x, screen.y};
    m_clips.push_back({-1, RectRef{RectRef::Mode::offset, -1, full}, full});
    Scope root;
    root.node = m_tree.add_root(full, {});
    m_scopes.push_back(root);

    // Pointer: decided against the previous pass, which is what the player saw.
    bool down = false, up = false;
    const Input* input = m_modal ? nullptr : m_engine.find_service<Input>();
    if (input) {
        const Vec3 p = input->pointer();
        m_pointer = {p.x, p.y};
        m_pointer_held = input->pointer_held();
        down = input->pointer_down();
        up = input->pointer_up();
    } else {
        m_pointer = {-1e9f, -1e9f};  // over nothing
        m_pointer_held = false;
    }
    const ControlRecord* hover = front_most(m_pointer, false);
    m_hover = hover ? hover->id : 0;
    m_release = 0;
    if (down) {
        m_active = m_hover;
        m_focus = hover && hover->kind == ControlKind::text_field && hover->enabled ? hover->id : 0;
        if (hover && hover->window >= 0) {
            focus_window(hover->window);
        }
        m_drag = {};
        if (hover && hover->kind == ControlKind::scroll_view) {
            m_drag.id = hover->id;
            m_drag.start_pointer = m_pointer;
            if (auto it = m_scroll_memory.find(hover->id); it != m_scroll_memory.end()) {
                const ScrollMemory& mem = it->second;
                if (mem.bar_v.contains(m_pointer)) {
                    m_drag.mode = DragMode::vertical;
                } else if (mem.bar_h.contains(m_pointer)) {
                    m_drag.mode = DragMode::horizontal;
                }
            }
        }
    }
    if (up) {
        if (m_active != 0 && m_active == m_hover) {
            m_release = m_active;
        }
        m_active = 0;
    }
    if (!m_pointer_held) {
        m_active = 0;
        m_drag = {};
    }

    m_wheel = m_pending_wheel;
    m_pending_wheel = 0.0f;
    const ControlRecord* wheel = m_wheel != 0.0f ? front_most(m_pointer, true) : nullptr;
    m_wheel_target = wheel && wheel->kind == ControlKind::scroll_view ? wheel->id : 0;

    m_typing = std::move(m_pending_text);
    m_pending_text.clear();

    m_pressed.clear();
    for (std::string& caption : m_pending_presses) {
        const ControlRecord* best = nullptr;
        for (const ControlRecord& r : m_controls) {
            if (r.caption != caption || !pressable(r.kind) || !r.enabled || r.visible.empty()) {
                continue;
            }
            // By depth (front first), then windows in front, then call order.
            const bool better =
                !best || r.depth < best->depth || (r.depth == best->depth && r.layer > best->layer);
            if (better) {
                best = &r;
            }
        }
        if (best) {
            m_pressed.emplace(best->id, std::move(caption));
        } else {
            log::warn("gui: no enabled control captioned \"{}\" in view to press", caption);
        }
    }
    m_pending_presses.clear();
}

void Gui::end_pass() {
    if (!m_in_pass) {
        return;
    }
    if (m_scopes.size() > 1) {
        if (first_time("unclosed")) {
            log::error(
                "gui: {} group(s), area(s), window(s) or scroll view(s) still open at the "
                "end of the pass; closed (every begin_* needs its end_*)",
                m_scopes.size() - 1);
        }
        m_scopes.resize(1);
    }
    m_tree.compute();
    for (Clip& c : m_clips) {
        const Rect r = resolve(c.ref);
        c.resolved = c.parent >= 0 ? r.intersect(m_clips[std::size_t(c.parent)].resolved) : r;
    }

    std::vector<ControlRecord> records;
    records.reserve(m_ops.size());
    std::vector<Emitted> emitted;
    m_scroll_memory.clear();
    for (const Op& op : m_ops) {
        emit(op, records, emitted);
    }
    std::stable_sort(emitted.begin(), emitted.end(), [](const Emitted& a, const Emitted& b) {
        if (a.depth != b.depth) {
            return a.depth > b.depth;  // larger depth is farther back
        }
        if (a.layer != b.layer) {
            return a.layer < b.layer;
        }
        return a.order < b.order;
    });
    m_draw_list.clear();
    for (Emitted& e : emitted) {
        e.command.depth = e.depth;
        e.command.layer = e.layer;
        m_draw_list.push(std::move(e.command));
    }

    // Windows keep their order; those not drawn this pass drop out, focus requests go last.
    std::erase_if(m_window_order, [&](int id) {
        return std::find(m_windows_seen.begin(), m_windows_seen.end(), id) == m_windows_seen.end();
    });
    for (int id : m_focus_requests) {
        if (auto it = std::find(m_window_order.begin(), m_window_order.end(), id);
            it != m_window_order.end()) {
            m_window_order.erase(it);
            m_window_order.push_back(id);
        }
    }
    m_focus_requests.clear();

    for (const auto& [id, caption] : m_pressed) {
        log::warn("gui: the press of \"{}\" did not land: the control is gone", caption);
    }
    m_pressed.clear();
    m_typing.clear();
    if (m_focus != 0 && std::none_of(records.begin(), records.end(), [&](const ControlRecord& r) {
            return r.id == m_focus && r.enabled;
        })) {
        m_focus = 0;
    }
    m_controls = std::move(records);
    m_in_pass = false;
}

// --- Recording ---

Gui::Resolved Gui::resolve_font(const Style& style) const {
    Resolved r;
    r.font = style.font.value_or(m_skin->font);
    // A size of zero or less means the skin's size. Bold is applied last, so it works on the font
    // finally chosen, whether from the style or the skin.
    r.size = style.font_size > 0.0f ? style.font_size : m_skin->font_size;
    if (style.bold) {
        r.font = m_fonts.bold(r.font);
    }
    return r;
}

Vec2 Gui::text_size(const Style& style, std::string_view text) const {
    const Resolved f = resolve_font(style);
    // measure() caches metrics, so it is not const; the layout it gives does not change.
    const float w = const_cast<FontLibrary&>(m_fonts).measure(f.font, f.size, text);
    // One line more than there are breaks: empty text is one line high, and a trailing '\n' adds
    // an empty line. emit_text() splits the same way, so measured and drawn heights agree.
    const auto lines = float(1 + std::count(text.begin(), text.end(), '\n'));
    return {w, lines * m_fonts.line_height(f.font, f.size)};
}

float Gui::label_width(std::string_view text, StyleRef style) const {
    const Style& st = style.resolve(*m_skin, "label");
    return text_size(st, text).x + st.padding.horizontal();
}

// The natural size includes padding but not margin: text of 50 by 16 with 4 pixels of padding on
// each side asks for 58 by 24. Callers hold the returned index, not a reference, since the tree
// keeps growing.
int Gui::add_leaf(const Style& style, Vec2 natural, const LayoutOptions& options) {
    LayoutNode n;
    n.kind = LayoutKind::leaf;
    n.margin = style.margin;
    n.options = options;
    n.natural = natural + Vec2{style.padding.horizontal(), style.padding.vertical()};
    n.fixed = {style.fixed_width, style.fixed_height};
    n.style_stretch[0] = style.stretch_width;
    n.style_stretch[1] = style.stretch_height;
    return m_tree.add(scope().node, std::move(n));
}

// The rectangle stays relative to the origin's node, because the position of scrolled content is
// unknown until compute(). With an origin offset of (100, 50), a local corner of (10, 10) is
// stored as (110, 60).
Gui::RectRef Gui::at(Rect local) const {
    const Origin& o = m_scopes.back().origin;
    return {RectRef::Mode::offset,
            o.node,
            {local.x + o.offset.x, local.y + o.offset.y, local.width, local.height}};
}

// Meaningful only after m_tree.compute(). In offset mode a negative node means the rectangle is
// already in screen coordinates; otherwise the node's corner is added.
Rect Gui::resolve(const RectRef& ref) const {
    switch (ref.mode) {
        case RectRef::Mode::node_rect:
            return m_tree[ref.node].rect;
        case RectRef::Mode::node_view:
            return m_tree[ref.node].view;
        case RectRef::Mode::offset:
            break;
    }
    Rect r = ref.rect;
    if (ref.node >= 0) {
        r.x += m_tree[ref.node].rect.x;
        r.y += m_tree[ref.node].rect.y;
    }
    return r;
}

// Two "OK" buttons share a base hash and are told apart as occurrence 0 and 1, counted over the
// whole pass. Dropping the first one therefore hands its id to the second. The final test keeps 0
// free to mean "none".
std::uint64_t Gui::make_id(ControlKind kind, std::string_view key) {
    const std::uint64_t base = mix(fnv(key), std::uint64_t(kind) + 1);
    const int occurrence = m_occurrence[base]++;
    const std::uint64_t id = mix(base, std::uint64_t(occurrence));
    return id == 0 ? 1 : id;
}

// Freezes the current colors, depth, enabled flag and scope into the op, so later changes affect
// later controls only. Callers finish with the returned reference before the next add_op(), since
// growth of m_ops may move the element.
Gui::Op& Gui::add_op(ControlKind kind, std::string_view text, RectRef where, const Style& style,
                     std::string_view key) {
    m_styles.push_back(style);
    Op op;
    op.kind = kind;
    op.text = std::string(text);
    op.where = where;
    op.clip = scope().clip;
    // An index, not a pointer, because m_styles can reallocate as more controls are recorded.
    op.style = int(m_styles.size()) - 1;
    const Resolved f = resolve_font(style);
    op.font = f.font;
    op.size = f.size;
    op.color = m_color;
    op.background = m_background;
    op.content = m_content;
    op.enabled = m_enabled;
    op.depth = m_depth;
    op.layer = scope().layer;
    op.window = scope().window;
    // The call number breaks ties in drawing and hit testing: a later control lies in front.
    op.order = m_order++;
    op.id = make_id(kind, key);
    op.hover = op.id == m_hover;
    op.active = op.id == m_active && m_pointer_held;
    m_ops.push_back(std::move(op));
    return m_ops.back();
}

// Decides whether a button or toggle was pressed, by pointer or by script. A scripted press is
// looked up before the enabled test so that a disabled control uses it up with its own warning,
// not the "gone" message at the end of the pass.
bool Gui::fires(const Op& op) {
    auto scripted = m_pressed.find(op.id);
    if (!op.enabled) {
        if (scripted != m_pressed.end()) {
            log::warn("gui: the press of \"{}\" did not land: the control is disabled",
                      scripted->second);
            m_pressed.erase(scripted);
        }
        return false;
    }
    bool hit = false;
    if (m_release != 0 && op.id == m_release) {
        // Cleared so that one release fires one control once. A release and a scripted press in
        // the same pass count as a single hit.
        m_release = 0;
        hit = true;
    }
    if (scripted != m_pressed.end()) {
        m_pressed.erase(scripted);
        hit = true;
    }
    if (hit) {
        m_changed = true;
        m_engine.trace().emit("gui_press", {{"caption", op.text}, {"kind", to_string(op.kind)}});
    }
    return hit;
}

// The steps run in order: a scripted press gives focus, then typed text is applied, then the
// length is cut. A press and text fed before the same pass can thus both reach this field, unless
// a field focused earlier in the pass took the text.
std::string Gui::edit(Op& op, std::string_view text, int max_length) {
    std::string value(text);
    if (auto it = m_pressed.find(op.id); it != m_pressed.end()) {
        if (op.enabled) {
            m_focus = op.id;
            m_engine.trace().emit("gui_press", {{"caption", op.text}, {"kind", "text_field"}});
        }
        m_pressed.erase(it);
    }
    bool edited = false;
    if (op.enabled && m_focus != 0 && m_focus == op.id) {
        op.focused = true;
        // Backspaces are applied in sequence with characters, so "ab", backspace, "c" appends
        // "ac". On an empty value a backspace does nothing.
        for (char32_t cp : m_typing) {
            if (cp == U'\b') {
                pop_code_point(value);
            } else {
                append_utf8(value, cp);
            }
        }
        edited = !m_typing.empty();
        m_typing.clear();
    }
    // The limit counts code points, not bytes, and a negative limit means none. The cut falls on a
    // code point boundary.
    if (max_length >= 0 && utf8_length(value) > std::size_t(max_length)) {
        value.resize(utf8_prefix(value, std::size_t(max_length)));
    }
    // Compared after the cut: typing "d" into "abc" with a limit of 3 yields "abc" again and
    // reports no change. Shortening a too-long value from the caller, with nothing typed, is not
    // reported either.
    if (edited && value != text) {
        m_changed = true;
    }
    // The op takes the new value, so this pass already draws and captions the edited text.
    op.text = value;
    return value;
}

// --- Controls ---

void Gui::label(Rect rect, std::string_view text, StyleRef style) {
    // The overloads with a Rect are placed from the scope's origin and add no layout node, so they
    // take no room from neighboring controls.
    if (in_pass("label")) {
        add_op(ControlKind::label, text, at(rect), style.resolve(*m_skin, "label"), text);
    }
}

void Gui::box(Rect rect, std::string_view text, StyleRef style) {
    if (in_pass("box")) {
        add_op(ControlKind::box, text, at(rect), style.resolve(*m_skin, "box"), text);
    }
}

bool Gui::button(Rect rect, std::string_view text, StyleRef style) {
    if (!in_pass("button")) {
        return false;
    }
    return fires(
        add_op(ControlKind::button, text, at(rect), style.resolve(*m_skin, "button"), text));
}

std::string Gui::text_field(Rect rect, std::string_view text, int max_length, StyleRef style) {
    if (!in_pass("text_field")) {
        return std::string(text);
    }
    // The key is empty because the text changes while typing; an id based on it would change with
    // each character and lose the focus. Text fields are thus told apart by call order alone.
    Op& op =
        add_op(ControlKind::text_field, text, at(rect), style.resolve(*m_skin, "textfield"), {});
    return edit(op, text, max_length);
}

bool Gui::toggle(Rect rect, bool value, std::string_view text, StyleRef style) {
    if (!in_pass("toggle")) {
        return value;
    }
    Op& op = add_op(ControlKind::toggle, text, at(rect), style.resolve(*m_skin, "toggle"), text);
    if (fires(op)) {
        value = !value;
    }
    // Set after fires(), so the flipped state is drawn in the same pass as the click. The caller
    // has to store the returned value, as it is passed in again next time.
    op.on = value;
    return value;
}

void Gui::texture(Rect rect, std::string_view name) {
    if (in_pass("texture")) {
        add_op(ControlKind::texture, name, at(rect), m_skin->style("none"), name);
    }
}

void Gui::label(std::string_view text, StyleRef style, const LayoutOptions& options) {
    if (!in_pass("label")) {
        return;
    }
    const Style& st = style.resolve(*m_skin, "label");
    // The leaf comes first because the op refers to its index. The drawn rectangle is whatever
    // compute() gives that node.
    const int node = add_leaf(st, text_size(st, text), options);
    add_op(ControlKind::label, text, {RectRef::Mode::node_rect, node, {}}, st, text);
}

void Gui::box(std::string_view text, StyleRef style, const LayoutOptions& options) {
    if (!in_pass("box")) {
        return;
    }
    const Style& st = style.resolve(*m_skin, "box");
    // An empty box asks for nothing beyond its padding; text_size() would reserve one line for it.
    const int node = add_leaf(st, text.empty() ? Vec2{0.0f} : text_size(st, text), options);
    add_op(ControlKind::box, text, {RectRef::Mode::node_rect, node, {}}, st, text);
}

bool Gui::button(std::string_view text, StyleRef style, const LayoutOptions& options) {
    if (!in_pass("button")) {
        return false;
    }
    const Style& st = style.resolve(*m_skin, "button");
    const int node = add_leaf(st, text_size(st, text), options);
    return fires(add_op(ControlKind::button, text, {RectRef::Mode::node_rect, node, {}}, st, text));
}

std::string Gui::text_field(std::string_view text, int max_length, StyleRef style,
                            const LayoutOptions& options) {
    if (!in_pass("text_field")) {
        return std::string(text);
    }
    const Style& st = style.resolve(*m_skin, "textfield");
    // Added without a text size, because edit() may still change the text. The natural size is
    // filled in below, before compute() reads it.
    const int node = add_leaf(st, {}, options);
    Op& op = add_op(ControlKind::text_field, text, {RectRef::Mode::node_rect, node, {}}, st, {});
    std::string value = edit(op, text, max_length);
    // Uses the edited value, so the field fits text typed in this same pass. The sum has to match
    // the one in add_leaf().
    m_tree[node].natural =
        text_size(st, value) + Vec2{st.padding.horizontal(), st.padding.vertical()};
    return value;
}

bool Gui::toggle(bool value, std::string_view text, StyleRef style, const LayoutOptions& options) {
    if (!in_pass("toggle")) {
        return value;
    }
    const Style& st = style.resolve(*m_skin, "toggle");
    const int node = add_leaf(st, text_size(st, text), options);
    Op& op = add_op(ControlKind::toggle, text, {RectRef::Mode::node_rect, node, {}}, st, text);
    if (fires(op)) {
        value = !value;
    }
    op.on = value;
    return value;
}

void Gui::texture(std::string_view name, const LayoutOptions& options) {
    if (!in_pass("texture")) {
        return;
    }
    const Style& st = m_skin->style("none");
    const int node = add_leaf(st, Vec2{kTextureSize}, options);
    // The width does not stretch through the style, whatever "none" says.
    m_tree[node].style_stretch[0] = false;
    add_op(ControlKind::texture, name, {RectRef::Mode::node_rect, node, {}}, st, name);
}

void Gui::space(float pixels) {
    if (!in_pass("space")) {
        return;
    }
    LayoutNode n;
    n.kind = LayoutKind::space;
    // NaN or infinity would spread through the sums of the layout, so it becomes no space at all.
    n.amount = std::isfinite(pixels) ? pixels : 0.0f;
    m_tree.add(scope().node, std::move(n));
}

void Gui::flexible_space() {
    if (!in_pass("flexible_space")) {
        return;
    }
    LayoutNode n;
    n.kind = LayoutKind::flexible_space;
    m_tree.add(scope().node, std::move(n));
}

// --- Groups ---

void Gui::begin_group(ScopeKind kind, StyleRef style, const LayoutOptions& options) {
    const Style& st = style.resolve(*m_skin, "none");
    LayoutNode n;
    n.kind = kind == ScopeKind::horizontal ? LayoutKind::horizontal : LayoutKind::vertical;
    n.margin = st.margin;
    n.padding = st.padding;
    n.options = options;
    const int node = m_tree.add(scope().node, std::move(n));
    // Recorded before the children, so its lower order puts it behind them. As a group_background
    // op it leaves no ControlRecord, and neither find() nor the pointer sees it.
    if (shows_background(st)) {
        add_op(ControlKind::box, {}, {RectRef::Mode::node_rect, node, {}}, st, "\001group").op =
            OpKind::group_background;
    }
    // The copy keeps the clip, layer, window and origin of the enclosing scope. Controls with a
    // Rect inside a group are therefore still measured from the surrounding area, not from the
    // group.
    Scope s = scope();
    s.kind = kind;
    s.node = node;
    m_scopes.push_back(s);
}

// A mismatched end leaves the stack as it is: after begin_vertical() and begin_horizontal(),
// end_vertical() is ignored and the horizontal group remains open.
bool Gui::end_scope(ScopeKind kind, const char* call) {
    if (m_scopes.size() > 1 && scope().kind == kind) {
        m_scopes.pop_back();
        return true;
    }
    if (first_time(std::string("unmatched:") + call)) {
        log::error("gui: {}() without its begin, or a group inside it is still open; ignored",
                   call);
    }
    return false;
}

void Gui::begin_horizontal(StyleRef style, const LayoutOptions& options) {
    if (in_pass("begin_horizontal")) {
        begin_group(ScopeKind::horizontal, style, options);
    }
}

void Gui::end_horizontal() {
    if (in_pass("end_horizontal")) {
        end_scope(ScopeKind::horizontal, "end_horizontal");
    }
}

void Gui::begin_vertical(StyleRef style, const LayoutOptions& options) {
    if (in_pass("begin_vertical")) {
        begin_group(ScopeKind::vertical, style, options);
    }
}

void Gui::end_vertical() {
    if (in_pass("end_vertical")) {
        end_scope(ScopeKind::vertical, "end_vertical");
    }
}

void Gui::begin_area(Rect rect, StyleRef style) {
    if (!in_pass("begin_area")) {
        return;
    }
    const Style& st = style.resolve(*m_skin, "none");
    // Fixed before the scope changes, so the area is placed in its parent's coordinates and its
    // background is cut by the parent's clip.
    const RectRef where = at(rect);
    if (shows_background(st)) {
        add_op(ControlKind::box, {}, where, st, "\001area").op = OpKind::group_background;
    }
    Scope s = scope();
    s.kind = ScopeKind::area;
    // An area is a layout root of its own and takes no space in the surrounding group. Padding
    // applies to laid-out children, while controls with a Rect count from the unpadded corner set
    // in origin below.
    s.node = m_tree.add_root(where.rect, st.padding, where.node);
    // The resolved rectangle is a placeholder until end_pass() intersects it with the parent's.
    m_clips.push_back({s.clip, where, {}});
    s.clip = int(m_clips.size()) - 1;
    s.origin = {where.node, {where.rect.x, where.rect.y}};
    m_scopes.push_back(s);
}

void Gui::end_area() {
    if (in_pass("end_area")) {
        end_scope(ScopeKind::area, "end_area");
    }
}

// Applies wheel and drag to the caller's position and returns the result, which the caller passes
// back next pass. Limits and bar positions come from the last pass, as this one has no layout yet.
Vec2 Gui::begin_scroll_view(Vec2 position, const LayoutOptions& options, ScrollBars bars) {
    if (!in_pass("begin_scroll_view")) {
        return position;
    }
    const Style& st = m_skin->style("scrollview");
    LayoutNode n;
    n.kind = LayoutKind::scroll_view;
    n.margin = st.margin;
    n.padding = st.padding;
    n.options = options;
    n.style_stretch[0] = st.stretch_width;
    n.style_stretch[1] = st.stretch_height;
    n.always_bar[0] = bars.always_horizontal;
    n.always_bar[1] = bars.always_vertical;
    n.bar_size = m_skin->scrollbar_size;
    const int node = m_tree.add(scope().node, std::move(n));
    LayoutNode content;
    // The children go into this inner vertical node, not the scroll view's own node, so the
    // content can be larger than the view and move inside it.
    content.kind = LayoutKind::vertical;
    const int content_node = m_tree.add(node, std::move(content));
    const std::uint64_t id =
        add_op(ControlKind::scroll_view, {}, {RectRef::Mode::node_rect, node, {}}, st, {}).id;

    Vec2 p = position;
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) {
        p = Vec2{0.0f};
    }
    if (auto it = m_scroll_memory.find(id); it != m_scroll_memory.end()) {
        const ScrollMemory& mem = it->second;
        // The wheel moves vertically if there was vertical room, else sideways. A positive wheel
        // goes toward the start: 2 notches lower the position by 80 pixels. Clearing m_wheel makes
        // sure it is used once.
        if (m_wheel_target == id && m_wheel != 0.0f) {
            (mem.max.y > 0.0f ? p.y : p.x) -= m_wheel * kWheelStep;
            m_wheel = 0.0f;
        }
        if (m_drag.id == id && m_pointer_held) {
            // The starting position is captured once and each later pass computes from it. Adding
            // up steps instead would let the content drift from the pointer after running into a
            // limit.
            if (!m_drag.started) {
                m_drag.start_scroll = p;
                m_drag.started = true;
            }
            const Vec2 delta = m_pointer - m_drag.start_pointer;
            switch (m_drag.mode) {
                case DragMode::content:
                    // The content follows the pointer: dragging 30 pixels down lowers the scroll
                    // position by 30.
                    p = m_drag.start_scroll - delta;
                    break;
                case DragMode::vertical: {
                    // Room is the distance the thumb can travel. With a track of 200, a thumb of
                    // 50 and a maximum of 600, moving the pointer 10 pixels scrolls 10 * 600 / 150
                    // = 40. A thumb that fills the track has no room, and the test avoids dividing
                    // by zero.
                    const float room = mem.bar_v.height - mem.thumb_v.height;
                    p.y = m_drag.start_scroll.y + (room > 0 ? delta.y * mem.max.y / room : 0.0f);
                    break;
                }
                case DragMode::horizontal: {
                    const float room = mem.bar_h.width - mem.thumb_h.width;
                    p.x = m_drag.start_scroll.x + (room > 0 ? delta.x * mem.max.x / room : 0.0f);
                    break;
                }
            }
        }
        // The maximum is one pass old, so content added now becomes reachable in the next pass.
        // With no memory, as on the first pass, only the lower bound applies.
        p = glm::clamp(p, Vec2{0.0f}, mem.max);
    } else {
        p = glm::max(p, Vec2{0.0f});
    }
    m_tree[node].scroll = p;
    // Lets emit() find the id again from the node when it stores the scroll memory.
    m_scroll_nodes[id] = node;

    Scope s = scope();
    s.kind = ScopeKind::scroll;
    s.node = content_node;
    s.scroll_node = node;
    // Children are clipped to the view, which leaves out the bars, while the origin is the content
    // node, so controls with a Rect scroll along with the rest.
    m_clips.push_back({s.clip, {RectRef::Mode::node_view, node, {}}, {}});
    s.clip = int(m_clips.size()) - 1;
    s.origin = {content_node, Vec2{0.0f}};
    m_scopes.push_back(s);
    return p;
}

void Gui::end_scroll_view() {
    if (!in_pass("end_scroll_view")) {
        return;
    }
    // Read before end_scope() pops the scope that holds it. The bars op is added after the pop and
    // so gets the clip and layer of the surrounding scope.
    const int node = scope().scroll_node;
    if (!end_scope(ScopeKind::scroll, "end_scroll_view")) {
        return;
    }
    // Bars are drawn over the content and outside its clip. Their four styles sit in a row.
    const Skin& skin = *m_skin;
    Op& op = add_op(ControlKind::scroll_view, {}, {RectRef::Mode::node_rect, node, {}},
                    skin.style("verticalscrollbar"), "\001bars");
    op.op = OpKind::scroll_bars;
    // emit() reads these by position from op.style: vertical track, vertical thumb, horizontal
    // track, horizontal thumb. No other style may be pushed in between.
    m_styles.push_back(skin.style("verticalscrollbarthumb"));
    m_styles.push_back(skin.style("horizontalscrollbar"));
    m_styles.push_back(skin.style("horizontalscrollbarthumb"));
}

void Gui::begin_window(int id, Rect rect, std::string_view title, StyleRef style) {
    if (!in_pass("begin_window")) {
        return;
    }
    const Style& st = style.resolve(*m_skin, "window");
    const RectRef where = at(rect);
    auto it = std::find(m_window_order.begin(), m_window_order.end(), id);
    if (it == m_window_order.end()) {
        m_window_order.push_back(id);  // a new window opens in front
        it = m_window_order.end() - 1;
    }
    // The place in the order gives the layer: with windows 7 and 3 in m_window_order, window 3
    // gets layer 2 and lies in front.
    const int layer = 1 + int(it - m_window_order.begin());
    m_windows_seen.push_back(id);

    Scope s = scope();
    s.kind = ScopeKind::window;
    s.layer = layer;
    s.window = id;
    s.clip = 0;  // a window is not cut by the area it was called in
    // Pushed before add_op() so that the frame itself gets the window's layer and the full-screen
    // clip. The inside clip is set afterwards, as it must apply to the contents only.
    m_scopes.push_back(s);
    Op& op = add_op(ControlKind::window, title, where, st, "\001window");
    // The id comes from the window number, so a changing title or call order does not disturb it,
    // and | 1 keeps it from being 0. It replaces the id add_op() made, so hover and active have to
    // be worked out again.
    op.id = mix(fnv("\001window"), std::uint64_t(std::uint32_t(id))) | 1;
    op.hover = op.id == m_hover;
    op.active = op.id == m_active && m_pointer_held;

    Scope& inside = scope();
    inside.node = m_tree.add_root(where.rect, st.padding, where.node);
    m_clips.push_back({0, where, {}});
    inside.clip = int(m_clips.size()) - 1;
    inside.origin = {where.node, {where.rect.x, where.rect.y}};
}

void Gui::end_window() {
    if (in_pass("end_window")) {
        end_scope(ScopeKind::window, "end_window");
    }
}

Rect Gui::window(int id, Rect rect, const std::function<void(int)>& content, std::string_view title,
                 StyleRef style) {
    if (!in_pass("window")) {
        return rect;
    }
    begin_window(id, rect, title, style);
    // Taken after begin_window(), so it includes the window's own scope. Groups the callback left
    // open are cut back to here; otherwise end_window() would not match and the window would stay
    // open.
    const std::size_t depth = m_scopes.size();
    if (content) {
        content(id);
    }
    if (m_scopes.size() > depth) {
        if (first_time("window-unclosed")) {
            log::error("gui: window {} content left {} group(s) open; closed", id,
                       m_scopes.size() - depth);
        }
        m_scopes.resize(depth);
    }
    end_window();
    // The rectangle comes back as it was passed in.
    return rect;
}

void Gui::focus_window(int id) {
    // Takes effect at the end of the pass, so the window is drawn in front from the next one on.
    m_focus_requests.push_back(id);
}

// --- Feeding and hooks ---

void Gui::feed_text(std::string_view utf8) {
    for (std::size_t pos = 0; pos < utf8.size();) {
        // Moves pos forward by at least one byte even on malformed input, so the loop ends.
        const char32_t cp = utf8_next(utf8, pos);
        const bool control = cp < 0x20 || cp == 0x7f || (cp >= 0x80 && cp < 0xa0);
        // Backspace is the one control code let through, because edit() acts on it. A genuinely
        // typed U+FFFD looks the same as a decoding error and is dropped too.
        if ((control && cp != U'\b') || cp == 0xfffd) {
            continue;  // line breaks, escapes and broken bytes are not typed text
        }
        if (m_pending_text.size() >= kMaxPendingText) {
            if (first_time("typing-overflow")) {
                log::warn(
                    "gui: more than {} characters typed between two frames; the rest is "
                    "dropped",
                    kMaxPendingText);
            }
            return;
        }
        m_pending_text.push_back(cp);
    }
}

void Gui::press(std::string caption) {
    // Only queued; the caption is matched to a control at the next begin_pass().
    m_pending_presses.push_back(std::move(caption));
}

// Searches the last finished pass, including disabled controls and ones scrolled out of view.
// Among equal captions the front-most wins; null means none. The result is valid until the next
// end_pass().
const ControlRecord* Gui::find(std::string_view caption) const {
    const ControlRecord* best = nullptr;
    for (const ControlRecord& r : m_controls) {
        if (r.caption == caption && (!best || in_front(r, *best))) {
            best = &r;
        }
    }
    return best;
}

bool Gui::covered(const Rect& rect, int depth) const {
    return std::any_of(m_controls.begin(), m_controls.end(), [&](const ControlRecord& c) {
        return c.depth < depth && !c.visible.intersect(rect).empty();
    });
}

// --- Drawing ---

float Gui::emit_text(const Op& op, Rect box, Edges padding, TextAnchor align, Color color,
                     Rect clip, std::vector<Emitted>& out) {
    const Rect content = inset(box, padding);
    // Nothing is drawn, but the left edge is still returned, which puts the caret of an empty text
    // field at its start.
    if (op.text.empty() || color.a <= 0.0f || clip.empty()) {
        return content.x;
    }
    const float line_height = m_fonts.line_height(op.font, op.size);
    const float ascent = m_fonts.ascent(op.font, op.size);
    std::vector<std::string_view> lines;
    std::string_view rest = op.text;
    for (std::size_t nl; (nl = rest.find('\n')) != std::string_view::npos;) {
        lines.push_back(rest.substr(0, nl));
        rest.remove_prefix(nl + 1);
    }
    lines.push_back(rest);
    // The anchors are numbered row by row, three to a row: 5 gives column 2 and row 1,
    // right-aligned at middle height.
    const auto a = static_cast<int>(align);
    const int column = a % 3, row = a / 3;
    const float total = line_height * float(lines.size());
    float top = content.y;
    if (row == 1) {
        // Text taller than the box makes this negative and overflows equally above and below.
        top += (content.height - total) * 0.5f;
    } else if (row == 2) {
        top += content.height - total;
    }
    float pen_end = content.x;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const float w = m_fonts.measure(op.font, op.size, lines[i]);
        float x = content.x;
        if (column == 1) {
            x += (content.width - w) * 0.5f;
        } else if (column == 2) {
            x += content.width - w;
        }
        const float line_top = top + line_height * float(i);
        // Set before empty lines are skipped, so after a trailing '\n' the returned position
        // belongs to that empty last line.
        pen_end = x + w;
        if (lines[i].empty()) {
            continue;
        }
        DrawCommand c;
        c.kind = DrawCommand::Kind::text;
        c.rect = {x, line_top, w, line_height};
        c.clip = clip;
        c.color = color;
        c.text = std::string(lines[i]);
        c.font = op.font;
        c.size = op.size;
        // The pen is rounded to whole pixels, so centering does not place glyphs between them. The
        // rectangle keeps its exact position.
        c.origin = {std::round(x), std::round(line_top + ascent)};
        out.push_back({op.depth, op.layer, op.order, std::move(c)});
    }
    return pen_end;
}

// One op's drawing: its tints (half alpha while disabled), its clip and its place in the draw
// order.
struct Gui::OpPainter {
    const Op& op;
    Rect clip;
    std::vector<Emitted>& out;

    float alpha() const { return op.enabled ? 1.0f : 0.5f; }
    Color background_tint(Color c) const {
        c *= op.color * op.background;
        c.a *= alpha();
        return clamp01(c);
    }
    Color text_tint(Color c) const {
        c *= op.color * op.content;
        c.a *= alpha();
        return clamp01(c);
    }
    void push(DrawCommand c) const { out.push_back({op.depth, op.layer, op.order, std::move(c)}); }
    void fill(Rect area, Color color, float radius) const {
        if (color.a <= 0.0f || area.intersect(clip).empty()) {
            return;
        }
        DrawCommand c;
        c.kind = DrawCommand::Kind::rect;
        c.rect = area;
        c.clip = clip;
        c.color = color;
        c.radius = radius;
        push(std::move(c));
    }
    // A one-pixel border inside `area`.
    void frame(Rect area, Color color) const {
        if (color.a <= 0.0f) {
            return;
        }
        fill({area.x, area.y, area.width, 1}, color, 0);
        fill({area.x, area.bottom() - 1, area.width, 1}, color, 0);
        fill({area.x, area.y + 1, 1, area.height - 2}, color, 0);
        fill({area.right() - 1, area.y + 1, 1, area.height - 2}, color, 0);
    }
    void background(Rect r, const Style& st, const StyleState& state) const {
        fill(r, background_tint(state.background), st.corner_radius);
        frame(r, background_tint(state.border));
    }
};

void Gui::emit(const Op& op, std::vector<ControlRecord>& records, std::vector<Emitted>& out) {
    const OpPainter paint{op, m_clips[std::size_t(op.clip)].resolved, out};
    const Style& st = m_styles[std::size_t(op.style)];
    const Rect r = resolve(op.where);
    switch (op.op) {
        case OpKind::group_background:
            paint.background(r, st, state_of(op, st));
            return;
        case OpKind::scroll_bars:
            emit_scroll_bars(op, paint);
            return;
        case OpKind::control:
            records.push_back(record_of(op, r, paint.clip));
            emit_control(op, r, paint);
            return;
    }
}

const StyleState& Gui::state_of(const Op& op, const Style& st) {
    return op.kind == ControlKind::text_field && op.focused ? st.focused
           : op.active                                      ? st.active
           : op.hover                                       ? st.hover
                                                            : st.normal;
}

void Gui::emit_scroll_bars(const Op& op, const OpPainter& paint) {
    const LayoutNode& n = m_tree[op.where.node];
    const BarGeometry g = bars_of(n);
    for (auto& [id, node] : m_scroll_nodes) {
        if (node == op.where.node) {
            ScrollMemory& mem = m_scroll_memory[id];
            mem.bar_v = g.track_v.intersect(paint.clip);
            mem.thumb_v = g.thumb_v;
            mem.bar_h = g.track_h.intersect(paint.clip);
            mem.thumb_h = g.thumb_h;
            mem.max = n.scroll_max;
        }
    }
    const bool dragging = m_drag.id != 0 && m_scroll_nodes.contains(m_drag.id) &&
                          m_scroll_nodes.at(m_drag.id) == op.where.node;
    for (int axis = 0; axis < 2; ++axis) {
        if (!n.bar[1 - axis]) {
            continue;  // axis 0 draws the vertical bar, axis 1 the horizontal one
        }
        const Style& track = m_styles[std::size_t(op.style + axis * 2)];
        const Style& thumb = m_styles[std::size_t(op.style + axis * 2 + 1)];
        const Rect t = axis == 0 ? g.track_v : g.track_h;
        const Rect h = axis == 0 ? g.thumb_v : g.thumb_h;
        const bool moving =
            dragging && m_drag.mode == (axis == 0 ? DragMode::vertical : DragMode::horizontal);
        paint.fill(t, paint.background_tint(track.normal.background), track.corner_radius);
        paint.fill(h, paint.background_tint((moving ? thumb.active : thumb.normal).background),
                   thumb.corner_radius);
    }
}

ControlRecord Gui::record_of(const Op& op, Rect r, Rect clip) const {
    ControlRecord rec;
    rec.caption = op.text;
    rec.kind = op.kind;
    rec.rect = r;
    rec.visible = r.intersect(clip);
    rec.enabled = op.enabled;
    rec.depth = op.depth;
    rec.layer = op.layer;
    rec.window = op.window;
    for (int c = op.clip; c >= 0 && !rec.scrolled; c = m_clips[std::size_t(c)].parent) {
        rec.scrolled = m_clips[std::size_t(c)].ref.mode == RectRef::Mode::node_view;
    }
    rec.order = op.order;
    rec.id = op.id;
    return rec;
}

void Gui::emit_control(const Op& op, Rect r, const OpPainter& paint) {
    const Style& st = m_styles[std::size_t(op.style)];
    const StyleState& state = state_of(op, st);
    const Rect text_clip = st.clip_text ? paint.clip.intersect(r) : paint.clip;
    const Color text = paint.text_tint(state.text);
    switch (op.kind) {
        case ControlKind::label:
        case ControlKind::box:
        case ControlKind::button:
            paint.background(r, st, state);
            emit_text(op, r, st.padding, st.alignment, text, text_clip, paint.out);
            break;
        case ControlKind::text_field: {
            paint.background(r, st, state);
            const float end =
                emit_text(op, r, st.padding, st.alignment, text, text_clip, paint.out);
            if (op.focused) {
                emit_caret(op, inset(r, st.padding), end, text, text_clip, paint);
            }
            break;
        }
        case ControlKind::toggle:
            emit_check_box(op, r, st, state, paint);
            emit_text(op, r, st.padding, st.alignment, text, text_clip, paint.out);
            break;
        case ControlKind::window: {
            paint.background(r, st, state);
            const Rect title{r.x, r.y, r.width, st.padding.top};
            const auto column = static_cast<int>(st.alignment) % 3;
            emit_text(op, title, Edges{8, 8, 0, 0}, static_cast<TextAnchor>(3 + column), text,
                      paint.clip.intersect(title), paint.out);
            break;
        }
        case ControlKind::texture:
            emit_texture(op, r, paint);
            break;
        case ControlKind::scroll_view:
            paint.background(r, st, state);
            break;
    }
}

void Gui::emit_caret(const Op& op, Rect content, float pen_x, Color color, Rect clip,
                     const OpPainter& paint) const {
    const float lh = m_fonts.line_height(op.font, op.size);
    const float top = content.y + (content.height - lh) * 0.5f;
    DrawCommand caret;
    caret.kind = DrawCommand::Kind::rect;
    caret.rect = {std::round(pen_x) + 1, top, 1.5f, lh};
    caret.clip = clip;
    caret.color = color;
    paint.push(std::move(caret));
}

void Gui::emit_check_box(const Op& op, Rect r, const Style& st, const StyleState& state,
                         const OpPainter& paint) {
    const Rect check{r.x + 3, r.y + (r.height - kCheckSize) * 0.5f, kCheckSize, kCheckSize};
    paint.fill(check, paint.background_tint(state.background), 2);
    paint.frame(check, paint.background_tint(state.border));
    if (op.on) {
        paint.fill({check.x + 3, check.y + 3, check.width - 6, check.height - 6},
                   paint.background_tint(st.on.background), 1);
    }
}

void Gui::emit_texture(const Op& op, Rect r, const OpPainter& paint) {
    if (op.text.empty() || r.intersect(paint.clip).empty()) {
        return;
    }
    DrawCommand c;
    c.kind = DrawCommand::Kind::texture;
    c.rect = r;
    c.clip = paint.clip;
    Color tint = op.color;
    tint.a *= paint.alpha();
    c.color = clamp01(tint);
    c.texture = op.text;
    paint.push(std::move(c));
}

}  // namespace fintide
