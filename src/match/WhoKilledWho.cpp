/*
 * Keeps a short-lived feed of room events such as kills, falls, joins and departures, which the
 * clients of a room build from the same remote call. The local entry points, reached by operation
 * name or from the callbacks, hand their event to announce, which sends it through the network
 * view. networkAddMessage turns it into an entry, with colours taken from the room session on the
 * same object. on_update then ages the entries and drops the expired ones.
 */
#include "match/WhoKilledWho.h"

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "values/engine_error.h"

namespace fintide {

void WhoKilledWho::operations(OperationTable& table) {
    table.add("AddKillNotification", &WhoKilledWho::AddKillNotification);
    table.add("PlayerFellDown", &WhoKilledWho::PlayerFellDown);
    table.add("PlayerJoinedTeam", &WhoKilledWho::PlayerJoinedTeam);
    table.add("PlayerLeftRoom", &WhoKilledWho::PlayerLeftRoom);
    table.add_remote("networkAddMessage", &WhoKilledWho::networkAddMessage);
}

void WhoKilledWho::on_start() {
    rmm = object().get_ref<RoomMultiplayerMenu>();
    if (engine().service<Network>().in_room()) {
        PlayerJoinedRoom();
    }
}

// Adds nothing to the feed itself; the entry is made where the call arrives. The order of the four
// values must match the indices read in networkAddMessage.
void WhoKilledWho::announce(const std::string& killer, const std::string& killed,
                            const std::string& middle, const Value& teamName) {
    NetworkView* view = network_view();
    if (!view) {
        log::error("kill feed: no network view on \"{}\"", object().name());
        return;
    }
    view->rpc("networkAddMessage", RpcTarget::all,
              {Value(killer), Value(killed), Value(middle), teamName});
}

void WhoKilledWho::PlayerJoinedRoom() {
    announce(engine().service<Network>().nickname(), "", "connected", Value(""));
}

// Must run on the killer's device, because the killer's name and team are taken from the local
// player.
void WhoKilledWho::AddKillNotification(std::string killed) {
    Network& net = engine().service<Network>();
    const ValueTable& own = net.local_player_properties();
    Value team;  // absent: no value
    if (auto it = own.find("TeamName"); it != own.end()) {
        team = Value(it->second.as_string());  // not a string: the announcement fails here
    }
    announce(net.nickname(), killed, "killed", team);
}

void WhoKilledWho::PlayerFellDown(std::string playerName) {
    announce(playerName, "", "fell down", Value(""));
}

void WhoKilledWho::PlayerJoinedTeam(std::string teamName) {
    announce(engine().service<Network>().nickname(), "", "joined " + teamName, Value(""));
}

void WhoKilledWho::PlayerLeftRoom(std::string playerName) {
    announce(playerName, "", "left", Value(""));
}

void WhoKilledWho::networkAddMessage(Value args) {
    const ValueArray& a = args.as_array();
    // Checked before the indexing below, since the values come from another machine.
    if (a.size() != 4) {
        throw EngineError("networkAddMessage takes four values");
    }
    const std::string& killer = a[0].as_string();
    const std::string& killed = a[1].as_string();
    const std::string& middle = a[2].as_string();
    RoomMultiplayerMenu* room = rmm.get();
    if (!room) {
        throw EngineError("kill feed: no room session beside it");
    }
    const Color4 white{1, 1, 1, 1};
    // Outside a team match these starting colours stay, whatever team was sent.
    Color4 killer_color = room->team_1_Color;
    Color4 killed_color = room->team_1_Color;
    if (room->gameMode == "TDM") {
        const bool is_empty = a[3].type() == ValueType::string && a[3].as_string().empty();
        const bool first =
            a[3].type() == ValueType::string && a[3].as_string() == room->team_1.teamName;
        // An empty team marks an event that is not a kill and is shown in white. For a kill, the
        // victim gets the colour of the side opposite the killer's.
        if (is_empty) {
            killer_color = killed_color = white;
        } else if (first) {
            killer_color = room->team_1_Color;
            killed_color = room->team_2_Color;
        } else {
            killer_color = room->team_2_Color;
            killed_color = room->team_1_Color;
        }
    }
    whoKillWho.emplace_back(killer, killed, middle, killer_color, killed_color, kLifetime);
    if (whoKillWho.size() > kCapacity) {
        // New entries go to the back, so the front is the oldest. One is added per call, so
        // removing one is enough to hold the limit.
        whoKillWho.erase(whoKillWho.begin());
    }
    engine().trace().emit("kill_feed",
                          {{"killer", killer}, {"middle", middle}, {"killed", killed}});
}

void WhoKilledWho::on_update() {
    const float dt = engine().delta_time();
    std::erase_if(whoKillWho, [dt](WhoKillWho& n) {
        n.timer -= dt;
        return !(n.timer > 0.0f);
    });
}

void WhoKilledWho::on_player_left(const NetworkPlayer& player) {
    // A second departure report for the same actor stops here, so it is announced once.
    if (!m_departed.insert(player.ref.actor).second) {
        return;
    }
    Network& net = engine().service<Network>();
    bool announcer = net.is_master_client();
    if (player.is_master || player.ref == net.master_client()) {
        // The service hands the master role on only after this report: the lowest active
        // actor left is the one it will pick, so that one speaks for the room.
        announcer = false;
        // With actors 1, 2 and 3 and master 1 leaving, only client 2 finds itself first and
        // speaks. If 2 is inactive, 3 does.
        for (const NetworkPlayer& p : net.players()) {
            if (p.active && p.ref != player.ref) {
                announcer = p.is_local;
                break;
            }
        }
    }
    if (announcer) {
        object().send_message("PlayerLeftRoom", Value(player.name),
                              MessageOptions::dont_require_receiver);
    }
}

void WhoKilledWho::on_player_entered(const NetworkPlayer& player) {
    // Lets a returning actor's next departure be announced again.
    m_departed.erase(player.ref.actor);
}

void WhoKilledWho::on_left_room() {
    whoKillWho.clear();
    set_enabled(false);
}

void WhoKilledWho::on_joined_room() {
    set_enabled(true);
}
void WhoKilledWho::on_created_room() {
    set_enabled(true);
}

}  // namespace fintide
