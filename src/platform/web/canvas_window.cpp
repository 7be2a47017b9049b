#include "platform/web/canvas_window.h"

#include <emscripten/html5.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/gui/gui.h"
#include "platform/input/input.h"
#include "platform/web/start_marks.h"

namespace fintide {

namespace {

// The key names input.h uses, from a KeyboardEvent's key; empty for keys the game does not
// name. The key, not the code: a letter is the one the player's layout shows, as on the
// desktop.
std::string key_name(const EmscriptenKeyboardEvent& e) {
    const std::string key = e.key;
    if (key.size() == 1) {
        const char c = char(std::tolower(static_cast<unsigned char>(key[0])));
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
            return std::string(1, c);
        }
        return c == ' ' ? "space" : std::string();
    }
    if (key.size() >= 2 && key.size() <= 3 && key[0] == 'F' && std::isdigit(key[1])) {
        const int n = std::atoi(key.c_str() + 1);
        return n >= 1 && n <= 12 ? "f" + std::to_string(n) : std::string();
    }
    static const std::pair<const char*, const char*> kNamed[] = {
        {"Escape", "escape"},    {"Tab", "tab"},        {"Enter", "return"},
        {"ArrowUp", "up"},       {"ArrowDown", "down"}, {"ArrowLeft", "left"},
        {"ArrowRight", "right"}, {"GoBack", "escape"},  // a phone's back key
    };
    for (const auto& [dom, name] : kNamed) {
        if (key == dom) {
            return name;
        }
    }
    return {};
}

// One code point typed, as text: what the key's name is when it is not a named key.
bool is_typed_text(const EmscriptenKeyboardEvent& e) {
    if (e.ctrlKey || e.metaKey || e.altKey) {
        return false;
    }
    const auto* s = reinterpret_cast<const unsigned char*>(e.key);
    const std::size_t n = std::strlen(e.key);
    if (n == 0 || s[0] < 0x20) {
        return false;
    }
    const std::size_t expected = s[0] < 0x80 ? 1 : s[0] < 0xE0 ? 2 : s[0] < 0xF0 ? 3 : 4;
    return n == expected;
}

}  // namespace

// The html5 callbacks: plain functions with the window as user data.
struct CanvasEvents {
    static EM_BOOL key(int type, const EmscriptenKeyboardEvent* e, void* self) {
        auto& w = *static_cast<CanvasWindow*>(self);
        Input* input = w.m_engine.find_service<Input>();
        Gui* gui = w.m_engine.find_service<Gui>();
        const bool down = type == EMSCRIPTEN_EVENT_KEYDOWN;
        const bool alt_enter = std::strcmp(e->key, "Enter") == 0 && e->altKey;
        if (std::strcmp(e->key, "F11") == 0 || alt_enter) {
            if (down && !e->repeat) {
                w.set_fullscreen(!w.fullscreen());
            }
            return EM_TRUE;
        }
        if (down && std::strcmp(e->key, "Backspace") == 0 && gui && gui->text_focus()) {
            gui->feed_backspace();
            return EM_TRUE;
        }
        if (down && gui && gui->text_focus() && is_typed_text(*e)) {
            gui->feed_text(e->key);
        }
        if (e->ctrlKey || e->metaKey) {
            return EM_FALSE;  // the browser's own shortcuts (reload, copy) stay the browser's
        }
        const std::string name = key_name(*e);
        if (name.empty() || !input) {
            return EM_FALSE;
        }
        if (!(down && e->repeat)) {
            down ? input->press(name) : input->release(name);
        }
        return EM_TRUE;  // space must not scroll the page, nor tab leave the canvas
    }

    static EM_BOOL mouse(int type, const EmscriptenMouseEvent* e, void* self) {
        auto& w = *static_cast<CanvasWindow*>(self);
        Input* input = w.m_engine.find_service<Input>();
        if (!input) {
            return EM_FALSE;
        }
        input->set_pointer(w.to_pixels(double(e->clientX), double(e->clientY)));
        if (type == EMSCRIPTEN_EVENT_MOUSEMOVE) {
            // to_pixels only scales: it turns a motion into pixels as it does a place.
            const Vec3 moved = w.to_pixels(double(e->movementX), double(e->movementY));
            input->add_mouse_motion(moved.x, moved.y);
        }
        if (e->button == 0 && type == EMSCRIPTEN_EVENT_MOUSEDOWN) {
            input->set_pointer_button(true);
        } else if (e->button == 0 && type == EMSCRIPTEN_EVENT_MOUSEUP) {
            input->set_pointer_button(false);
        }
        return type != EMSCRIPTEN_EVENT_MOUSEMOVE;
    }

    static EM_BOOL wheel(int, const EmscriptenWheelEvent* e, void* self) {
        auto& w = *static_cast<CanvasWindow*>(self);
        // Pixels, lines or pages; a notch of a desktop wheel is about 100 pixels, 3 lines.
        const double per_notch = e->deltaMode == DOM_DELTA_PIXEL  ? 100.0
                                 : e->deltaMode == DOM_DELTA_LINE ? 3.0
                                                                  : 1.0;
        if (Gui* gui = w.m_engine.find_service<Gui>()) {
            gui->feed_wheel(float(-e->deltaY / per_notch));  // the DOM's y grows downwards
        }
        if (Input* input = w.m_engine.find_service<Input>()) {
            input->add_wheel(float(-e->deltaY / per_notch));
        }
        return EM_TRUE;
    }

