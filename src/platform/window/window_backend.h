#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/input/touch_feed.h"
#include "platform/window/draw_surface.h"

struct SDL_Window;
typedef void* SDL_GLContext;
typedef struct _SDL_GameController SDL_GameController;
union SDL_Event;

namespace fintide {

class Engine;
class Input;

struct WindowOptions {
    std::string title = "Fintide";
    int width = 1280;  // window size in screen units at start
    int height = 720;
    bool fullscreen = false;
    bool vsync = true;
};

// The SDL2 window with its OpenGL 3.3 core context, and the events of keyboard, mouse, touch
// and gamepad fed to the engine's Input service.
//
// The frame, in this order (the app's loop):
//     while (window.pump(engine)) {   // events → Input; false once the user closed the window
//         engine.step(dt);            // the render and GUI phases draw into the context
//         window.present();           // shows what was drawn
//     }
// Create it before the GlRenderer, which draws into its context, and destroy it after.
class WindowBackend final : public DrawSurface {
public:
    // nullptr (logged) when there is no display or no OpenGL 3.3 core context.
    static std::unique_ptr<WindowBackend> open(const WindowOptions& options);
    ~WindowBackend();
    WindowBackend(const WindowBackend&) = delete;
    WindowBackend& operator=(const WindowBackend&) = delete;

    bool pump(Engine& engine);
    void present();

    // The drawable size in pixels (what the renderer draws and the pointer reports).
    int width() const override { return m_width; }
    int height() const override { return m_height; }
    // Full screen at the display mode closest to width x height, or at the desktop's when
    // they are 0 or no such mode can be set.
    void set_fullscreen(bool on, int width = 0, int height = 0);
    // The display's modes as "WIDTHxHEIGHT", smallest first, each size once.
    std::vector<std::string> display_resolutions() const;
    bool fullscreen() const { return m_fullscreen; }
    // 1 waits for the display's refresh; 0 draws as fast as it can (benchmarks).
    void set_vsync(bool on);

private:
    WindowBackend() = default;
    // One event, by its kind.
    void handle(Engine& engine, Input& input, const SDL_Event& event);
    void handle_window(Input& input, const SDL_Event& event);
    void handle_key(Engine& engine, Input& input, const SDL_Event& event);
    void handle_wheel(Engine& engine, Input& input, const SDL_Event& event);
    void handle_mouse(Input& input, const SDL_Event& event);
    void handle_touch(Engine& engine, Input& input, const SDL_Event& event);
    void handle_controller_device(Input& input, const SDL_Event& event);
    void handle_stick(Input& input, const SDL_Event& event);
    void refresh_size();
    void open_controller(int device_index);
    float pixel_scale_x() const;
    float pixel_scale_y() const;

    SDL_Window* m_window = nullptr;
    SDL_GLContext m_context = nullptr;
    std::unordered_map<std::int32_t, SDL_GameController*> m_controllers;  // by instance id
    int m_width = 0, m_height = 0;
    bool m_fullscreen = false;
    bool m_stick_axes_set = false;  // the gamepad stick is overriding the key axes
    TouchFeed m_touch;
};

class GlRenderer;
// The window version's back ends: the GlRenderer drawing into `window` and SdlAudio as the
// Audio service. Call once, after the window is open and before the first engine.step(); the
// window must outlive the engine.
GlRenderer& install_window_back_ends(Engine& engine, WindowBackend& window);

// The key name input.h uses for an SDL key code; empty for keys the game does not name.
std::string key_name(std::int32_t sdl_keycode);

}  // namespace fintide
