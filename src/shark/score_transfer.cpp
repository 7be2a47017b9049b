#include "shark/score_transfer.h"

#include "match/room_properties.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/network/network_behaviour.h"

namespace fintide {

void send_score_transfer(NetworkBehaviour& creature, int skore) {
    NetworkView* view = creature.network_view();
    if (!view) {
        log::error("score transfer on \"{}\": no network view", creature.object().name());
        return;
    }
    const PlayerRef me = creature.engine().service<Network>().local_player();
    view->rpc("doSkore", RpcTarget::all, {Value(skore), Value(me)});
}

std::optional<int> own_score_transfer(NetworkBehaviour& creature, const Value& args) {
    const ValueArray& a = args.as_array();
    if (a.size() != 2) {
        throw EngineError("doSkore takes (skore, player)");
    }
    const int skore = a[0].as_int();
    const PlayerRef claimed = a[1].as_player();
    Network& net = creature.engine().service<Network>();
    NetworkView* view = creature.network_view();
    // The claimed player is only a claim; the service stamps the real sender.
    if (!view || !view->is_mine() || claimed != net.local_player() || net.rpc_sender() != claimed) {
        return std::nullopt;
    }
    return skore;
}

int own_score(const Network& net) {
    return table_get(net.local_player_properties(), room_key::kKills).as_int();
}

void set_own_score(Network& net, int score) {
    net.set_local_player_properties({{room_key::kKills, Value(score)}});
}

}  // namespace fintide
