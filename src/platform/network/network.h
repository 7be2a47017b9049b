#pragma once

#include <optional>
#include <string>

#include "platform/core/component.h"
#include "platform/core/value.h"

namespace fintide {

class Engine;
class Object;

// The per-object handle of the networking service. Offline, every view is the local
// player's own.
class NetworkView : public Component {
public:
    int view_id = 0;        // 0 until the service assigns one
    PlayerRef owner;        // actor 0: offline or scene-owned
    bool is_mine() const;   // owned by the local player (always true offline)
};

// The game's access to the networking service. This base is the offline service: spawns
// and destroys are local, there is no room. The online client derives from it.
class Network {
public:
    explicit Network(Engine& engine) : m_engine(engine) {}
    virtual ~Network() = default;

    virtual bool in_room() const { return false; }
    virtual PlayerRef local_player() const { return {}; }
    // Spawns template `name` for the whole room, owned by the local player.
    virtual Object* spawn(const std::string& name, Vec3 position, Quat rotation, int group);
    // Destroys the object for the whole room; only its owner may.
    virtual void destroy(Object& object);

protected:
    Engine& m_engine;
};

}  // namespace fintide
