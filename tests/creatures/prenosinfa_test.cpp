#include "creatures/prenosinfa.h"

#include <gtest/gtest.h>

#include "content/playground_map.h"
#include "creatures/pet_room.h"
#include "creatures/playground_props.h"
#include "platform/gui/gui.h"
#include "platform/gui/screen_layout.h"
#include "platform/gui/widgets.h"
#include "platform/input/input.h"
#include "platform/input/virtual_joystick.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/prefs/memory_prefs.h"
#include "support/test_room.h"

namespace fintide::test {
namespace {

// A room that keeps the local player's properties, as the service does: a change applies to
// the own table at once.
class PetRoom : public TestRoom {
public:
    using TestRoom::TestRoom;
    const ValueTable& local_player_properties() const override { return props; }
    bool set_local_player_properties(const ValueTable& update) override {
        for (const auto& [k, v] : update) {
            props[k] = v;
        }
        ++writes;
        return true;
    }
    ValueTable props{{"Kills", Value(0)}};
    int writes = 0;
};

// One machine with the pet spawned beside a feeding spot and the playground's props.
struct PetWorld {
    explicit PetWorld(int language = 0, std::uint64_t seed = 5) : engine(seed) {
        room =
            &static_cast<PetRoom&>(engine.add_service<Network>(std::make_unique<PetRoom>(engine)));
        engine.add_service(std::make_unique<Input>());
        engine.add_service(std::make_unique<PhysicsWorld>());
        prefs = &engine.add_service<Prefs>(std::make_unique<MemoryPrefs>());
        prefs->set_int("language", language);
        register_playground(engine);
        Object& spot = engine.create_object("feeding spot");
        spot.set_tag("Respawn");
        spot.set_position({0.0f, 0.0f, -16.0f});
        pet = engine.spawn(kPetTemplate, Vec3(0.0f));
        engine.step(0.02f);
    }
    prenosinfa& p() const { return *pet->get<prenosinfa>(); }
    int kills() const { return room->props.at("Kills").as_int(); }
    void set_kills(int k) { room->props["Kills"] = Value(k); }
    const std::string& label(int i) const { return p().casLabel[std::size_t(i)]->text(); }
    void run_for(double seconds) {
        for (int i = 0; i < static_cast<int>(seconds / 0.02 + 0.5); ++i) {
            engine.step(0.02f);
        }
    }
    // A playground object the pet touches: a trigger with this name and tag.
    Collider& thing(const std::string& name, const std::string& tag = {}) {
        Object& o = engine.create_object(name);
        o.set_tag(tag);
        o.set_position({30.0f, 0.0f, 30.0f});  // out of reach of the real contacts
        auto& c = o.add<SphereCollider>();
        c.is_trigger = true;
        return c;
    }
    // Runs until the food level hits zero and the meal begins.
    void starve() {
        p().jidlo = 1.0f;
        run_for(1.4);
        ASSERT_TRUE(p().zere);
    }