    static EM_BOOL touch(int type, const EmscriptenTouchEvent* e, void* self) {
        auto& w = *static_cast<CanvasWindow*>(self);
        Input* input = w.m_engine.find_service<Input>();
        if (!input) {
            return EM_TRUE;
        }
        for (int i = 0; i < e->numTouches; ++i) {
            const EmscriptenTouchPoint& t = e->touches[i];
            if (!t.isChanged) {
                continue;
            }
            const Vec3 at = w.to_pixels(double(t.clientX), double(t.clientY));
            if (type == EMSCRIPTEN_EVENT_TOUCHSTART) {
                w.m_touch.down(w.m_engine, *input, t.identifier, at);
            } else if (type == EMSCRIPTEN_EVENT_TOUCHMOVE) {
                w.m_touch.move(w.m_engine, *input, t.identifier, at);
            } else {
                w.m_touch.up(w.m_engine, *input, t.identifier, at);
            }
        }
        return EM_TRUE;  // no mouse events made up from the touches, no page scroll or zoom
    }

    static EM_BOOL blur(int, const EmscriptenFocusEvent*, void* self) {
        auto& w = *static_cast<CanvasWindow*>(self);
        // Keys released while another tab had focus would otherwise stay held.
        if (Input* input = w.m_engine.find_service<Input>()) {
            for (const char* key : {"w", "a", "s", "d", "up", "down", "left", "right", "space"}) {
                input->release(key);
            }
            input->set_pointer_button(false);
        }
        return EM_FALSE;
    }
};

std::unique_ptr<CanvasWindow> CanvasWindow::open(Engine& engine, const std::string& selector) {
    std::unique_ptr<CanvasWindow> w(new CanvasWindow(engine, selector));
    // pre.js makes this context early with the same attributes: keep the two alike.
    EmscriptenWebGLContextAttributes attributes;
    emscripten_webgl_init_context_attributes(&attributes);
    attributes.majorVersion = 2;
    attributes.minorVersion = 0;
    attributes.alpha = EM_FALSE;
    attributes.depth = EM_TRUE;
    attributes.stencil = EM_FALSE;
    attributes.antialias = EM_FALSE;
    attributes.powerPreference = EM_WEBGL_POWER_PREFERENCE_HIGH_PERFORMANCE;
    // The renderer needs WebGL2's core only; turning every offered extension on asks the
    // GPU process about each, one at a time, before the first frame.
    attributes.enableExtensionsByDefault = EM_FALSE;
    const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context =
        emscripten_webgl_create_context(selector.c_str(), &attributes);
    mark_start("fintide:context");
    if (context <= 0) {
        log::error("window: no WebGL2 context on \"{}\" (error {})", selector, int(context));
        return nullptr;
    }
    emscripten_webgl_make_context_current(context);
    w->m_context = context;
    w->refresh_size();
    w->register_callbacks();
    log::info("window: canvas {}×{} pixels at pixel ratio {}", w->m_width, w->m_height,
              emscripten_get_device_pixel_ratio());
    return w;
}

CanvasWindow::~CanvasWindow() {
    const char* target = m_selector.c_str();
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, nullptr);
    emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, nullptr);
    emscripten_set_mousedown_callback(target, nullptr, EM_TRUE, nullptr);
    emscripten_set_mousemove_callback(target, nullptr, EM_TRUE, nullptr);
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, nullptr);
    emscripten_set_wheel_callback(target, nullptr, EM_TRUE, nullptr);
    emscripten_set_touchstart_callback(target, nullptr, EM_TRUE, nullptr);
    emscripten_set_touchmove_callback(target, nullptr, EM_TRUE, nullptr);
    emscripten_set_touchend_callback(target, nullptr, EM_TRUE, nullptr);
    emscripten_set_touchcancel_callback(target, nullptr, EM_TRUE, nullptr);
    emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, nullptr);
    if (m_context > 0) {
        emscripten_webgl_destroy_context(EMSCRIPTEN_WEBGL_CONTEXT_HANDLE(m_context));
    }
}

void CanvasWindow::register_callbacks() {
    const char* target = m_selector.c_str();
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE,
                                    CanvasEvents::key);
    emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, CanvasEvents::key);
    emscripten_set_mousedown_callback(target, this, EM_TRUE, CanvasEvents::mouse);
    emscripten_set_mousemove_callback(target, this, EM_TRUE, CanvasEvents::mouse);
    // Released anywhere: a drag that leaves the canvas still lets go.
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE,
                                    CanvasEvents::mouse);
    emscripten_set_wheel_callback(target, this, EM_TRUE, CanvasEvents::wheel);
    emscripten_set_touchstart_callback(target, this, EM_TRUE, CanvasEvents::touch);
    emscripten_set_touchmove_callback(target, this, EM_TRUE, CanvasEvents::touch);
    emscripten_set_touchend_callback(target, this, EM_TRUE, CanvasEvents::touch);
    emscripten_set_touchcancel_callback(target, this, EM_TRUE, CanvasEvents::touch);
    emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, CanvasEvents::blur);
}

