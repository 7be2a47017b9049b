#include "platform/window/window_backend.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/gui/gui.h"
#include "platform/input/input.h"
#include "platform/input/touch_feed.h"
#include "platform/window/gl_renderer.h"
#include "platform/window/sdl_audio.h"

namespace fintide {

namespace {

float stick_value(Sint16 raw) {
    return shaped_stick_axis(float(raw) / 32767.0f);
}

// The game key a gamepad button plays, or null for a button the game does not use.
const char* gamepad_key(Uint8 button) {
    switch (button) {
        case SDL_CONTROLLER_BUTTON_A:
            return "space";
        case SDL_CONTROLLER_BUTTON_START:
            return "escape";
        case SDL_CONTROLLER_BUTTON_BACK:
            return "tab";  // a room's scoreboard and pause window
        case SDL_CONTROLLER_BUTTON_B:
            return "j";  // the shark's jump
        case SDL_CONTROLLER_BUTTON_X:
            return "q";  // next weapon
        case SDL_CONTROLLER_BUTTON_Y:
            return "g";  // grenade (a screenshot on the sea maps)
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
            return "r";  // load the gun again
        default:
            return nullptr;
    }
}

}  // namespace

// Gives the name under which Input knows a key. An empty result means the key has no name here,
// and handle() then passes nothing on.
std::string key_name(std::int32_t code) {
    // SDL's codes for letters run in sequence, as do those for digits and for F1 to F12, so an
    // offset is enough: SDLK_c is 2 past SDLK_a and gives "c".
    if (code >= SDLK_a && code <= SDLK_z) {
        return std::string(1, char('a' + (code - SDLK_a)));
    }
    if (code >= SDLK_0 && code <= SDLK_9) {
        return std::string(1, char('0' + (code - SDLK_0)));
    }
    if (code >= SDLK_F1 && code <= SDLK_F12) {
        return "f" + std::to_string(code - SDLK_F1 + 1);
    }
    switch (code) {
        case SDLK_SPACE:
            return "space";
        case SDLK_ESCAPE:
            return "escape";
        case SDLK_TAB:
            return "tab";
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return "return";
        case SDLK_UP:
            return "up";
        case SDLK_DOWN:
            return "down";
        case SDLK_LEFT:
            return "left";
        case SDLK_RIGHT:
            return "right";
        case SDLK_AC_BACK:
            return "escape";  // a phone's back key
        default:
            return {};
    }
}

// Returns null when a required step fails. Until the backend object exists, a path that has
// started SDL must quit it by hand; after that the unique_ptr's destructor releases whatever was
// made so far.
std::unique_ptr<WindowBackend> WindowBackend::open(const WindowOptions& options) {
    // Touch is handled as touch: a finger on the stick and another on a button at once.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS) != 0) {
        log::error("window: cannot start SDL video: {}; is a display available (DISPLAY)?",
                   SDL_GetError());
        return nullptr;
    }
    // Without X11 or Wayland SDL settles for a driver that shows nothing: a window there
    // would sit unseen in the menu for ever.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver &&
        (SDL_strcasecmp(driver, "offscreen") == 0 || SDL_strcasecmp(driver, "dummy") == 0)) {
        log::info("window: SDL's video driver is \"{}\", which shows nothing: no display", driver);
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS);
        return nullptr;
    }
    // These apply to windows and contexts made afterwards, so they must come before
    // SDL_CreateWindow.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);

    std::unique_ptr<WindowBackend> backend(new WindowBackend());
    // High-DPI allows the drawable to have more pixels than the window has units, which is why
    // mouse positions go through pixel_scale_x() and pixel_scale_y().
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.fullscreen) {
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    }
    backend->m_window =
        SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                         std::max(options.width, 64), std::max(options.height, 64), flags);
    if (!backend->m_window) {
        log::error("window: cannot open a window: {}", SDL_GetError());
        return nullptr;  // the destructor quits SDL
    }
    backend->m_context = SDL_GL_CreateContext(backend->m_window);
    if (!backend->m_context) {
        log::error("window: no OpenGL 3.3 core context: {}; try LIBGL_ALWAYS_SOFTWARE=1",
                   SDL_GetError());
        return nullptr;
    }
    backend->m_fullscreen = options.fullscreen;
    // The swap interval belongs to the current context, so this can only follow
    // SDL_GL_CreateContext, which makes the new context current.
    backend->set_vsync(options.vsync);
    backend->refresh_size();
    // Picks up pads that are plugged in already; open_controller() passes over plain joysticks.
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
        backend->open_controller(i);
    }
    log::info("window: {}×{} pixels, vsync {}", backend->m_width, backend->m_height,
              options.vsync ? "on" : "off");
    return backend;
}

