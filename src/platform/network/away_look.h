#pragma once

#include <vector>

#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "values/value.h"

namespace fintide {

class Animation;
class MeshRenderer;
class Object;

// How the objects of a player whose connection dropped look on the other machines while the
// room holds his slot: faded and still, so that nobody takes them for a live player. Put on
// the object's root; the objects go with the slot, or look as before when he is back.
class AwayLook : public Component {
public:
    static constexpr float kFade = 0.35f;  // alpha of an away player's meshes

    // Both may be called again; each does its work once per change.
    static void apply(Object& root);
    static void restore(Object& root);
    bool away() const { return m_away; }

private:
    struct SavedColor {
        Ref<MeshRenderer> renderer;
        glm::vec4 color{1.0f};
    };
    struct SavedSpeed {
        Ref<Animation> animation;
        float speed = 1.0f;
    };
    void save_and_fade(Object& object);

    bool m_away = false;
    std::vector<SavedColor> m_colors;
    std::vector<SavedSpeed> m_speeds;
};

}  // namespace fintide
