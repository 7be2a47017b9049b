/*
 * Builds one player's game on an in-memory network and answers questions about its state by
 * reading the live engine and network at each call. The constructor installs the services and the
 * network, then registers the content. The lookups return null, -1 or a marker text when the thing
 * asked for is absent, so a test can poll them before a room exists.
 */
#include "support/online_room.h"

#include <algorithm>

#include "content/content.h"
#include "platform/ads/ads.h"
#include "platform/audio/audio.h"
#include "platform/core/application.h"
#include "platform/input/input.h"
#include "platform/physics/physics_world.h"
#include "platform/prefs/memory_prefs.h"
#include "platform/render/blood_overlay.h"
#include "platform/render/quality.h"
#include "platform/render/renderer.h"

namespace fintide::test {

MemoryGame::MemoryGame(net::MemoryNetwork& net, std::uint64_t seed) : engine(seed) {
    engine.add_service(std::make_unique<Input>());
    engine.add_service(std::make_unique<BloodOverlay>());
    engine.add_service(std::make_unique<PhysicsWorld>());
    prefs = &engine.add_service<Prefs>(std::make_unique<MemoryPrefs>());
    engine.add_service(std::make_unique<Application>(engine));
    engine.add_service(std::make_unique<QualitySettings>(engine));
    engine.add_service(std::make_unique<Ads>(engine));
    engine.add_service(std::make_unique<Audio>());
    engine.add_service(std::make_unique<Renderer>(engine));
    network = &OnlineNetwork::install(
        engine,
        [this, &net](const std::string&, std::uint16_t) {
            // The port is read when the network asks for a link, not at construction, so a test
            // can set `port` to redirect the next connection.
            auto link = net.make_client(port);
            // Only a raw pointer is kept, since the link itself is handed to the network; each new
            // connection overwrites it.
            link_ptr = link.get();
            return link;
        },
        [&net] { return net.now(); });
    network->set_server_address("127.0.0.1:1");  // the factory ignores it
    register_content(engine);
}

RoomMultiplayerMenu* MemoryGame::room() const {
    Object* o = engine.find_with_tag("MP");
    return o ? o->get<RoomMultiplayerMenu>() : nullptr;
}

WhoKilledWho* MemoryGame::feed() const {
    Object* o = engine.find_with_tag("MP");
    return o ? o->get<WhoKilledWho>() : nullptr;
}

std::vector<std::string> MemoryGame::feed_lines() const {
    std::vector<std::string> out;
    if (WhoKilledWho* f = feed()) {
        for (const WhoKillWho& n : f->whoKillWho) {
            out.push_back(n.killer + "|" + n.middleText + "|" + n.killed);
        }
    }
    return out;
}

bool MemoryGame::in_feed(const std::string& line) const {
    const auto lines = feed_lines();
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

int MemoryGame::own_int(const std::string& key) const {
    const ValueTable& t = network->local_player_properties();
    auto it = t.find(key);
    // A property of another type gives -1 just like a missing one, and so does a stored -1.
    return it != t.end() && it->second.type() == ValueType::int32 ? it->second.as_int() : -1;
}

std::string MemoryGame::seen(const std::string& name, const std::string& key) const {
    for (const NetworkPlayer& p : network->players()) {
        if (p.name == name) {
            auto it = p.properties.find(key);
            return it == p.properties.end() ? "" : it->second.to_string();
        }
    }
    // Differs from the empty text above, so a test can tell an unknown player from a missing
    // property.
    return "?";
}

std::string MemoryGame::room_prop(const std::string& key) const {
    const ValueTable& t = network->room_properties();
    auto it = t.find(key);
    return it == t.end() ? "" : it->second.to_string();
}

int MemoryGame::count_of(const char* template_name) const {
    int n = 0;
    for (Object* o : engine.objects()) {
        // The whole && condition picks 1 or 0; objects already destroyed but still listed are left
        // out.
        n += o->template_name() == template_name && !o->is_destroyed() ? 1 : 0;
    }
    return n;
}

Object* MemoryGame::owned_by(const char* template_name, PlayerRef owner) const {
    for (Object* o : engine.objects()) {
        const NetworkView* v = o->get<NetworkView>();
        // Objects without a network view have no owner to compare, so the null check comes before
        // the read.
        if (o->template_name() == template_name && v && v->owner == owner && !o->is_destroyed()) {
            return o;
        }
    }
    return nullptr;
}

}  // namespace fintide::test