Vec3 CanvasWindow::to_pixels(double css_x, double css_y) const {
    // The page lays the canvas over the whole viewport from its top left corner.
    const double sx = m_css_width > 0.0 ? double(m_width) / m_css_width : 1.0;
    const double sy = m_css_height > 0.0 ? double(m_height) / m_css_height : 1.0;
    return {float(css_x * sx), float(css_y * sy), 0.0f};
}

ScreenRect CanvasWindow::to_css(const ScreenRect& pixels) const {
    const double sx = m_width > 0 ? m_css_width / double(m_width) : 1.0;
    const double sy = m_height > 0 ? m_css_height / double(m_height) : 1.0;
    return {float(pixels.x * sx), float(pixels.y * sy), float(pixels.w * sx), float(pixels.h * sy)};
}

void CanvasWindow::refresh_size() {
    double css_w = 0.0, css_h = 0.0;
    emscripten_get_element_css_size(m_selector.c_str(), &css_w, &css_h);
    const double ratio = std::clamp(emscripten_get_device_pixel_ratio(), 0.5, 4.0);
    const int w = std::max(1, int(std::lround(css_w * ratio)));
    const int h = std::max(1, int(std::lround(css_h * ratio)));
    m_css_width = css_w;
    m_css_height = css_h;
    if (w != m_width || h != m_height) {
        emscripten_set_canvas_element_size(m_selector.c_str(), w, h);
        m_width = w;
        m_height = h;
    }
}

void CanvasWindow::set_fullscreen(bool on) {
    if (on == fullscreen()) {
        return;
    }
    const EMSCRIPTEN_RESULT r = on ? emscripten_request_fullscreen(m_selector.c_str(), EM_TRUE)
                                   : emscripten_exit_fullscreen();
    if (r != EMSCRIPTEN_RESULT_SUCCESS && r != EMSCRIPTEN_RESULT_DEFERRED) {
        log::warn("window: the browser refused to {} full screen ({})", on ? "enter" : "leave",
                  int(r));
    }
}

bool CanvasWindow::fullscreen() const {
    EmscriptenFullscreenChangeEvent status{};
    return emscripten_get_fullscreen_status(&status) == EMSCRIPTEN_RESULT_SUCCESS &&
           status.isFullscreen;
}

void CanvasWindow::poll_gamepads() {
    Input* input = m_engine.find_service<Input>();
    if (!input || emscripten_sample_gamepad_data() != EMSCRIPTEN_RESULT_SUCCESS) {
        return;
    }
    // The standard layout's buttons, as the desktop maps a controller's.
    static const char* const kButtonKeys[16] = {
        "space", "j",      "q",     "g",  // A, B, X, Y: bite, jump, next weapon, grenade
        nullptr, nullptr,  nullptr, nullptr,
        "tab",   "escape",  // back: a room's scoreboard; start: pause
        nullptr, nullptr,  nullptr, nullptr,
        nullptr, nullptr,
    };
    const int pads = std::max(emscripten_get_num_gamepads(), 0);
    m_pad_buttons.resize(std::size_t(pads));
    float x = 0.0f, y = 0.0f;
    for (int i = 0; i < pads; ++i) {
        EmscriptenGamepadEvent pad{};
        std::array<bool, 16>& held = m_pad_buttons[std::size_t(i)];
        const bool readable =
            emscripten_get_gamepad_status(i, &pad) == EMSCRIPTEN_RESULT_SUCCESS && pad.connected;
        for (int b = 0; b < 16; ++b) {
            const bool down = readable && b < pad.numButtons && pad.digitalButton[b];
            if (down != held[std::size_t(b)] && kButtonKeys[b]) {
                down ? input->press(kButtonKeys[b], InputDevice::gamepad)
                     : input->release(kButtonKeys[b]);
            }
            held[std::size_t(b)] = down;
        }
        if (readable && pad.numAxes >= 2 && x == 0.0f && y == 0.0f) {
            x = shaped_stick_axis(float(pad.axis[0]));
            y = shaped_stick_axis(float(pad.axis[1]));
        }
    }
    if (x == 0.0f && y == 0.0f) {
        // Centred: hand the axes back to the keys.
        if (m_stick_axes_set) {
            input->clear_axis("Horizontal");
            input->clear_axis("Vertical");
            m_stick_axes_set = false;
        }
        return;
    }
    input->set_axis("Horizontal", x);
    input->set_axis("Vertical", -y);  // the stick's y grows downwards
    m_stick_axes_set = true;
}

void CanvasWindow::pump(Engine&) {
    // A resize, a turned phone, a zoom or full screen all show here first.
    refresh_size();
    poll_gamepads();
}

}  // namespace fintide
