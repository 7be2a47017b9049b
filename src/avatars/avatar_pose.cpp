#include "avatars/avatar_pose.h"

#include "avatars/PlayerNetworkController.h"
#include "avatars/shooter_grenades.h"
#include "platform/core/engine.h"
#include "platform/render/pose.h"

namespace fintide {

void AvatarPose::on_late_update() {
    Posture* p = pose.get();
    if (!p) {
        return;
    }
    if (const PlayerNetworkController* c = controller.get()) {
        const bool blade = PlayerNetworkController::is_melee(c->currentWeaponName);
        p->aiming = c->strileni && !blade;
        p->striking = c->strileni && blade;
        p->one_handed = blade;
        // A blow lands as the attack is pressed, when the game deals its damage, and held it
        // lands again as each blow's time ends, on every copy: they all hear `strileni`.
        const double now = engine().game_time();
        if (c->strileni && blade && (p->struck_at < 0.0 || now - p->struck_at >= kStrikeSeconds)) {
            p->struck_at = now;
        }
    }
    if (const ShooterGrenades* g = grenades.get()) {
        p->thrown_at = g->thrown_at();
    }
}

}  // namespace fintide