// Releases in reverse order of dependence: pads and context go before the window, and the
// subsystems last. The null checks let it clean up after an open() that stopped halfway.
WindowBackend::~WindowBackend() {
    for (auto& [id, controller] : m_controllers) {
        SDL_GameControllerClose(controller);
    }
    if (m_context) {
        SDL_GL_DeleteContext(m_context);
    }
    if (m_window) {
        SDL_DestroyWindow(m_window);
    }
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS);
}

void WindowBackend::set_vsync(bool on) {
    // Adaptive vsync first where the driver has it; plain vsync otherwise.
    if (on && SDL_GL_SetSwapInterval(-1) == 0) {
        return;
    }
    // Also reached when adaptive vsync was refused, so a driver without it still gets an interval
    // of 1.
    if (SDL_GL_SetSwapInterval(on ? 1 : 0) != 0) {
        log::warn("window: cannot set vsync {}: {}", on ? "on" : "off", SDL_GetError());
    }
}

// With a positive width and height it tries a real display mode of about that size; otherwise, or
// if no mode can be set, it covers the desktop at the desktop's own resolution.
void WindowBackend::set_fullscreen(bool on, int width, int height) {
    Uint32 flags = on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0;
    if (on && width > 0 && height > 0) {
        SDL_DisplayMode want{};
        want.w = width;
        want.h = height;
        SDL_DisplayMode mode{};
        const int display = SDL_GetWindowDisplayIndex(m_window);
        // A negative display index reports an error, so the first display is used instead. The
        // mode has to be set on the window before full screen is entered, and only success selects
        // the exclusive flag.
        if (SDL_GetClosestDisplayMode(std::max(display, 0), &want, &mode) &&
            SDL_SetWindowDisplayMode(m_window, &mode) == 0) {
            flags = SDL_WINDOW_FULLSCREEN;
        } else {
            log::warn("window: no {}x{} display mode; full screen at the desktop's", width, height);
        }
    }
    if (SDL_SetWindowFullscreen(m_window, flags) != 0) {
        log::warn("window: cannot {} full screen: {}", on ? "enter" : "leave", SDL_GetError());
        return;
    }
    // Changed only after SDL agreed, so that after a failure the next F11 still toggles from the
    // state the window is really in.
    m_fullscreen = on;
    refresh_size();
}

std::vector<std::string> WindowBackend::display_resolutions() const {
    std::vector<std::pair<int, int>> sizes;
    const int display = std::max(SDL_GetWindowDisplayIndex(m_window), 0);
    for (int i = 0, n = SDL_GetNumDisplayModes(display); i < n; ++i) {
        SDL_DisplayMode mode{};
        if (SDL_GetDisplayMode(display, i, &mode) == 0) {
            sizes.emplace_back(mode.w, mode.h);
        }
    }
    // Modes differing only in refresh rate repeat a size: 1920x1080 at 60 and at 144 Hz should be
    // listed once. Sorting comes first because unique drops only neighbouring repeats; it also
    // orders the list by width, then height.
    std::sort(sizes.begin(), sizes.end());
    sizes.erase(std::unique(sizes.begin(), sizes.end()), sizes.end());
    std::vector<std::string> out;
    for (auto [w, h] : sizes) {
        out.push_back(std::to_string(w) + "x" + std::to_string(h));
    }
    return out;
}

// Reads the size in pixels, not in window units, to match what GL draws to and what touch
// positions are scaled by.
void WindowBackend::refresh_size() {
    SDL_GL_GetDrawableSize(m_window, &m_width, &m_height);
}

