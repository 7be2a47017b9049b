#include "app/sight_trace.h"

#include <nlohmann/json.hpp>

#include "match/RoomMultiplayerMenu.h"
#include "platform/core/engine.h"
#include "platform/physics/collider.h"

namespace fintide {

namespace {
// Often enough to steer by at swimming speed, rarely enough to keep the trace readable.
constexpr double kEverySeconds = 0.2;

nlohmann::json xyz(Vec3 v) {
    return {v.x, v.y, v.z};
}
}  // namespace

void SightTrace::step(Engine& engine) {
    if (!engine.trace().enabled() || engine.game_time() < m_next) {
        return;
    }
    Object* session = engine.find_with_tag("MP");
    const RoomMultiplayerMenu* room = session ? session->get<RoomMultiplayerMenu>() : nullptr;
    const Object* shark = room ? room->Player.get() : nullptr;
    if (!shark) {
        return;
    }
    m_next = engine.game_time() + kEverySeconds;
    nlohmann::json food = nlohmann::json::array();
    for (Object* prey : engine.find_all_with_tag("jidlo")) {
        const Collider* body = prey->get<Collider>();
        if (body && body->is_active_and_enabled()) {  // an eaten one is gone from sight
            food.push_back(xyz(prey->position()));
        }
    }
    engine.trace().emit("sight", {{"position", xyz(shark->position())},
                                  {"forward", xyz(shark->forward())},
                                  {"food", std::move(food)}});
}

}  // namespace fintide
