#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/gui/screen_layout.h"
#include "platform/input/touch_feed.h"
#include "platform/window/draw_surface.h"

namespace fintide {

class Engine;

// The browser's canvas with its WebGL2 context, and the page's keyboard, mouse, touch and
// gamepad events fed to the engine's Input service. The canvas is drawn at the device's
// pixel ratio, so text stays sharp on a phone.
//
// The browser runs the frame (emscripten_set_main_loop); each one:
//     window.pump(engine);   // size and gamepads; the events arrived in between
//     engine.step(dt);       // draws into the context; the browser shows it after the frame
// Create it before the GlRenderer, which draws into its context, and destroy it after.
class CanvasWindow final : public DrawSurface {
public:
    // Null (logged) when the page has no canvas or the browser no WebGL2.
    static std::unique_ptr<CanvasWindow> open(Engine& engine, const std::string& selector);
    ~CanvasWindow() override;
    CanvasWindow(const CanvasWindow&) = delete;
    CanvasWindow& operator=(const CanvasWindow&) = delete;

    void pump(Engine& engine);

    int width() const override { return m_width; }
    int height() const override { return m_height; }
    // The browser lets a page enter full screen only from a player's key or tap: a request
    // made elsewhere is carried out on the next one.
    void set_fullscreen(bool on);
    bool fullscreen() const;
    // Canvas pixels to the page's CSS pixels, where events and taps are.
    ScreenRect to_css(const ScreenRect& pixels) const;

private:
    CanvasWindow(Engine& engine, std::string selector)
        : m_engine(engine), m_selector(std::move(selector)) {}
    void refresh_size();
    void poll_gamepads();
    void register_callbacks();
    Vec3 to_pixels(double css_x, double css_y) const;

    // The html5 callbacks reach the window through these.
    friend struct CanvasEvents;

    Engine& m_engine;
    std::string m_selector;
    std::intptr_t m_context = 0;
    int m_width = 0, m_height = 0;
    double m_css_width = 0.0, m_css_height = 0.0;
    TouchFeed m_touch;
    // Per gamepad slot, the buttons held at the last poll: presses are fed as they change.
    std::vector<std::array<bool, 16>> m_pad_buttons;
    bool m_stick_axes_set = false;
};

}  // namespace fintide
