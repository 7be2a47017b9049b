#include "avatars/avatar_pose.h"

#include "avatars/PlayerNetworkController.h"
#include "avatars/shooter_grenades.h"
#include "platform/render/pose.h"

namespace fintide {

void AvatarPose::on_late_update() {
    Posture* p = pose.get();
    if (!p) {
        return;
    }
    if (const PlayerNetworkController* c = controller.get()) {
        p->aiming = c->strileni && !PlayerNetworkController::is_melee(c->currentWeaponName);
    }
    if (const ShooterGrenades* g = grenades.get()) {
        p->thrown_at = g->thrown_at();
    }
}

}  // namespace fintide