float WindowBackend::pixel_scale_x() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(m_window, &w, &h);
    // A window 800 units wide with a drawable of 1600 gives 2, so mouse x 100 becomes pixel 200.
    // Zero width falls back to 1 instead of dividing by zero.
    return w > 0 ? float(m_width) / float(w) : 1.0f;
}

float WindowBackend::pixel_scale_y() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(m_window, &w, &h);
    return h > 0 ? float(m_height) / float(h) : 1.0f;
}

void WindowBackend::open_controller(int device_index) {
    if (!SDL_IsGameController(device_index)) {
        return;
    }
    SDL_GameController* controller = SDL_GameControllerOpen(device_index);
    if (!controller) {
        log::warn("window: cannot open gamepad {}: {}", device_index, SDL_GetError());
        return;
    }
    // A device index shifts as pads come and go, while the instance id stays with the pad until it
    // is unplugged. Later events carry that id, so it is the map's key.
    const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
    // SDL counts opens of the same pad, so the close here gives back only the extra one and the
    // stored pointer stays valid.
    if (m_controllers.contains(id)) {
        SDL_GameControllerClose(controller);  // already open: added events repeat at start-up
        return;
    }
    m_controllers[id] = controller;
    log::info("window: gamepad \"{}\" connected", SDL_GameControllerName(controller));
}

// Returns false once closing was asked for, but still works through the rest of the queue. Without
// an Input service only window events matter, to keep the size current.
bool WindowBackend::pump(Engine& engine) {
    Input* input = engine.find_service<Input>();
    bool open = true;
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        if (event.type == SDL_QUIT ||
            (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE)) {
            open = false;
            continue;
        }
        if (input) {
            handle(engine, *input, event);
        } else if (event.type == SDL_WINDOWEVENT) {
            refresh_size();
        }
    }
    return open;
}

void WindowBackend::handle(Engine& engine, Input& input, const SDL_Event& event) {
    switch (event.type) {
        case SDL_WINDOWEVENT:
            handle_window(input, event);
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            handle_key(engine, input, event);
            break;
        case SDL_TEXTINPUT:
            if (Gui* gui = engine.find_service<Gui>()) {
                gui->feed_text(event.text.text);
            }
            break;
        case SDL_MOUSEWHEEL:
            handle_wheel(engine, input, event);
            break;
        case SDL_MOUSEMOTION:
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            handle_mouse(input, event);
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP:
            handle_touch(engine, input, event);
            break;
        case SDL_CONTROLLERDEVICEADDED:
        case SDL_CONTROLLERDEVICEREMOVED:
            handle_controller_device(input, event);
            break;
        case SDL_CONTROLLERAXISMOTION:
            handle_stick(input, event);
            break;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            if (const char* key = gamepad_key(event.cbutton.button)) {
                event.type == SDL_CONTROLLERBUTTONDOWN ? input.press(key, InputDevice::gamepad)
                                                       : input.release(key);
            }
            break;
        default:
            break;
    }
}

void WindowBackend::handle_window(Input& input, const SDL_Event& event) {
    if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
        refresh_size();
    } else if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
        // Keys released while another window had focus would otherwise stay held.
        for (const char* key : {"w", "a", "s", "d", "up", "down", "left", "right", "space"}) {
            input.release(key);
        }
        input.set_pointer_button(false);
    }
}

void WindowBackend::handle_key(Engine& engine, Input& input, const SDL_Event& event) {
    const bool down = event.type == SDL_KEYDOWN;
    const SDL_Keycode code = event.key.keysym.sym;
    const bool alt_enter = code == SDLK_RETURN && (event.key.keysym.mod & KMOD_ALT);
    if (code == SDLK_F11 || alt_enter) {
        if (down && !event.key.repeat) {
            set_fullscreen(!m_fullscreen);
        }
        return;  // the toggle is the window's own, not a game key
    }
    if (down && code == SDLK_BACKSPACE) {
        if (Gui* gui = engine.find_service<Gui>(); gui && gui->text_focus()) {
            gui->feed_backspace();  // repeats too, as a held backspace should
        }
    }
    if (down && event.key.repeat) {
        return;
    }
    const std::string name = key_name(code);
    if (!name.empty()) {
        down ? input.press(name) : input.release(name);
    }
}

