#include <gtest/gtest.h>

#include <fmt/format.h>

#include "platform/core/engine.h"
#include "platform/network/network_behaviour.h"
#include "platform/network/online_network.h"
#include "service/server/directory.h"
#include "service/server/server.h"
#include "service/transport/memory_transport.h"
#include "support/log_capture.h"

using namespace fintide;

namespace {

// Records what the service delivers to the object it sits on.
struct Probe : NetworkBehaviour {
    std::vector<std::string> seen;
    bool mine_at_create = false;
    int view_at_create = 0;
    Vec3 pose{0.0f};
    bool read_wrong_type = false;

    // Takes its notes at creation because ownership and id must be set before this hook runs. The
    // -1 tells a missing view from one whose id is still 0.
    void on_create() override {
        mine_at_create = network_view() && network_view()->is_mine();
        view_at_create = network_view() ? network_view()->view_id : -1;
    }
    // The way an operation is added decides who may call it: add_remote opens it to other players,
    // while add keeps it to local calls by name.
    void operations(OperationTable& t) override {
        t.add_remote("doSkore", &Probe::doSkore);
        t.add_remote("ping", &Probe::ping);
        t.add("hurt", &Probe::hurt);  // this machine's own
    }
    void hurt() { seen.push_back("hurt"); }
    // Keeps the player named in the arguments apart from the sender the service reports, so a test
    // can show that the two may differ.
    void doSkore(Value arg) {
        const ValueArray& a = arg.as_array();
        seen.push_back(fmt::format("doSkore {} claimed {} sender {}", a[0].as_int(),
                                   a[1].as_player().actor,
                                   engine().service<Network>().rpc_sender().actor));
    }
    void ping() { seen.push_back("ping"); }
    // The stream has no field names, so reading must follow the order of writing: position first,
    // then rotation. The rotation is read and dropped.
    void on_serialize(NetworkStream& s) override {
        if (s.is_writing()) {
            s.send_next(object().position());
            s.send_next(object().rotation());
        } else if (read_wrong_type) {
            s.receive_float();  // a Vec3 is there: throws, the read is abandoned
            pose = Vec3(-1.0f);
        } else {
            pose = s.receive_vec3();
            s.receive_quat();
        }
    }
};

// The scene's session object: receives the room callbacks.
struct Session : NetworkBehaviour {
    std::vector<std::string> seen;
    void on_connected_to_server() override { seen.push_back("connected"); }
    void on_created_room() override { seen.push_back("created"); }
    void on_joined_room() override { seen.push_back("joined"); }
    void on_player_entered(const NetworkPlayer& p) override {
        seen.push_back(fmt::format("entered {}", p.name));
    }
    void on_player_left(const NetworkPlayer& p) override {
        seen.push_back(fmt::format("left {}", p.name));
    }
    void on_master_client_switched(const NetworkPlayer& p) override {
        seen.push_back(fmt::format("master {}", p.name));
    }
    void on_room_properties_changed(const ValueTable& t) override {
        seen.push_back("room " + Value(t).to_string());
    }
    void on_create_room_failed(int code, const std::string&) override {
        seen.push_back(fmt::format("create failed {}", code));
    }
};

struct Game {
    // The factory and the clock both come from the in-memory network, so every game shares its
    // simulated time and no real socket or waiting is involved. The callbacks keep references to
    // the network and to this game, so the network must outlive the game and the game must stay
    // where it was built.
    Game(net::MemoryNetwork& net, const std::string& name) : engine(1) {
        network = &OnlineNetwork::install(
            engine, [&net](const std::string&, std::uint16_t) { return net.make_client(); },
            [&net] { return net.now(); });
        network->set_server_address("127.0.0.1:1");  // the factory ignores it
        // Lets this game follow the level that the master loads; the level test depends on it.
        network->automatic_scene_sync = true;
        network->set_nickname(name);
        engine.templates().add("shark", [](Engine& e) -> Object& {
            Object& o = e.create_object("shark");
            o.add<NetworkView>();
            o.add<Probe>();
            return o;
        });
        // The builder runs on each load and points session at the new scene's object, so a list
        // taken from it holds only callbacks since that load.
        for (const char* scene : {"menu", "Hra"}) {
            engine.scenes().add(
                scene, [this](Engine& e) { session = &e.create_object("session").add<Session>(); });
        }
        // The session object has to exist before connecting, or the "connected" callback would
        // find nobody to record it.
        engine.load_scene_now("menu");
    }
    Engine engine;
    OnlineNetwork* network = nullptr;
    Session* session = nullptr;
};

struct TwoGames : ::testing::Test {
    // The network is declared first and so destroyed last, after the server and the games that use
    // it.
    net::MemoryNetwork net{net::MemoryNetwork::Options{5}};
    net::MemoryDirectory directory;
    net::Server server{net::ServerConfig{}, net.server_link(), directory};
    Game a{net, "Ann"};
    Game b{net, "Bob"};

