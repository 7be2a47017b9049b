#pragma once

#include <filesystem>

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
    virtual int screen_width() const { return 1280; }
    virtual int screen_height() const { return 720; }
    // Writes the last drawn frame as PNG; false (logged) when the file cannot be written.
    virtual bool capture_screenshot(const std::filesystem::path& path);

protected:
    Engine* m_engine = nullptr;  // outlives its services
};

}  // namespace fintide
