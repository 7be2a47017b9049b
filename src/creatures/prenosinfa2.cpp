#include "creatures/prenosinfa2.h"

#include "platform/core/engine.h"
#include "platform/core/log.h"

namespace fintide {

void prenosinfa2::operations(OperationTable& table) {
    table.add("prenos", &prenosinfa2::prenos);
    table.add("doSkore", &prenosinfa2::doSkore);
}

void prenosinfa2::prenos(int skore) {
    NetworkView* view = network_view();
    if (!view) {
        log::error("prenosinfa2 on \"{}\": no network view", object().name());
        return;
    }
    const PlayerRef me = engine().service<Network>().local_player();
    view->rpc("doSkore", RpcTarget::all, {Value(skore), Value(me)});
}

void prenosinfa2::doSkore(Value args) {
    const ValueArray& a = args.as_array();
    if (a.size() != 2) {
        throw EngineError("doSkore takes (skore, player)");
    }
    const int skore = a[0].as_int();
    const PlayerRef claimed = a[1].as_player();
    Network& net = engine().service<Network>();
    NetworkView* view = network_view();
    // The claimed player is only a claim; the service stamps the real sender.
    if (!view || !view->is_mine() || claimed != net.local_player() || net.rpc_sender() != claimed) {
        return;
    }
    const ValueTable& own = net.local_player_properties();
    const int kills = table_get(own, "Kills").as_int();
    net.set_local_player_properties({{"Kills", Value(kills + skore)}});
}

}  // namespace fintide
