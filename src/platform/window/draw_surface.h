#pragma once

namespace fintide {

// What the GL renderer draws into: the SDL window, or the browser's canvas. Its size in pixels
// is read every frame, so a resize takes effect on the next one.
class DrawSurface {
public:
    virtual ~DrawSurface() = default;
    virtual int width() const = 0;
    virtual int height() const = 0;
};

}  // namespace fintide
