#pragma once

#include <string>

#include "platform/core/behaviour.h"
#include "platform/core/ref.h"

namespace fintide {

class Label;

// Shows the way to the hunt: while no prey of the task is on screen, an arrow at the screen's
// edge points toward the nearest one; it hides while one is in view.
class PreyMarker : public Behaviour {
public:
    ObjectRef shark;
    ObjectRef zvirata;     // the parent of the task's prey
    Ref<Label> arrow;      // a widget label anchored at the top left; the arrow is its text
    float margin = 70.0f;  // reference pixels from the screen's edge to the arrow's middle
    float top = 130.0f;    // reference pixels kept free for the HUD's lines at the top

    void on_late_update() override;

    // The nearest prey of the task that can still be eaten, or null.
    Object* nearest() const;
    // The arrow of the eight for a direction on screen (x right, y down).
    static std::string arrow_for(float x, float y);
};

}  // namespace fintide
