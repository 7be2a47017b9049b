#pragma once

#include <memory>
#include <string>

#include "platform/core/ref.h"
#include "platform/gui/gui_style.h"
#include "platform/network/network_behaviour.h"

namespace fintide {

class PlayerDamage;

// Writes the owning player's name above an avatar on the other players' screens. The
// replication behaviour enables it only over team mates in team matches.
class DrawPlayerName : public NetworkBehaviour {
public:
    static constexpr int kDepth = 2;

    // --- set on the template ---
    std::shared_ptr<Skin> guiSKin;  // none: the default skin
    ObjectRef positionDisplay;      // none: the avatar itself

    // --- state ---
    Style hpStyle;
    Ref<PlayerDamage> pd;
    std::string playerName;

    void on_create() override;
    void on_update() override;
    void on_gui() override;

    // Where the tag goes for a point projected to (x, y from the bottom-left, z in front),
    // in GUI coordinates from the top-left.
    static Rect tag_rect(Vec3 projected, float screen_height);

private:
    std::string owner_name() const;
};

}  // namespace fintide
