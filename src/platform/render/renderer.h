#pragma once

#include <filesystem>

#include "platform/render/effects.h"

namespace fintide {

class Engine;

// The drawing back end. The null one (headless) draws nothing; its screen capture writes a
// small PNG of the clear colour so callers see a real file.
class Renderer {
public:
    Renderer() = default;
    // With the engine, a capture takes the main camera's background as the clear colour.
    explicit Renderer(Engine& engine) : m_engine(&engine) {}
    virtual ~Renderer() = default;
    // Headless: the size the GUI and the widgets lay out for (tests open screens at several).
    virtual int screen_width() const { return m_width; }
    virtual int screen_height() const { return m_height; }
    void set_screen_size(int width, int height) {
        m_width = width > 0 ? width : 1;
        m_height = height > 0 ? height : 1;
    }
    // Writes the last drawn frame as PNG; false (logged) when the file cannot be written.
    virtual bool capture_screenshot(const std::filesystem::path& path);

    // Sights of a moment that nothing in the game reads (flashes, tracers, sparks). Only a
    // window draws them; callers skip working out what they would show when it does not.
    virtual bool draws_effects() const { return false; }
    virtual void spray(const Spray& /*spray*/) {}
    virtual void streak(const Streak& /*streak*/) {}

protected:
    Engine* m_engine = nullptr;  // outlives its services

private:
    int m_width = 1280, m_height = 720;
};

}  // namespace fintide