    // The order matters: the server is attached before anyone connects, both games are connected
    // before a room is made, and Ann creates the room before Bob joins it. Ann is therefore actor
    // 1 and master, and Bob is actor 2, numbers the tests rely on. The limit of six leaves places
    // for a third game.
    void SetUp() override {
        net.attach(server);
        a.network->connect("0.9");
        b.network->connect("0.9");
        frames(5);
        RoomSettings s;
        s.max_players = 6;
        s.player_ttl_ms = 5000;
        a.network->create_room("R", s);
        frames(kThroughServer);
        b.network->join_room("R");
        frames(kThroughServer);
    }
    // Frames for a message to reach the other game: the server sends each peer's messages at
    // its send tick (every 50 ms), plus the link's latency.
    static constexpr int kThroughServer = 5;
    // Frames of 20 ms for both games.
    void frames(int n) {
        // The network moves 20 ms before the engines step by the same 0.02 s, so messages that
        // fall due in this frame can be handled in it.
        for (int i = 0; i < n; ++i) {
            net.advance(20);
            a.engine.step(0.02f);
            b.engine.step(0.02f);
        }
    }
    // Gives null when the game has no such view, which is how the tests see that an object never
    // came or was destroyed.
    Probe* copy_on(Game& g, int view_id) {
        NetworkView* v = g.network->find_view(view_id);
        return v ? v->object().get<Probe>() : nullptr;
    }
};

TEST_F(TwoGames, CallbacksArriveInTheNetworkPhase) {
    // Ann hears of Bob because he came later. Bob's own list has no entry for Ann, who was already
    // in the room.
    EXPECT_EQ(a.session->seen,
              (std::vector<std::string>{"connected", "created", "joined", "entered Bob"}));
    EXPECT_EQ(b.session->seen, (std::vector<std::string>{"connected", "joined"}));
    EXPECT_TRUE(a.network->is_master_client());
    EXPECT_EQ(b.network->players().size(), 2u);
    b.network->create_room("S", {});  // already in a room: refused locally
    // When the master leaves, the role passes to the player who remains, and that is the last
    // callback Bob gets.
    a.network->leave_room();
    frames(3);
    EXPECT_EQ(b.session->seen.back(), "master Bob");
    EXPECT_TRUE(b.network->is_master_client());
}

TEST_F(TwoGames, SpawnByTemplateNameOwnedBySpawnerBeforeOnCreate) {
    Object* mine = a.network->spawn("shark", Vec3(1, 2, 3), Quat(1, 0, 0, 0), 0);
    ASSERT_NE(mine, nullptr);
    const int id = mine->get<NetworkView>()->view_id;
    // Ids are dealt out in blocks by actor: actor 1 starts from 1 * view_id_base, and her first
    // view is one above that. Players can then number their own objects without asking the server
    // and without clashes.
    EXPECT_EQ(id, 1 * net::view_id_base + 1);
    EXPECT_TRUE(mine->get<Probe>()->mine_at_create);
    EXPECT_EQ(mine->get<Probe>()->view_at_create, id);
    frames(kThroughServer);
    Probe* copy = copy_on(b, id);
    ASSERT_NE(copy, nullptr);
    // The copy knows at creation that it belongs to somebody else, so code in on_create can
    // already branch on ownership.
    EXPECT_FALSE(copy->mine_at_create);
    EXPECT_EQ(copy->view_at_create, id);
    EXPECT_EQ(copy->object().position(), Vec3(1, 2, 3));
    EXPECT_EQ(copy->network_view()->owner.actor, 1);

    // Only the owner's destroy counts.
    b.network->destroy(copy->object());
    frames(kThroughServer);
    // The refused destroy must leave Bob's copy in place too, or the two games would disagree
    // about what exists.
    EXPECT_NE(copy_on(a, id), nullptr);
    EXPECT_NE(copy_on(b, id), nullptr);
    a.network->destroy(*mine);
    frames(kThroughServer);
    EXPECT_EQ(copy_on(b, id), nullptr);
}

TEST_F(TwoGames, RemoteCallsRunOperationsAndShowTheRealSender) {
    Object* shark = a.network->spawn("shark", Vec3(0), Quat(1, 0, 0, 0), 0);
    const int id = shark->get<NetworkView>()->view_id;
    frames(kThroughServer);
    Probe* copy = copy_on(b, id);
    ASSERT_NE(copy, nullptr);
    // B claims to be player 1 in the arguments; the sender says 2.
    copy->network_view()->rpc("doSkore", RpcTarget::all, {Value(50), Value(PlayerRef{1})});
    // No frame has run yet: a call to all players runs on the caller's own copy at once and
    // reaches the others later.
    EXPECT_EQ(copy->seen, (std::vector<std::string>{"doSkore 50 claimed 1 sender 2"}));
    frames(kThroughServer);
    EXPECT_EQ(shark->get<Probe>()->seen,
              (std::vector<std::string>{"doSkore 50 claimed 1 sender 2"}));
    // A wrong argument type abandons that call only.
    copy->network_view()->rpc("doSkore", RpcTarget::others, {Value("x")});
    // Sent after the bad call to the same object, so its arrival shows that the failure did not
    // stop later calls.
    copy->network_view()->rpc("ping", RpcTarget::others);
    frames(kThroughServer);
    EXPECT_EQ(shark->get<Probe>()->seen.back(), "ping");
    // An operation not offered to other players is refused, here and there.
    copy->network_view()->rpc("hurt", RpcTarget::all);
    frames(kThroughServer);
    EXPECT_EQ(shark->get<Probe>()->seen.back(), "ping");
    // Bob's copy keeps its earlier last entry, since the calls to others did not run there and
    // "hurt" was refused locally as well.
    EXPECT_EQ(copy->seen.back(), "doSkore 50 claimed 1 sender 2");
    shark->get<Probe>()->call("hurt");  // its own machine still calls it by name
    EXPECT_EQ(shark->get<Probe>()->seen.back(), "hurt");
}

TEST_F(TwoGames, AHostilePlayersBadCallsWriteAFewLinesNotOneEach) {
    // Regression: every refused call wrote a line on every client, up to 300 a second.
    Object* shark = a.network->spawn("shark", Vec3(0), Quat(1, 0, 0, 0), 0);
    const int id = shark->get<NetworkView>()->view_id;
    frames(kThroughServer);
    Probe* copy = copy_on(b, id);
    ASSERT_NE(copy, nullptr);
    test::LogCapture log;
    // Two kinds of refused call share one allowance. Of 2 * 100 = 200 calls, five are written and
    // 195 are only counted.
    for (int i = 0; i < 100; ++i) {  // 200 calls: within the server's rate limit
        copy->network_view()->rpc("hurt", RpcTarget::others);
        copy->network_view()->rpc("nothing", RpcTarget::others);
    }
    frames(kThroughServer);
    EXPECT_EQ(log.count("remote call"), 5u) << log.str();
    // 60 frames are 1.2 s, enough for the allowance to renew. The next refused call then brings
    // out the count of held lines, 200 - 5 = 195, and is written itself.
    frames(60);  // more than a second of game time
    copy->network_view()->rpc("hurt", RpcTarget::others);
    frames(kThroughServer);
    EXPECT_TRUE(log.contains("195 more lines about remote calls were held back")) << log.str();
    EXPECT_TRUE(log.contains("\"hurt\" on \"shark\" from player 2 refused")) << log.str();
}

TEST_F(TwoGames, SerializationStreamsMoveTheCopies) {
    Object* shark = a.network->spawn("shark", Vec3(0), Quat(1, 0, 0, 0), 0);
    const int id = shark->get<NetworkView>()->view_id;
    frames(kThroughServer);
    shark->set_position(Vec3(4, 5, 6));
    frames(10);  // 0.2 s at 10 per second: at least one write
    Probe* copy = copy_on(b, id);
    ASSERT_NE(copy, nullptr);
    // Checks the value read from the stream and not the object's position, because Probe stores
    // the pose without applying it.
    EXPECT_EQ(copy->pose, Vec3(4, 5, 6));

    // From here each read asks for a float where a Vec3 was written. It throws before the
    // assignment, so neither the new position nor the marker of -1 may show up in pose.
    copy->read_wrong_type = true;
    shark->set_position(Vec3(7, 8, 9));
    frames(10);
    EXPECT_EQ(copy->pose, Vec3(4, 5, 6));  // the bad read was abandoned before its assignment
    copy->read_wrong_type = false;
    frames(10);
    // The shark has not moved since the failed reads, so this value comes from a later write: an
    // unchanged position is sent again, and one lost read mends itself.
    EXPECT_EQ(copy->pose, Vec3(7, 8, 9));
}

TEST_F(TwoGames, SuspendedQueueHoldsCallsUntilResumed) {
    Object* shark = a.network->spawn("shark", Vec3(0), Quat(1, 0, 0, 0), 0);
    const int id = shark->get<NetworkView>()->view_id;
    frames(kThroughServer);
    // The copy was created before the queue stopped, so the calls have an object waiting for them.
    b.network->set_message_queue_running(false);
    for (int i = 0; i < 3; ++i) {
        shark->get<NetworkView>()->rpc("ping", RpcTarget::others);
    }
    a.network->set_room_properties({{"RefTime", Value(3.0f)}});
    frames(10);
    ASSERT_NE(copy_on(b, id), nullptr);
    // 10 frames are enough for delivery, so the calls have arrived by now and are being held.
    EXPECT_TRUE(copy_on(b, id)->seen.empty());
    b.network->set_message_queue_running(true);
    // One frame hands over everything that was held, without dropping calls or merging equal ones.
    // The room property change waited in the same way.
    frames(1);
    EXPECT_EQ(copy_on(b, id)->seen, (std::vector<std::string>{"ping", "ping", "ping"}));
    EXPECT_EQ(b.session->seen.back(), "room {RefTime: 3}");
}

TEST_F(TwoGames, MastersLevelLoadsForTheRoomAndLateJoiners) {
    // Only Ann asks for the level; Bob's game changes scene because it follows the master.
    a.network->load_level("Hra");
    frames(kThroughServer);
    EXPECT_EQ(a.engine.scene_name(), "Hra");
    EXPECT_EQ(b.engine.scene_name(), "Hra");
    // Loading suspends delivery until the new scene resumes it.
    EXPECT_FALSE(b.network->message_queue_running());
    // Both games need this by hand, since the test scenes have nothing that resumes delivery after
    // a load.
    b.network->set_message_queue_running(true);
    a.network->set_message_queue_running(true);

    Game c{net, "Cid"};
    c.network->connect("0.9");
    // The fixture's frames() moves the shared network and steps only its own two games, so the
    // third is stepped here after each frame to keep pace.
    for (int i = 0; i < 5; ++i) {
        frames(1);
        c.engine.step(0.02f);
    }
    c.network->join_room("R");
    for (int i = 0; i < 5; ++i) {
        frames(1);
        c.engine.step(0.02f);
    }
    // Nobody loaded a level after this game joined, so it learnt the current one from the room and
    // left its "menu" scene for it.
    EXPECT_EQ(c.engine.scene_name(), "Hra");
}

TEST(OfflineNetwork, SpawnsLocallyAndRunsCallsAtOnce) {
    Engine engine(1);
    engine.add_service<Network>(std::make_unique<Network>(engine));
    engine.templates().add("shark", [](Engine& e) -> Object& {
        Object& o = e.create_object("shark");
        // The template adds no view, so the one found below was attached by spawn.
        o.add<Probe>();
        return o;
    });
    Object* shark = engine.service<Network>().spawn("shark", Vec3(1, 0, 0), Quat(1, 0, 0, 0), 0);
    ASSERT_NE(shark, nullptr);
    ASSERT_NE(shark->get<NetworkView>(), nullptr);
    EXPECT_TRUE(shark->get<NetworkView>()->is_mine());
    shark->get<NetworkView>()->rpc("ping", RpcTarget::all);
    // Offline there are no others, so this call reaches nobody. Only the call to all is recorded,
    // and without a single step of the engine.
    shark->get<NetworkView>()->rpc("ping", RpcTarget::others);
    EXPECT_EQ(shark->get<Probe>()->seen, (std::vector<std::string>{"ping"}));
}

// The menu names a player while the connection is still being made; that name must reach the room.
TEST_F(TwoGames, NameGivenWhileConnectingIsTheNameOthersSee) {
    Game c{net, ""};
    // Advances the network once for all three games. Calling the fixture's frames() and stepping
    // the third game separately would also work, but here they keep the same frame.
    auto all_frames = [&](int n) {
        for (int i = 0; i < n; ++i) {
            net.advance(20);
            a.engine.step(0.02f);
            b.engine.step(0.02f);
            c.engine.step(0.02f);
        }
    };
    c.network->connect("0.9");
    // No frame has run since connect(), so the connection cannot be complete yet. The empty name
    // from construction must not be the one that is kept.
    c.network->set_nickname("Cid");
    all_frames(10);
    c.network->join_room("R");
    all_frames(10);
    // Looked for on Ann's side, because what counts is the name the server passes on, not the one
    // stored locally.
    EXPECT_NE(std::find(a.session->seen.begin(), a.session->seen.end(), "entered Cid"),
              a.session->seen.end());
}

// A stand-in for the app's embedded server; port 0: it cannot start.
struct FakeLocalServer : LocalServer {
    explicit FakeLocalServer(std::uint16_t port) : listen_port(port) {}
    std::uint16_t start() override {
        running = listen_port != 0;
        return listen_port;
    }
    std::uint16_t port() const override { return running ? listen_port : 0; }
    std::uint16_t listen_port;
    bool running = false;
};

// Without an address the binding starts the local server it was given when a connect needs
// it, and dials its port on loopback; without one, or when it cannot start, the connect fails.
TEST(LocalServer, StartedByAConnectWithoutAnAddress) {
    test::LogCapture log;
    for (const std::uint16_t port : {std::uint16_t{4711}, std::uint16_t{0}}) {
        net::MemoryNetwork net;
        Engine engine(1);
        std::vector<std::string> dialled;
        OnlineNetwork& network = OnlineNetwork::install(
            engine,
            [&](const std::string& host, std::uint16_t p) {
                dialled.push_back(fmt::format("{}:{}", host, p));
                return net.make_client();
            },
            [&net] { return net.now(); });
        EXPECT_FALSE(network.connect("0.9")) << "no local server yet";
        network.set_local_server(std::make_unique<FakeLocalServer>(port));
        EXPECT_EQ(network.local_server_port(), 0) << "not started before a connect";
        EXPECT_EQ(network.connect("0.9"), port != 0);
        EXPECT_EQ(network.local_server_port(), port);
        EXPECT_EQ(dialled, port != 0 ? std::vector<std::string>{"127.0.0.1:4711"}
                                     : std::vector<std::string>{});
    }
    EXPECT_TRUE(log.contains("no server address and no local server"));
    EXPECT_TRUE(log.contains("could not bind a loopback port"));
}

}  // namespace
