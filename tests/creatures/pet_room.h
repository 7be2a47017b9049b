#pragma once

#include <string>

#include "content/playground_map.h"
#include "creatures/prenosinfa.h"
#include "match/online_room.h"

namespace fintide::test {

// Players who meet in a playground room through the lobby.
struct PetRoomOnline : OnlineRoom {
    explicit PetRoomOnline(int players) : OnlineRoom(players) {
        games[0]->lobby()->poleNAzvuLevelu[0] = kPlaygroundScene;
        meet(600, "PLAYGROUND");
    }
    void join(OnlineGame& g) {
        g.room()->JoinTeam("TEAM A", "playground");
        frames(10);
    }
    static prenosinfa* pet_of(OnlineGame& g, const std::string& owner) {
        for (Object* o : g.engine.objects()) {
            if (o->template_name() == kPetTemplate && o->name() == owner && !o->is_destroyed()) {
                return o->get<prenosinfa>();
            }
        }
        // Copies are named by their template; find by owner's actor instead.
        for (const NetworkPlayer& p : g.network->players()) {
            if (p.name != owner) {
                continue;
            }
            if (Object* o = g.owned_by(kPetTemplate, p.ref)) {
                return o->get<prenosinfa>();
            }
        }
        return nullptr;
    }
};

}  // namespace fintide::test