    Engine engine;
    PetRoom* room = nullptr;
    Prefs* prefs = nullptr;
    Object* pet = nullptr;
};

TEST(Pet, HungerRunsOutAfter120StepsAndTheMealStartsLater) {
    PetWorld w;
    w.pet->get<PetSkateboard>();
    w.p().Skate();
    EXPECT_TRUE(w.pet->get<PetSkateboard>()->riding);
    w.run_for(1.1);
    EXPECT_FLOAT_EQ(w.p().jidlo, 119.0f);
    EXPECT_FLOAT_EQ(w.p().foodSlider->value(), 119.0f / 300.0f);
    // One unit per step, a step once more than a second has passed: at 0.02 s a frame, every
    // 1.02 s, so the level runs out a little after two minutes.
    int frames = 0;
    int steps = 1;
    float last = w.p().jidlo;
    while (!w.p().konec && frames < 20000) {
        w.engine.step(0.02f);
        ++frames;
        if (w.p().jidlo != last) {
            EXPECT_EQ(last - w.p().jidlo, 1.0f);
            last = w.p().jidlo;
            ++steps;
        }
    }
    EXPECT_EQ(steps, 120);
    EXPECT_NEAR(frames * 0.02, 121.0, 1.0);
    EXPECT_EQ(w.p().jidlo, 0.0f);
    EXPECT_EQ(w.p().foodSlider->value(), 0.0f);
    EXPECT_FALSE(w.p().naSkatu);  // off the board at once, before eating
    EXPECT_FALSE(w.pet->get<PetSkateboard>()->riding);
    EXPECT_FALSE(w.p().zere);
    w.run_for(0.28);
    EXPECT_FALSE(w.p().zere);
    w.run_for(0.04);
    EXPECT_TRUE(w.p().zere);
    const Vec3 at = w.pet->position();
    EXPECT_NEAR(at.z, -16.0f, 1e-4f);
    EXPECT_TRUE(at.x >= -2.0f && at.x <= 2.0f && at.x == std::round(at.x)) << at.x;
    auto* stick = w.p().joystick2.get();
    EXPECT_EQ(stick->axisX.speed, 0.0f);
    EXPECT_EQ(stick->axisY.speed, 0.0f);
    EXPECT_TRUE(w.p().GUIzrani->active_self());
    EXPECT_TRUE(w.p().miska->active_self());
    EXPECT_FALSE(w.p().skateIcon->active_self());

    // During the wait hunger does nothing; only the countdown feeds.
    w.run_for(5.5);
    EXPECT_FLOAT_EQ(w.p().jidlo, 100.0f);
    w.run_for(4.4);
    EXPECT_TRUE(w.p().zere);
    // Each wait ends on a frame, so the ten seconds run a frame or so long.
    for (int i = 0; i < 50 && w.p().zere; ++i) {
        w.engine.step(0.02f);
    }
    EXPECT_FALSE(w.p().zere);
    EXPECT_FALSE(w.p().konec);
    EXPECT_FLOAT_EQ(w.p().jidlo, 180.0f);
    EXPECT_FLOAT_EQ(w.p().foodSlider->value(), 0.6f);
    EXPECT_EQ(stick->axisY.speed, 1.3f);
    EXPECT_EQ(stick->axisX.speed, 90.0f);
    EXPECT_FALSE(w.p().GUIzrani->active_self());
    EXPECT_TRUE(w.p().skateIcon->active_self());  // the board's buttons are back
}

TEST(Pet, CountdownAndHungerTextsPerLanguage) {
    struct Case {
        int language;
        const char* first;  // label 0 at the start of the wait
        const char* hunger;
        const char* caption;
        int font_size;
    };
    const Case cases[] = {
        {0, "Wait:: 0:10", "Your kitten is hungry. Wait until your kitten is fed.", "food", 40},
        {1, "Подождите:: 0:10", "Ваш котенок голоден. Подождите, прежде чем проглотить.", "питание",
         22},
        // 2 Spanish and 3 Portuguese, as on every other screen.
        {2, "Espere:: 0:10", "Su gatito tiene hambre. Esperar antes de que devoran.", "comida", 40},
        {3, "Esperar:: 0:10", "O seu gatinho está com fome. Esperar antes de devorar.", "comida",
         40},
        {4, "Wait: 0:10", "Your kitten is hungry.", "food", 40},  // the scene's own texts stay
    };
    for (const Case& c : cases) {
        PetWorld w(c.language);
        EXPECT_EQ(w.label(1), c.hunger) << c.language;
        EXPECT_EQ(w.label(2), c.caption) << c.language;
        EXPECT_EQ(w.p().casLabel[0]->font_size, c.font_size) << c.language;
        w.starve();
        EXPECT_EQ(w.label(0), c.first) << c.language;
        w.run_for(0.5);  // between the seconds of the countdown
        EXPECT_EQ(w.label(0), c.first) << c.language;
        w.run_for(1.0);
        EXPECT_EQ(w.label(0), prenosinfa::wait_prefix(c.language) + ": 0:9") << c.language;
        w.run_for(8.0);
        EXPECT_EQ(w.label(0), prenosinfa::wait_prefix(c.language) + ": 0:1") << c.language;
    }
}

TEST(Pet, StarvingTakesPointsAndNeverGoesBelowZero) {
    PetWorld w;
    w.set_kills(100);
    w.p().konec = true;  // starving, just before the meal
    w.p().prenos(60);
    EXPECT_EQ(w.kills(), 40);
    w.p().prenos(400);  // the meal's price
    EXPECT_EQ(w.kills(), 0);
    w.p().konec = false;
    w.p().prenos(30);
    EXPECT_EQ(w.kills(), 30);

    // The whole way: starving with 250 points, the meal costs all of them, not -150.
    w.set_kills(250);
    w.starve();
    EXPECT_EQ(w.kills(), 0);
    // A gnome during the wait still subtracts, from zero to zero.
    w.p().on_trigger_enter(w.thing("gnome 9", "gnome"));
    EXPECT_EQ(w.kills(), 0);
}

TEST(Pet, RewardLocksHoldTenSecondsAndTheNameDecides) {
    PetWorld w;
    Collider& roundabout = w.thing("kolotoc");
    Collider& trampoline = w.thing("trampolina");
    Collider& slide = w.thing("trigger_skluzavka3");
    Collider& fake = w.thing("squeaky", "Pisk1");  // tagged like a toy, named otherwise
    Collider& ball = w.thing("ball", "Ball");

    w.p().on_trigger_enter(roundabout);
    const int first = w.kills();
    EXPECT_GE(first, 25);
    EXPECT_LE(first, 74);
    w.p().on_trigger_enter(trampoline);  // shares lock 8
    w.p().on_trigger_enter(fake);
    EXPECT_EQ(w.kills(), first);
    w.p().on_trigger_enter(slide);
    const int second = w.kills();
    EXPECT_GT(second, first);

    w.p().on_collision_enter(ball);
    const int third = w.kills();
    EXPECT_GT(third, second);
    w.run_for(5.0);
    w.p().on_collision_enter(ball);
    w.p().on_trigger_enter(slide);
    EXPECT_EQ(w.kills(), third);
    w.run_for(5.1);
    w.p().on_collision_enter(ball);
    w.p().on_trigger_enter(trampoline);
    w.p().on_trigger_enter(slide);
    EXPECT_EQ(w.room->writes, 6);

    // Gnomes have no lock, and every reward is in [25, 74].
    for (int i = 0; i < 200; ++i) {
        const int before = w.kills();
        w.p().on_trigger_enter(w.thing("gnome", "gnome"));
        ASSERT_GE(w.kills() - before, 25);
        ASSERT_LE(w.kills() - before, 74);
    }
}

TEST(Pet, FoodItemsFeedUpToTheFullBarAndTeleportGoesHome) {
    PetWorld w;
    w.p().jidlo = 290.0f;
    Collider& item = w.thing("fish", "multiItem");
    const ObjectRef eaten = item.object().ref();
    w.p().on_trigger_enter(item);
    EXPECT_EQ(w.p().jidlo, 300.0f);
    w.engine.step(0.02f);
    EXPECT_EQ(w.room->destroys, 1);
    EXPECT_FALSE(eaten);

    w.pet->set_position({10.0f, 0.0f, 10.0f});
    w.p().on_trigger_enter(w.thing("portal", "teleport"));
    EXPECT_NEAR(w.pet->position().z, -16.0f, 1e-4f);
}

// The real contacts of the playground: the pet walks into the ball's reach and the slide.
TEST(Pet, WalkingIntoThePlaygroundPays) {
    PetWorld w;
    Object& ball = w.engine.create_object("ball");
    ball.set_tag("Ball");
    ball.set_position({0.0f, 0.5f, 3.0f});
    ball.add<SphereCollider>().radius = 0.6f;
    Object& reach = w.engine.create_object("ball reach", &ball);
    reach.set_local_position(Vec3(0.0f));
    reach.add<SphereCollider>().is_trigger = true;
    reach.get<SphereCollider>()->radius = 1.0f;
    reach.add<PlaygroundBall>().ball = ball.ref();
    w.run_for(0.1);
    EXPECT_EQ(w.kills(), 0);
    w.pet->set_position({0.0f, 0.0f, 1.8f});
    w.run_for(0.1);
    EXPECT_GE(w.kills(), 25);
    EXPECT_TRUE(w.p().odmenaVypnuta[1]);
    w.run_for(1.0);
    EXPECT_GT(ball.position().z, 3.5f);  // rolled away from the pet
}

// ---- over the network ----

TEST(PetOnline, ScoreMovesOnlyFromTheOwnersMachine) {
    PetRoomOnline room(2);
    for (auto& g : room.games) {
        ASSERT_EQ(g->engine.scene_name(), kPlaygroundScene);
        room.join(*g);
    }
    prenosinfa* bob_here = PetRoomOnline::pet_of(room[0], "Bob");
    prenosinfa* bob_there = room[1].own_avatar<prenosinfa>();
    ASSERT_NE(bob_here, nullptr);
    ASSERT_NE(bob_there, nullptr);
    ASSERT_FALSE(bob_here->network_view()->is_mine());

    bob_here->prenos(50);  // Ann's copy of Bob's pet: changes nothing anywhere
    bob_here->odmena();
    room.frames(10);
    EXPECT_EQ(room[0].own_int("Kills"), 0);
    EXPECT_EQ(room[1].own_int("Kills"), 0);

    bob_there->prenos(50);
    room.frames(10);
    EXPECT_EQ(room[1].own_int("Kills"), 50);
    EXPECT_EQ(room[0].seen("Bob", "Kills"), "50");
    EXPECT_EQ(room[0].own_int("Kills"), 0);

    // A forged call naming Bob, sent by Ann, is refused on Bob's machine.
    bob_here->network_view()->rpc("doSkore", RpcTarget::all,
                                  {Value(1000), Value(room[1].network->local_player())});
    room.frames(10);
    EXPECT_EQ(room[1].own_int("Kills"), 50);
}

// Records the riding messages on a late joiner's copies, in order.
class RideLog : public Behaviour {
public:
    void operations(OperationTable& t) override {
        t.add("nasednoutNaSkate2", &RideLog::on);
        t.add("sesednoutZeSkate2", &RideLog::off);
    }
    void on() { log.push_back("on"); }
    void off() { log.push_back("off"); }
    std::vector<std::string> log;
};

TEST(PetOnline, LateJoinerReceivesTheBufferedRide) {
    PetRoomOnline room(2);
    for (auto& g : room.games) {
        room.join(*g);
    }
    room[0].own_avatar<prenosinfa>()->Skate();  // Ann gets on, Bob later gets on and off
    room[1].own_avatar<prenosinfa>()->Skate();
    room.frames(5);
    room[1].own_avatar<prenosinfa>()->SkateZesednout();
    room.frames(10);
    EXPECT_TRUE(PetRoomOnline::pet_of(room[1], "Ann")->object().get<PetSkateboard>()->riding);
    EXPECT_FALSE(PetRoomOnline::pet_of(room[0], "Bob")->object().get<PetSkateboard>()->riding);

    OnlineGame& cid = room.add("Cid");
    // Cid's copies carry a recorder, so the order of the calls shows.
    auto plain = *cid.engine.templates().find(kPetTemplate);
    cid.engine.templates().add(kPetTemplate, [plain](Engine& e) -> Object& {
        Object& pet = plain(e);
        pet.add<RideLog>();
        return pet;
    });
    room.frames(10);
    cid.lobby()->join("PLAYGROUND");
    room.frames(30);
    ASSERT_EQ(cid.engine.scene_name(), kPlaygroundScene);
    prenosinfa* ann = PetRoomOnline::pet_of(cid, "Ann");
    prenosinfa* bob = PetRoomOnline::pet_of(cid, "Bob");
    ASSERT_NE(ann, nullptr);
    ASSERT_NE(bob, nullptr);
    EXPECT_EQ(ann->object().get<RideLog>()->log, (std::vector<std::string>{"on"}));
    EXPECT_EQ(bob->object().get<RideLog>()->log, (std::vector<std::string>{"on", "off"}));
    EXPECT_TRUE(ann->object().get<PetSkateboard>()->riding);
    EXPECT_FALSE(bob->object().get<PetSkateboard>()->riding);
    EXPECT_FALSE(ann->naSkatu);  // only the rider's own copy sets it
}

// After a meal the board's buttons come back: the owner can get on and off by button again,
// and the others see the ride.
TEST(PetOnline, BoardButtonsComeBackAfterTheMeal) {
    PetRoomOnline room(2);
    for (auto& g : room.games) {
        room.join(*g);
    }
    prenosinfa* ann = room[0].own_avatar<prenosinfa>();
    ASSERT_NE(ann, nullptr);
    ann->jidlo = 1.0f;
    room.seconds(1.5);
    ASSERT_TRUE(ann->zere);
    room.seconds(10.5);
    ASSERT_FALSE(ann->zere);
    Object* skate = ann->skateIcon->find_child("skate");
    Object* get_off = ann->skateIcon->find_child("get off");
    ASSERT_NE(skate, nullptr);
    ASSERT_NE(get_off, nullptr);
    PetSkateboard* seen_by_bob =
        PetRoomOnline::pet_of(room[1], "Ann")->object().get<PetSkateboard>();
    EXPECT_TRUE(skate->get<Button>()->press());
    room.frames(10);
    EXPECT_TRUE(ann->naSkatu);
    EXPECT_TRUE(seen_by_bob->riding);
    EXPECT_TRUE(get_off->get<Button>()->press());
    room.frames(10);
    EXPECT_FALSE(ann->naSkatu);
    EXPECT_FALSE(seen_by_bob->riding);
}

// Getting on and off again and again keeps one buffered call of each kind per rider: the
// room's buffer for late joiners never fills up, spawns are still taken, and a late joiner
// still learns the last state in order.
TEST(PetOnline, RepeatedRidesKeepTheBufferSmall) {
    PetRoomOnline room(2);
    for (auto& g : room.games) {
        room.join(*g);
    }
    const net::Room* held = room.server.room("0.9", "PLAYGROUND");
    ASSERT_NE(held, nullptr);
    prenosinfa* ann = room[0].own_avatar<prenosinfa>();
    const int pet_view = ann->network_view()->view_id;
    const auto kept_calls = [&] {
        return std::count_if(
            held->replay.begin(), held->replay.end(),
            [&](const net::ReplayEntry& e) { return !e.spawn && e.view_id == pet_view; });
    };
    for (int i = 0; i < 60; ++i) {
        ann->Skate();
        ann->SkateZesednout();
        room.frames(1);
    }
    ann->Skate();
    room.frames(10);
    EXPECT_EQ(kept_calls(), 2);

    OnlineGame& cid = room.add("Cid");
    auto plain = *cid.engine.templates().find(kPetTemplate);
    cid.engine.templates().add(kPetTemplate, [plain](Engine& e) -> Object& {
        Object& pet = plain(e);
        pet.add<RideLog>();
        return pet;
    });
    room.frames(10);
    cid.lobby()->join("PLAYGROUND");
    room.frames(30);
    prenosinfa* ann_there = PetRoomOnline::pet_of(cid, "Ann");
    ASSERT_NE(ann_there, nullptr);
    EXPECT_EQ(ann_there->object().get<RideLog>()->log, (std::vector<std::string>{"off", "on"}));
    EXPECT_TRUE(ann_there->object().get<PetSkateboard>()->riding);
}

// Only the rider announces his ride: another player's call on his pet changes nothing, here
// or for late joiners.
TEST(PetOnline, OnlyTheRiderAnnouncesHisRide) {
    PetRoomOnline room(2);
    for (auto& g : room.games) {
        room.join(*g);
    }
    prenosinfa* ann_on_bob = PetRoomOnline::pet_of(room[1], "Ann");
    ASSERT_NE(ann_on_bob, nullptr);
    ann_on_bob->network_view()->rpc("SkateRPC", RpcTarget::all_buffered);
    room.frames(10);
    EXPECT_FALSE(ann_on_bob->object().get<PetSkateboard>()->riding);
    EXPECT_FALSE(room[0].own_avatar<prenosinfa>()->object().get<PetSkateboard>()->riding);
}

// The pet's screen once sat under the scoreboard: with a full room, none of its widgets may
// cover a control of the room's screens (scoreboard, clock, leader line, pause, kill feed), nor
// another of its widgets, and all stay on screen.
TEST(PetOnline, ScreenKeepsClearOfTheRoomScreens) {
    PetRoomOnline room(6);
    for (auto& g : room.games) {
        g->engine.add_service(std::make_unique<Gui>(g->engine));
    }
    for (auto& g : room.games) {
        room.join(*g);
    }
    room.frames(10);
    OnlineGame& ann = room[0];
    Object* controls = ann.own_avatar<prenosinfa>()->object().find_child("controls");
    ASSERT_NE(controls, nullptr);
    const auto overlap = [](const ScreenRect& a, const ScreenRect& b) {
        return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
    };
    std::vector<std::pair<std::string, const Widget*>> widgets;
    for (Object* o : ann.engine.objects()) {
        const Widget* w = o->get<Widget>();
        const Object* up = o;
        while (up && up != controls) {
            up = up->parent();
        }
        if (w && up && o->active_in_hierarchy()) {
            widgets.emplace_back(o->name(), w);
        }
    }
    ASSERT_GE(widgets.size(), 5u);  // stick, food panel, caption and bar, riding buttons

    const Gui& gui = ann.engine.service<Gui>();
    int rows = 0;
    for (const ControlRecord& c : gui.controls()) {
        rows += c.caption.starts_with("SCORE: ") ? 1 : 0;
    }
    ASSERT_EQ(rows, 6);
    for (const auto& [name, w] : widgets) {
        const ScreenRect r = widget_rect(*w, 1280, 720);
        for (const ControlRecord& c : gui.controls()) {
            if (c.kind == ControlKind::window) {
                continue;  // the pause window is drawn over everything while it is open
            }
            EXPECT_FALSE(overlap(r, {c.rect.x, c.rect.y, c.rect.width, c.rect.height}))
                << name << " covers \"" << c.caption << "\"";
        }
    }
    // The widget kit scales with the screen; the small screen keeps the same order.
    for (const auto& [width, height] : {std::pair{1280, 720}, std::pair{800, 600}}) {
        for (std::size_t i = 0; i < widgets.size(); ++i) {
            const ScreenRect a = widget_rect(*widgets[i].second, width, height);
            EXPECT_TRUE(a.x >= 0 && a.y >= 0 && a.x + a.w <= float(width) &&
                        a.y + a.h <= float(height))
                << widgets[i].first << " at " << width;
            for (std::size_t j = i + 1; j < widgets.size(); ++j) {
                const bool parts_of_the_bar =
                    widgets[i].first.starts_with("food") && widgets[j].first.starts_with("food");
                if (!parts_of_the_bar) {
                    EXPECT_FALSE(overlap(a, widget_rect(*widgets[j].second, width, height)))
                        << widgets[i].first << " and " << widgets[j].first << " at " << width;
                }
            }
        }
    }
}

}  // namespace
}  // namespace fintide::test