void WindowBackend::handle_wheel(Engine& engine, Input& input, const SDL_Event& event) {
    const float notches =
        event.wheel.preciseY != 0.0f ? event.wheel.preciseY : float(event.wheel.y);
    const float away = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -notches : notches;
    if (Gui* gui = engine.find_service<Gui>()) {
        gui->feed_wheel(away);
    }
    input.add_wheel(away);
}

void WindowBackend::handle_mouse(Input& input, const SDL_Event& event) {
    if (event.type == SDL_MOUSEMOTION) {
        if (event.motion.which != SDL_TOUCH_MOUSEID) {
            input.set_pointer({float(event.motion.x) * pixel_scale_x(),
                               float(event.motion.y) * pixel_scale_y(), 0.0f});
            input.add_mouse_motion(float(event.motion.xrel) * pixel_scale_x(),
                                   float(event.motion.yrel) * pixel_scale_y());
        }
        return;
    }
    if (event.button.which != SDL_TOUCH_MOUSEID && event.button.button == SDL_BUTTON_LEFT) {
        input.set_pointer({float(event.button.x) * pixel_scale_x(),
                           float(event.button.y) * pixel_scale_y(), 0.0f});
        input.set_pointer_button(event.type == SDL_MOUSEBUTTONDOWN);
    }
}

void WindowBackend::handle_controller_device(Input& input, const SDL_Event& event) {
    if (event.type == SDL_CONTROLLERDEVICEADDED) {
        open_controller(event.cdevice.which);
        return;
    }
    if (auto it = m_controllers.find(event.cdevice.which); it != m_controllers.end()) {
        SDL_GameControllerClose(it->second);
        m_controllers.erase(it);
        input.clear_axis("Horizontal");
        input.clear_axis("Vertical");
        m_stick_axes_set = false;
    }
}

void WindowBackend::handle_stick(Input& input, const SDL_Event& event) {
    if (event.caxis.axis != SDL_CONTROLLER_AXIS_LEFTX &&
        event.caxis.axis != SDL_CONTROLLER_AXIS_LEFTY) {
        return;
    }
    auto it = m_controllers.find(event.caxis.which);
    if (it == m_controllers.end()) {
        return;
    }
    const float x = stick_value(SDL_GameControllerGetAxis(it->second, SDL_CONTROLLER_AXIS_LEFTX));
    const float y = stick_value(SDL_GameControllerGetAxis(it->second, SDL_CONTROLLER_AXIS_LEFTY));
    if (x == 0.0f && y == 0.0f) {
        // Centred: hand the axes back to the keys.
        if (m_stick_axes_set) {
            input.clear_axis("Horizontal");
            input.clear_axis("Vertical");
            m_stick_axes_set = false;
        }
    } else {
        input.set_axis("Horizontal", x);
        input.set_axis("Vertical", -y);  // the stick's y grows downwards
        m_stick_axes_set = true;
    }
}

void WindowBackend::handle_touch(Engine& engine, Input& input, const SDL_Event& event) {
    const TouchFeed::Finger finger = event.tfinger.fingerId;
    const Vec3 at{event.tfinger.x * float(m_width), event.tfinger.y * float(m_height), 0.0f};
    if (event.type == SDL_FINGERDOWN) {
        m_touch.down(engine, input, finger, at);
    } else if (event.type == SDL_FINGERUP) {
        m_touch.up(engine, input, finger, at);
    } else {
        m_touch.move(engine, input, finger, at);
    }
}

GlRenderer& install_window_back_ends(Engine& engine, WindowBackend& window) {
    GlRenderer& gl = install_gl_renderer(engine, window);
    engine.add_service<Audio>(std::make_unique<SdlAudio>(engine));
    return gl;
}

void WindowBackend::present() {
    SDL_GL_SwapWindow(m_window);
}

}  // namespace fintide
