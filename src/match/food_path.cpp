/*
 * Passes the index of a food object's path from its owner to the other copies. announce() sends it
 * as a buffered remote call, and SetPath() on each receiver looks it up in its own room session,
 * so both sides need the same order in `spliny`.
 */
#include "match/food_path.h"

#include "match/RoomMultiplayerMenu.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/spline/spline_follower.h"

namespace fintide {

void FoodPath::operations(OperationTable& table) {
    table.add_remote("SetPath", &FoodPath::SetPath);
}

void FoodPath::announce(int path) {
    if (NetworkView* view = network_view()) {
        view->rpc("SetPath", RpcTarget::others_buffered, {Value(path)});
    }
}

void FoodPath::SetPath(int path) {
    NetworkView* view = network_view();
    if (!view || view->is_mine() || !view->owned_by(engine().service<Network>().rpc_sender())) {
        return;  // the owner placed it already; nobody else may move it
    }
    Object* session = engine().find_with_tag("MP");
    auto* room = session ? session->get<RoomMultiplayerMenu>() : nullptr;
    // With three paths, 0 to 2 pass and 3 or -1 is refused before the index is used.
    if (!room || path < 0 || path >= int(room->spliny.size())) {
        log::warn("food \"{}\": no path {} in this scene", object().name(), path);
        return;
    }
    if (auto* follower = object().get<SplineFollower>()) {
        follower->set_spline(room->spliny[std::size_t(path)]);
    }
    if (room->zvirata) {
        object().set_parent(room->zvirata.get());
    }
}

}  // namespace fintide
