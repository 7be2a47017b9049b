#include "content/online_content.h"

#include <cmath>

#include "content/advert_carriers.h"
#include "content/follow_camera.h"
#include "content/room_session.h"
#include "content/sea_map.h"
#include "content/shark_body.h"
#include "content/widget_builders.h"
#include "match/RoomMultiplayerMenu.h"
#include "match/food_path.h"
#include "platform/audio/audio.h"
#include "platform/core/engine.h"
#include "platform/core/vec_math.h"
#include "platform/gui/widgets.h"
#include "platform/input/virtual_joystick.h"
#include "platform/network/network.h"
#include "platform/physics/character_mover.h"
#include "platform/physics/collider.h"
#include "platform/render/camera.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/terrain.h"
#include "platform/spline/spline_follower.h"
#include "shark/destroy.h"
#include "shark/jidlo.h"
#include "shark/lunge.h"
#include "shark/prenosinfa2.h"
#include "shark/skriptnaMP.h"
#include "shark/zralok.h"

namespace fintide {

namespace {

constexpr float kPathHeight = 0.9f;  // as the single-player prey: level with the shark's mouth

// Two speeds are kept apart: `speed` moves the food along its path, while `swim_speed` sets the
// playback of its body animation. `length` becomes the height of a capsule laid along z, so it
// runs nose to tail.
struct FoodKind {
    const char* name;
    const char* mesh;
    int life;
    float speed, radius, length, swim_speed;
};
// Online food is small and quick to eat: a round is short and every bite should count.
const FoodKind kFood[4] = {
    {kOnlineFood[0], "swimmer", 25, 1.6f, 0.45f, 1.8f, 1.4f},
    {kOnlineFood[1], "dolphin", 25, 3.5f, 0.5f, 2.5f, 1.6f},
    {kOnlineFood[2], "squid", 0, 2.6f, 0.45f, 1.5f, 2.0f},
    {kOnlineFood[3], "diver", 25, 1.4f, 0.5f, 1.9f, 1.0f},
};

Object& make_food(Engine& engine, const FoodKind& kind) {
    Object& food = engine.create_object(kind.name);
    food.set_tag("jidlo");
    food.add<NetworkView>();
    auto& j = food.add<jidlo>();
    j.zivoty = kind.life;
    // This name must match the template registered at the end of this file, which builds the
    // remains.
    j.Fractured = Template{"remains_online"};
    auto& collider = food.add<CapsuleCollider>();
    collider.is_trigger = true;
    collider.axis = CapsuleCollider::Axis::z;
    collider.radius = kind.radius;
    collider.height = kind.length;
    auto& follower = food.add<SplineFollower>();
    follower.speed = kind.speed;
    // The path points do not repeat the first one at the end, so looping is what closes the
    // circuit.
    follower.end = SplineEnd::loop;
    food.add<FoodPath>();
    food.add<AudioSource>().clip = SoundClip{"bite"};
    // The visible body is a child, leaving the network view, collider and path follower together
    // on the root that moves.
    Object& body = engine.create_object("mesh", &food);
    body.add<SkinnedMeshRenderer>().mesh = kind.mesh;
    body.add<Animation>().speed = kind.swim_speed;
    return food;
}

// The player's shark as the room spawns it: the controller without hunger, tasks or levels
// (the stored mode is online), its own stick and camera, pose replication and score transfer.
Object& make_online_shark(Engine& engine) {
    Object& shark = make_shark_body(engine, kOnlineShark);
    shark.add<NetworkView>();

    // Owner-only parts, switched off on the other players' copies.
    Object& controls = engine.create_object("controls", &shark);
    auto& joystick = controls.add<VirtualJoystick>();
    joystick.controlled = shark.ref();
    joystick.axisY.speed = kSwimSpeed;
    joystick.axisX.speed = 110.0f;
    // Its sprite places the stick and scales it with the screen, as in single player.
    auto& stick = controls.add<Sprite>();
    stick.image = "joystick";
    stick.anchor = {0, 1, 0};
    stick.offset = {50, -270, 0};
    stick.size = {220, 220, 0};
    // A player with only a mouse or a finger bites with it, as in single player.
    make_button(engine, controls, "attack", "ATTACK", {1, 1, 0}, {-210, -210, 0}, {170, 170, 0})
        .bind(shark.ref(), "attack");
    Object& camera = engine.create_object("shark camera", &shark);
    camera.set_tag("MainCamera");
    camera.add<Camera>().far_clip = 300.0f;
    camera.add<FollowCamera>().target = shark.ref();
    Object& listener = engine.create_object("listener", &shark);

    auto& z = shark.add<zralok>();
    z.blood = Template{"blood"};
    z.klipy = {SoundClip{"attack1"}, SoundClip{"attack2"}, SoundClip{"jump"}};
    z.joystick = controls.get_ref<VirtualJoystick>();

    auto& sync = shark.add<skriptnaMP>();
    sync.obj = {controls.ref(), camera.ref(), listener.ref()};
    sync.player = shark.ref();
    shark.add<prenosinfa2>();
    add_sea_edge(shark);
    return shark;
}

Object& make_remains(Engine& engine) {
    Object& remains = engine.create_object("remains_online");
    remains.add<NetworkView>();
    auto& mesh = remains.add<MeshRenderer>();
    mesh.mesh = "remains";
    mesh.material.color = {0.55f, 0.12f, 0.1f, 1.0f};
    remains.add<destroy>();  // the owner removes them for the room after 5 s
    return remains;
}

// A closed loop of eight points around `centre`, just above the floor.
std::vector<Vec3> loop_points(Vec3 centre, float rx, float rz, float phase,
                              const SeaMapLayout& layout) {
    // Points are spaced 45 degrees apart on an ellipse. Only x and z of `centre` matter: the
    // height is sampled from the floor at each point, so the loop follows the slopes. Over a floor
    // at 2.0 a point lies at 2.9.
    std::vector<Vec3> points;
    for (int i = 0; i < 8; ++i) {
        const float a = phase + kTwoPi * float(i) / 8.0f;
        const float x = centre.x + rx * std::cos(a);
        const float z = centre.z + rz * std::sin(a);
        points.emplace_back(x, layout.floor_height(x, z) + kPathHeight, z);
    }
    return points;
}

}  // namespace

void build_online_content(Engine& engine, Object& online, const SeaMapLayout& layout) {
    RoomSessionLayout session;
    session.session_parent = &online;
    session.parent = &online;
    session.avatar = kOnlineShark;
    session.food.assign(std::begin(kOnlineFood), std::end(kOnlineFood));
    // Eight loops have their centres 45 degrees apart, alternately 14 and 20 units out, with
    // slightly different radii so they do not look alike. For i = 5 the centre is 20 units out at
    // 225 degrees, with radii 9 and 6.
    for (int i = 0; i < 8; ++i) {
        const float a = kTwoPi * float(i) / 8.0f;
        const float ring = 14.0f + 6.0f * float(i % 2);
        session.paths.push_back(loop_points({ring * std::cos(a), 0.0f, ring * std::sin(a)},
                                            7.0f + float(i % 3), 5.0f + float(i % 2), a, layout));
    }
    for (int team = 0; team < 2; ++team) {
        for (int i = 0; i < 3; ++i) {
            // Team 0 is centred on angle 0 and team 1 half a turn away, with places 0.08 of a turn
            // (28.8 degrees) apart. Team 1's first place is at 0.42 of a turn, or 151.2 degrees.
            const float a = kTwoPi * (float(team) * 0.5f + float(i - 1) * 0.08f);
            const float x = 24.0f * std::cos(a);
            const float z = 24.0f * std::sin(a);
            // Facing the middle of the sea.
            session.spawns[std::size_t(team)].push_back(
                {{x, layout.floor_height(x, z) + 0.8f, z},
                 glm::angleAxis(std::atan2(-x, -z), Vec3(0, 1, 0))});
        }
    }
    // From 40 up and 40 back, a direction falling one unit per unit forward meets height 0 at the
    // middle of the map.
    session.camera_position = {0.0f, 40.0f, -40.0f};
    session.camera_look = {0.0f, -1.0f, 1.0f};
    session.camera_far_clip = layout.camera_far_clip;
    session.camera_background = layout.water_colour;
    RoomMultiplayerMenu& room = build_room_session(engine, session);

    // A missing floor leaves the room with an empty terrain reference, and a missing quality
    // object leaves its slot as it was.
    Object* floor = engine.find("sea floor");
    room.teren = floor ? floor->get_ref<Terrain>() : Ref<Terrain>();
    if (Object* low = engine.find("quality low")) {
        room.Quality[0] = low->ref();
    }
    if (Object* high = engine.find("quality high")) {
        room.Quality[1] = high->ref();
    }

    build_advert_carriers(engine, online, "online adverts");
}

void register_online_templates(Engine& engine) {
    engine.templates().add(kOnlineShark, [](Engine& e) -> Object& { return make_online_shark(e); });
    for (const FoodKind& kind : kFood) {
        // Capturing `kind` by reference is sound because it refers to an element of `kFood`, which
        // lives as long as the program, not to a copy local to the loop.
        engine.templates().add(kind.name,
                               [&kind](Engine& e) -> Object& { return make_food(e, kind); });
    }
    engine.templates().add("remains_online", [](Engine& e) -> Object& { return make_remains(e); });
}

}  // namespace fintide
