#pragma once

#include <memory>

#include "platform/core/engine.h"
#include "platform/network/network.h"

namespace fintide::test {

// The networking service as a room sees it, with no transport: this device is
// `local_player()`, and spawns and destroys stay local.
class TestRoom : public Network {
public:
    explicit TestRoom(Engine& engine) : Network(engine) {}
    bool in_room() const override { return joined; }
    PlayerRef local_player() const override { return me; }
    void destroy(Object& object) override {
        ++destroys;
        Network::destroy(object);
    }

    bool joined = true;
    PlayerRef me{1};
    int destroys = 0;
};

// An engine with only a room (no other service): enough for networked behaviours.
struct RoomEngine {
    Engine engine;
    TestRoom& room =
        static_cast<TestRoom&>(engine.add_service<Network>(std::make_unique<TestRoom>(engine)));

    void run_for(double seconds) {
        for (int i = 0; i < static_cast<int>(seconds / 0.02 + 0.5); ++i) {
            engine.step(0.02f);
        }
    }
};

}  // namespace fintide::test
