#pragma once

#include "values/value.h"

namespace fintide {

// Something drawn above every widget and GUI window, such as the advert card. While one is
// open (Gui::open_modal) it alone takes the pointer: the GUI's controls and the widgets see
// none of it.
class ModalLayer {
public:
    virtual ~ModalLayer() = default;
    // The pointer went up at `p` on a screen of `width` × `height` pixels.
    virtual void modal_pointer_up(Vec3 p, int width, int height) = 0;
};

}  // namespace fintide
