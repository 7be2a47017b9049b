#include "content/team_colours.h"

#include "avatars/PlayerNetworkController.h"
#include "match/room_properties.h"
#include "platform/core/engine.h"
#include "platform/network/network.h"
#include "platform/render/mesh_renderer.h"

namespace fintide {

void TeamColours::on_update() {
    MeshRenderer* paint = marks.get();
    const PlayerNetworkController* sync = controller.get();
    if (!paint || !sync) {
        return;
    }
    // The owner's copy is not sent its own team: it is the local player's property.
    std::string team = sync->playerTeam.value_or(std::string());
    const auto* view = object().get<NetworkView>();
    Network* net = engine().find_service<Network>();
    if (view && view->is_mine() && net) {
        const ValueTable& own = net->local_player_properties();
        const auto it = own.find(room_key::kTeamName);
        team = it != own.end() && it->second.type() == ValueType::string ? it->second.as_string()
                                                                         : std::string();
    }
    if (team == kTeamA) {
        paint->material.color = {0.1f, 0.85f, 0.95f, 1.0f};
    } else if (team == kTeamB) {
        paint->material.color = {1.0f, 0.85f, 0.1f, 1.0f};
    } else {
        paint->material.color = {0.55f, 0.57f, 0.55f, 1.0f};
    }
}

}  // namespace fintide
