#include "content/playground_map.h"

#include <cmath>
#include <string>

#include "content/effects_content.h"
#include "content/follow_camera.h"
#include "content/meshes/box_shape.h"
#include "content/room_session.h"
#include "content/shot_camera.h"
#include "content/widget_builders.h"
#include "creatures/playground_props.h"
#include "creatures/prenosinfa.h"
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
#include "platform/render/light.h"
#include "platform/render/mesh.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/terrain.h"
#include "platform/spline/spline_follower.h"
#include "shark/map_edge.h"

namespace fintide {

namespace {

constexpr int kBallViewId = 2;  // the room's one ball, rolled by the master
constexpr float kLawn = 22.0f;  // half the fenced lawn's side
// The lawn's height: the renderer's sea surface is at 30, and the playground is on dry land.
constexpr float kGround = 40.0f;

using Colour = glm::vec4;

// ---- meshes ------------------------------------------------------------------------------

template <class F>
MeshLibrary::Builder built(F f) {
    // The callable is copied into the returned builder, because the library may run it long after
    // this function has returned. Each run starts from an empty mesh, and `b` writes into `m`, so
    // `m` is returned only after `f` has finished.
    return [f] {
        MeshData m;
        MeshBuilder b(m);
        f(b);
        return m;
    };
}

// One side of the lawn's picket fence along x, centred on the origin, standing on y = 0:
// pointed white pickets on two rails, a stouter post every few metres.
MeshData fence_side() {
    MeshData m;
    MeshBuilder b(m);
    const Colour paint{0.96f, 0.95f, 0.9f, 1}, post{0.85f, 0.83f, 0.78f, 1};
    const Colour rail{0.8f, 0.78f, 0.72f, 1};
    const float half = kLawn, w = 0.06f, d = 0.025f;
    for (float y : {0.28f, 0.7f}) {
        add_box(b, {-half, y, -0.06f}, {half, y + 0.08f, -0.02f}, rail);
    }
    for (float x = -half; x <= half + 0.01f; x += 0.3f) {
        add_box(b, {x - w, 0.0f, -d}, {x + w, 0.86f, d}, paint);
        // The point: a wedge over the picket, front and back, and its two slopes.
        for (float z : {d, -d}) {
            const Vec3 l(x - w, 0.86f, z), r(x + w, 0.86f, z), t(x, 1.0f, z);
            if (z > 0.0f) {
                b.triangle(l, t, r, paint);
            } else {
                b.triangle(r, t, l, paint);
            }
        }
        b.quad({x - w, 0.86f, -d}, {x, 1.0f, -d}, {x, 1.0f, d}, {x - w, 0.86f, d}, paint);
        b.quad({x + w, 0.86f, d}, {x, 1.0f, d}, {x, 1.0f, -d}, {x + w, 0.86f, -d}, paint);
    }
    for (float x = -half; x <= half + 0.01f; x += half / 8.0f) {
        add_box(b, {x - 0.07f, 0.0f, -0.1f}, {x + 0.07f, 1.05f, 0.04f}, post);
    }
    return m;
}

void register_playground_meshes(MeshLibrary& lib) {
    const Colour white{1, 1, 1, 1};
    lib.add("pg_fence", fence_side);
    lib.add("pg_box", built([=](MeshBuilder& b) { add_box(b, Vec3(-0.5f), Vec3(0.5f), white); }));
    lib.add("pg_ball",
            built([=](MeshBuilder& b) { b.ellipsoid(Vec3(0.0f), Vec3(0.5f), white, 8, 12); }));
    lib.add(
        "pg_kitten", built([](MeshBuilder& b) {
            const Colour fur{1.0f, 0.62f, 0.25f, 1}, pale{1.0f, 0.9f, 0.75f, 1};
            b.ellipsoid({0, 0.45f, 0}, {0.32f, 0.3f, 0.5f}, fur, 6, 10);
            b.ellipsoid({0, 0.8f, 0.45f}, {0.25f, 0.23f, 0.23f}, fur, 6, 10);
            b.ellipsoid({0, 0.75f, 0.65f}, {0.1f, 0.08f, 0.06f}, pale, 4, 6);
            b.double_triangle({-0.2f, 0.95f, 0.45f}, {-0.06f, 0.98f, 0.45f}, {-0.15f, 1.15f, 0.42f},
                              fur);
            b.double_triangle({0.06f, 0.98f, 0.45f}, {0.2f, 0.95f, 0.45f}, {0.15f, 1.15f, 0.42f},
                              fur);
            for (float x : {-0.18f, 0.18f}) {
                for (float z : {-0.3f, 0.3f}) {
                    add_box(b, {x - 0.06f, 0.0f, z - 0.06f}, {x + 0.06f, 0.25f, z + 0.06f}, pale);
                }
            }
            add_box(b, {-0.04f, 0.5f, -0.9f}, {0.04f, 0.58f, -0.45f}, fur);  // tail
        }));
    lib.add("pg_gnome", built([](MeshBuilder& b) {
                b.ellipsoid({0, 0.35f, 0}, {0.25f, 0.35f, 0.25f}, {0.2f, 0.35f, 0.8f, 1}, 6, 8);
                b.ellipsoid({0, 0.8f, 0}, {0.17f, 0.17f, 0.17f}, {1, 0.85f, 0.7f, 1}, 6, 8);
                // The pointed hat stands on the head (a loft would run along z, lying down).
                const Colour hat{0.9f, 0.1f, 0.1f, 1};
                const Vec3 tip{0.0f, 1.4f, 0.0f};
                for (int i = 0; i < 8; ++i) {
                    const float a0 = kTwoPi * float(i) / 8.0f;
                    const float a1 = kTwoPi * float(i + 1) / 8.0f;
                    b.double_triangle({0.19f * std::cos(a0), 0.9f, 0.19f * std::sin(a0)},
                                      {0.19f * std::cos(a1), 0.9f, 0.19f * std::sin(a1)}, tip, hat);
                }
            }));
    lib.add("pg_slide", built([](MeshBuilder& b) {
                const Colour frame{0.85f, 0.85f, 0.9f, 1}, chute{0.95f, 0.3f, 0.2f, 1};
                add_box(b, {-0.6f, 0.0f, -2.1f}, {-0.5f, 2.2f, -2.0f}, frame);
                add_box(b, {0.5f, 0.0f, -2.1f}, {0.6f, 2.2f, -2.0f}, frame);
                add_box(b, {-0.6f, 2.0f, -2.4f}, {0.6f, 2.1f, -1.8f}, frame);
                b.quad({-0.5f, 2.05f, -1.8f}, {0.5f, 2.05f, -1.8f}, {0.5f, 0.1f, 2.0f},
                       {-0.5f, 0.1f, 2.0f}, chute);
                b.quad({-0.5f, 2.0f, -1.8f}, {-0.5f, 0.05f, 2.0f}, {0.5f, 0.05f, 2.0f},
                       {0.5f, 2.0f, -1.8f}, chute);
            }));
    lib.add("pg_disc", built([](MeshBuilder& b) {
                b.ellipsoid(Vec3(0.0f), {0.5f, 0.08f, 0.5f}, {1, 1, 1, 1}, 3, 16);
            }));
    // A roundabout: a round deck, a centre post and four hand rails.
    lib.add("pg_roundabout", built([](MeshBuilder& b) {
                const Colour deck{0.2f, 0.75f, 0.35f, 1}, metal{0.85f, 0.85f, 0.9f, 1},
                    rail{0.95f, 0.8f, 0.15f, 1};
                b.ellipsoid({0, 0.12f, 0}, {2.0f, 0.1f, 2.0f}, deck, 3, 24);
                add_box(b, {-0.06f, 0.1f, -0.06f}, {0.06f, 1.0f, 0.06f}, metal);
                for (int i = 0; i < 4; ++i) {
                    const float a = kTwoPi * float(i) / 4.0f;
                    const Vec3 out{std::cos(a) * 1.6f, 0.0f, std::sin(a) * 1.6f};
                    add_box(b, out + Vec3(-0.04f, 0.15f, -0.04f), out + Vec3(0.04f, 0.85f, 0.04f),
                            metal);
                    const Vec3 lo = glm::min(out, Vec3(0.0f)) + Vec3(-0.04f, 0.8f, -0.04f);
                    const Vec3 hi = glm::max(out, Vec3(0.0f)) + Vec3(0.04f, 0.88f, 0.04f);
                    add_box(b, lo, hi, rail);
                }
            }));
    // A trampoline: a dark mat in a padded blue rim on four legs.
    lib.add("pg_trampoline", built([](MeshBuilder& b) {
                const Colour rim{0.2f, 0.45f, 0.95f, 1}, mat{0.12f, 0.12f, 0.16f, 1},
                    legs{0.6f, 0.6f, 0.65f, 1};
                for (int i = 0; i < 4; ++i) {
                    const float a = kTwoPi * (float(i) + 0.5f) / 4.0f;
                    const Vec3 at{std::cos(a) * 1.1f, 0.0f, std::sin(a) * 1.1f};
                    add_box(b, at + Vec3(-0.05f, 0.0f, -0.05f), at + Vec3(0.05f, 0.45f, 0.05f),
                            legs);
                }
                b.ellipsoid({0, 0.48f, 0}, {1.5f, 0.1f, 1.5f}, rim, 3, 24);
                b.ellipsoid({0, 0.5f, 0}, {1.25f, 0.1f, 1.25f}, mat, 3, 24);
            }));
    lib.add("pg_board", built([](MeshBuilder& b) {
                add_box(b, {-0.22f, 0.08f, -0.55f}, {0.22f, 0.12f, 0.55f}, {0.3f, 0.2f, 0.5f, 1});
                for (float z : {-0.38f, 0.38f}) {
                    add_box(b, {-0.2f, 0.0f, z - 0.05f}, {0.2f, 0.08f, z + 0.05f}, {1, 1, 1, 1});
                }
            }));
}

// ---- scene pieces --------------------------------------------------------------------------

Object& prop(Engine& engine, Object* parent, const std::string& name, const std::string& mesh,
             Vec3 at, Vec3 scale, Colour colour) {
    // `parent` may be null, which makes a top-level object. The returned root is the place for
    // colliders, tags and scripts.
    Object& o = engine.create_object(name, parent);
    o.set_position(at);
    Object& look = engine.create_object("mesh", &o);
    look.set_local_position(Vec3(0.0f));  // a new child keeps its world place: the origin
    // The scale goes on the mesh child, not the root. Colliders and children added to the returned
    // object are therefore given in plain units and are not stretched with the picture.
    look.set_local_scale(scale);
    auto& r = look.add<MeshRenderer>();
    r.mesh = mesh;
    r.material.color = colour;
    return o;
}

// The radius and centre are in the object's own unscaled units. Solid colliders are added directly
// instead, since this helper makes the sphere one that detects overlaps without blocking.
SphereCollider& trigger(Object& o, float radius, Vec3 centre = Vec3(0.0f)) {
    auto& c = o.add<SphereCollider>();
    c.is_trigger = true;
    c.radius = radius;
    c.center = centre;
    return c;
}

// What the pet's behaviours point at, filled in as make_pet builds the parts.
struct PetParts {
    Object* board = nullptr;
    Object* bowl = nullptr;
    Object* stick = nullptr;
    Object* skate_buttons = nullptr;
    Object* eating = nullptr;
    Object* camera = nullptr;
    Label* food_caption = nullptr;
    Slider* food_bar = nullptr;
    Label* hunger = nullptr;
    Label* countdown = nullptr;
};

// How the pet moves, collides and sounds on every copy.
void add_pet_body(Object& pet) {
    pet.add<NetworkView>();
    auto& mover = pet.add<CharacterMover>();
    mover.radius = 0.4f;
    mover.height = 1.0f;
    mover.center = {0.0f, 0.5f, 0.0f};
    // Solid, so the playground's triggers see it; its own mover ignores it.
    auto& body_collider = pet.add<SphereCollider>();
    body_collider.radius = 0.45f;
    body_collider.center = {0.0f, 0.5f, 0.0f};
    pet.add<AudioSource>();
    pet.add<Animation>().clip = "A_idle";
    // Turned back from the fence before it bumps into it.
    auto& edge = pet.add<MapEdge>();
    edge.half_size = {kLawn - 0.5f, 0.0f, kLawn - 0.5f};
    edge.soft = 4.0f;
}

// The kitten, and the skateboard and bowl it shows while riding and eating.
void add_pet_looks(Engine& engine, Object& pet, PetParts& parts) {
    Object& look = engine.create_object("mesh", &pet);
    auto& kitten = look.add<MeshRenderer>();
    kitten.mesh = "pg_kitten";
    kitten.shadow = 1.1f;
    Object& board = engine.create_object("board", &pet);
    board.add<MeshRenderer>().mesh = "pg_board";
    board.set_active(false);
    Object& bowl = engine.create_object("miska", &pet);
    bowl.set_local_position({0.0f, 0.0f, 0.9f});
    bowl.set_local_scale({0.7f, 1.5f, 0.7f});
    auto& bowl_mesh = bowl.add<MeshRenderer>();
    bowl_mesh.mesh = "pg_disc";
    bowl_mesh.material.color = {0.9f, 0.2f, 0.3f, 1};
    bowl.set_active(false);
    parts.board = &board;
    parts.bowl = &bowl;
}

void add_pet_stick(Engine& engine, Object& controls, Object& pet, PetParts& parts) {
    Object& stick_object = engine.create_object("joystick", &controls);
    auto& stick = stick_object.add<VirtualJoystick>();
    stick.controlled = pet.ref();
    stick.axisY.speed = 1.3f;
    stick.axisX.speed = 90.0f;
    // Its sprite places the stick and scales it with the screen, as on the sea maps.
    auto& stick_place = stick_object.add<Sprite>();
    stick_place.image = "joystick";
    stick_place.anchor = {0, 1, 0};
    stick_place.offset = {50, -270, 0};
    stick_place.size = {220, 220, 0};
    parts.stick = &stick_object;
}

// The food bar sits at the bottom in the middle, between the stick and the riding buttons:
// the room's scoreboard, clock and leader line fill the top of the screen.
void add_food_bar(Engine& engine, Object& controls, PetParts& parts) {
    Object& food_panel = engine.create_object("food panel", &controls);
    auto& panel = food_panel.add<Sprite>();
    panel.anchor = {0.5f, 1, 0};
    panel.offset = {-170, -112, 0};
    panel.size = {340, 96, 0};
    panel.color = {0.0f, 0.05f, 0.1f, 0.45f};
    auto& caption = make_label(engine, controls, "food caption", {0.5f, 1, 0}, {-150, -108, 0},
                               {300, 40, 0}, 25, "food");
    caption.align = Label::Align::center;
    Object& food_bar = engine.create_object("food bar", &controls);
    auto& slider = food_bar.add<Slider>();
    slider.anchor = {0.5f, 1, 0};
    slider.offset = {-150, -64, 0};
    slider.size = {300, 36, 0};
    slider.color = {0.95f, 0.6f, 0.15f, 1.0f};
    slider.set_value(120.0f / prenosinfa::kFullFood);
    parts.food_caption = &caption;
    parts.food_bar = &slider;
}

void add_skate_buttons(Engine& engine, Object& controls, Object& pet, PetParts& parts) {
    Object& skate_buttons = engine.create_object("skate icon", &controls);
    Button& on = make_button(engine, skate_buttons, "skate", "SKATE", {1, 1, 0}, {-200, -230, 0},
                             {170, 90, 0});
    Button& off = make_button(engine, skate_buttons, "get off", "GET OFF", {1, 1, 0},
                              {-200, -130, 0}, {170, 80, 0});
    on.bind(pet.ref(), "Skate");
    off.bind(pet.ref(), "SkateZesednout");
    parts.skate_buttons = &skate_buttons;
}

void add_eating_screen(Engine& engine, Object& controls, PetParts& parts) {
    Object& eating = engine.create_object("eating", &controls);
    auto& shade = eating.add<Sprite>();
    // Under the pet, not over it: the player watches it eat. The stick and the riding buttons
    // are hidden meanwhile, and the top of the screen is the room's.
    shade.anchor = {0.5f, 0.5f, 0};
    shade.offset = {-380, 100, 0};
    shade.size = {760, 140, 0};
    shade.color = {0, 0, 0, 0.55f};
    auto& hunger = make_label(engine, eating, "hunger", {0.5f, 0.5f, 0}, {-360, 110, 0},
                              {720, 40, 0}, 22, "Your kitten is hungry.");
    hunger.align = Label::Align::center;
    auto& countdown = make_label(engine, eating, "countdown", {0.5f, 0.5f, 0}, {-200, 158, 0},
                                 {400, 60, 0}, 40, "");
    countdown.align = Label::Align::center;
    eating.set_active(false);
    parts.eating = &eating;
    parts.hunger = &hunger;
    parts.countdown = &countdown;
}

void add_pet_camera(Engine& engine, Object& pet, PetParts& parts) {
    Object& camera = engine.create_object("pet camera", &pet);
    camera.set_tag("MainCamera");
    auto& cam = camera.add<Camera>();
    cam.far_clip = 200.0f;
    cam.background = {0.55f, 0.78f, 0.95f, 1.0f};
    auto& follow = camera.add<FollowCamera>();
    follow.target = pet.ref();
    pet.add<ShotSubject>().framing = {0.35f, 0.3f, 2.5f};  // a kitten, not a shark
    follow.distance = 4.5f;
    follow.height = 2.2f;
    follow.look_ahead = 1.5f;
    parts.camera = &camera;
}

void add_pet_behaviours(Object& pet, Object& controls, const PetParts& parts) {
    auto& p = pet.add<prenosinfa>();
    p.player = pet.ref();
    p.joystick = parts.stick->ref();
    p.joystick2 = parts.stick->get_ref<VirtualJoystick>();
    p.skateIcon = parts.skate_buttons->ref();
    p.GUIzrani = parts.eating->ref();
    p.miska = parts.bowl->ref();
    p.casLabel = {parts.countdown->object().get_ref<Label>(),
                  parts.hunger->object().get_ref<Label>(),
                  parts.food_caption->object().get_ref<Label>()};
    p.foodSlider = parts.food_bar->object().get_ref<Slider>();
    p.zraniZvuk = SoundClip{"bite"};
    p.ChramstZvuk = SoundClip{"attack1"};

    auto& skate = pet.add<PetSkateboard>();
    skate.board = parts.board->ref();
    skate.stick = parts.stick->get_ref<VirtualJoystick>();
    pet.add<OwnerOnlyParts>().parts = {controls.ref(), parts.camera->ref()};
}

// The player's pet as the room spawns it. Everything under "controls" and the camera belong
// to the owner; other players' copies switch them off and glide to the replicated pose.
Object& make_pet(Engine& engine) {
    Object& pet = engine.create_object(kPetTemplate);
    add_pet_body(pet);
    PetParts parts;
    add_pet_looks(engine, pet, parts);
    Object& controls = engine.create_object("controls", &pet);
    add_pet_stick(engine, controls, pet, parts);
    add_food_bar(engine, controls, parts);
    add_skate_buttons(engine, controls, pet, parts);
    add_eating_screen(engine, controls, parts);
    add_pet_camera(engine, pet, parts);
    add_pet_behaviours(pet, controls, parts);
    return pet;
}

// A food item the room drops; it wanders a lawn path until a pet eats it.
Object& make_food_item(Engine& engine, const char* name, Colour colour, Vec3 scale) {
    Object& item = engine.create_object(name);
    item.set_tag("multiItem");
    item.add<NetworkView>();
    trigger(item, 0.5f, {0.0f, 0.4f, 0.0f});
    auto& follower = item.add<SplineFollower>();
    follower.speed = 0.8f;
    follower.end = SplineEnd::loop;
    item.add<FoodPath>();
    Object& look = engine.create_object("mesh", &item);
    look.set_local_position({0.0f, 0.35f, 0.0f});
    look.set_local_scale(scale);
    auto& r = look.add<MeshRenderer>();
    r.mesh = "pg_ball";
    r.material.color = colour;
    r.shadow = 0.9f;
    return item;
}

// The lawn, its fence and the sun, under `world`; returns the sun.
Object& build_lawn(Engine& engine, Object& world) {
    Object& lawn = engine.create_object("lawn", &world);
    auto& ground = lawn.add<TerrainCollider>();
    ground.size = {2 * kLawn + 20.0f, 10.0f, 2 * kLawn + 20.0f};
    lawn.set_position({-kLawn - 10.0f, 0.0f, -kLawn - 10.0f});
    auto& ground_look = lawn.add<Terrain>();
    ground_look.surface = "grass";
    ground_look.under_sea = false;
    for (int side = 0; side < 4; ++side) {
        const bool along_x = side % 2 == 0;
        const float at = side < 2 ? kLawn : -kLawn;
        Object& fence =
            prop(engine, &world, "fence " + std::to_string(side + 1), "pg_fence",
                 along_x ? Vec3(0, 0.5f, at) : Vec3(at, 0.5f, 0), Vec3(1.0f), {1, 1, 1, 1});
        // The mesh stands on the ground, its rails on the lawn's side.
        Object& look = *fence.children().front();
        look.set_local_position({0.0f, -0.5f, 0.0f});
        look.set_local_rotation(glm::angleAxis(kTwoPi * 0.25f * float(side), Vec3(0, 1, 0)));
        auto& wall = fence.add<BoxCollider>();
        wall.size = along_x ? Vec3(2 * kLawn, 1, 0.3f) : Vec3(0.3f, 1, 2 * kLawn);
    }
    Object& sun = engine.create_object("sunlight", &world);
    sun.set_rotation(
        glm::quatLookAtLH(glm::normalize(Vec3(0.4f, -1.0f, 0.3f)), Vec3(0.0f, 0.0f, 1.0f)));
    sun.add<Light>().color = {1.0f, 0.97f, 0.9f, 1.0f};
    return sun;
}

void build_feeding_place(Engine& engine, Object& play) {
    // The feeding spot is a top-level object: the pet is put at its local position.
    // Wide enough for every place a meal puts the pet: up to two units either side.
    Object& spot = prop(engine, nullptr, "feeding spot", "pg_disc", {0, kGround + 0.02f, -16},
                        {7, 0.3f, 2.6f}, {0.9f, 0.8f, 0.6f, 1});
    spot.set_tag("Respawn");
    prop(engine, &play, "bowl", "pg_disc", {2.6f, 0.05f, -17.2f}, {0.8f, 1.6f, 0.8f},
         {0.2f, 0.5f, 0.9f, 1});
}

void build_ball(Engine& engine, Object& play) {
    Object& ball =
        prop(engine, &play, "ball", "pg_ball", {4, 0.6f, 4}, Vec3(1.2f), {1.0f, 0.85f, 0.1f, 1});
    ball.set_tag("Ball");
    ball.get_in_children<MeshRenderer>()->shadow = 1.4f;
    ball.add<SphereCollider>().radius = 0.6f;  // solid: its reward is a collision
    Object& reach = engine.create_object("ball reach", &ball);
    reach.set_local_position(Vec3(0.0f));
    trigger(reach, 1.0f);
    reach.add<NetworkView>().view_id = kBallViewId;
    reach.add<PlaygroundBall>().ball = ball.ref();
}

// The gnomes and the squeaky toys.
void build_toys(Engine& engine, Object& play) {
    const Vec3 gnomes[3] = {{-8, 0, 10}, {9, 0, 12}, {-15, 0, -4}};
    for (int i = 0; i < 3; ++i) {
        Object& g = prop(engine, &play, "gnome " + std::to_string(i + 1), "pg_gnome", gnomes[i],
                         Vec3(1.6f), {1, 1, 1, 1});
        g.set_tag("gnome");
        g.get_in_children<MeshRenderer>()->shadow = 1.0f;
        trigger(g, 0.8f, {0, 0.8f, 0});
    }
    // Away from the spawn points, so no pet is paid for arriving.
    const std::pair<const char*, Vec3> toys[2] = {{"Pisk1", {-10, 0.25f, 3}},
                                                  {"Pisk2", {7, 0.25f, -11}}};
    for (const auto& [name, at] : toys) {
        Object& t = prop(engine, &play, name, "pg_ball", at, Vec3(0.8f), {0.95f, 0.3f, 0.7f, 1});
        trigger(t, 0.5f);
    }
}

// The slides, the roundabout, the trampoline, the teleport and the skateboard.
void build_rides(Engine& engine, Object& play) {
    const Vec3 slides[4] = {{-16, 0, 14}, {16, 0, 14}, {-16, 0, -14}, {16, 0, -12}};
    for (int i = 0; i < 4; ++i) {
        Object& s = prop(engine, &play, "slide " + std::to_string(i + 1), "pg_slide", slides[i],
                         Vec3(1.0f), {1, 1, 1, 1});
        s.set_rotation(glm::angleAxis(kTwoPi * float(i) / 4.0f, Vec3(0, 1, 0)));
        Object& t = engine.create_object("trigger_skluzavka" + std::to_string(i + 1), &s);
        t.set_local_position({0, 0, 2.2f});  // at the foot of the chute
        trigger(t, 0.9f);
    }
    Object& roundabout =
        prop(engine, &play, "kolotoc", "pg_roundabout", {0, 0, 8}, Vec3(1.0f), {1, 1, 1, 1});
    trigger(roundabout, 2.0f, {0, 0.3f, 0});
    Object& trampoline =
        prop(engine, &play, "trampolina", "pg_trampoline", {10, 0, 0}, Vec3(1.0f), {1, 1, 1, 1});
    trigger(trampoline, 1.5f, {0, 0.3f, 0});
    Object& teleport = prop(engine, &play, "teleport", "pg_disc", {-18, 0.05f, 18}, {2, 2, 2},
                            {0.5f, 0.2f, 1.0f, 1});
    teleport.set_tag("teleport");
    trigger(teleport, 1.0f);
    Object& skateboard =
        prop(engine, &play, "skateboard", "pg_board", {-6, 0, -12}, Vec3(1.0f), {1, 1, 1, 1});
    trigger(skateboard, 0.7f);
    skateboard.add<SkateboardProp>();
}

// The room: the pets, the food drops, the paths they wander and the spawn points.
void build_room(Engine& engine) {
    Object& online = engine.create_object("online");
    RoomSessionLayout session;
    session.session_parent = &online;
    session.parent = &online;
    session.avatar = kPetTemplate;
    session.food.assign(std::begin(kPlaygroundFood), std::end(kPlaygroundFood));
    for (int i = 0; i < 3; ++i) {
        std::vector<Vec3>& points = session.paths.emplace_back();
        const float r = 6.0f + 5.0f * float(i);
        for (int k = 0; k < 8; ++k) {
            const float a = kTwoPi * (float(k) + 0.3f * float(i)) / 8.0f;
            points.emplace_back(r * std::cos(a), kGround, r * std::sin(a));
        }
    }
    for (int team = 0; team < 2; ++team) {
        for (int i = 0; i < 3; ++i) {
            const float x = float(i - 1) * 4.0f;
            const float z = team == 0 ? -6.0f : 2.0f;
            session.spawns[std::size_t(team)].push_back({{x, kGround, z}});
        }
    }
    session.camera_position = {0.0f, kGround + 17.0f, -27.0f};
    session.camera_look = {0.0f, -0.75f, 1.0f};
    session.camera_far_clip = 200.0f;
    session.camera_background = {0.55f, 0.78f, 0.95f, 1.0f};
    build_room_session(engine, session);
}

void build_playground(Engine& engine) {
    if (auto* meshes = engine.find_service<MeshLibrary>(); meshes && !meshes->has("pg_box")) {
        register_playground_meshes(*meshes);
    }
    Object& world = engine.create_object("world");
    Object& sun = build_lawn(engine, world);
    // Names and tags are what the pet reacts to.
    Object& play = engine.create_object("playground");
    build_feeding_place(engine, play);
    build_ball(engine, play);
    build_toys(engine, play);
    build_rides(engine, play);
    build_room(engine);

    // Built round the origin, then lifted; children keep their places relative to the groups.
    world.set_position({0.0f, kGround, 0.0f});
    play.set_position({0.0f, kGround, 0.0f});

    for (Object* lit : {&play, &world}) {
        for (Object* child : lit->children()) {
            for (Object* part : child->children()) {
                if (part->get<MeshRenderer>()) {
                    add_light_sync(*part, sun.get<Light>());
                }
            }
        }
    }
}

}  // namespace

void register_playground(Engine& engine) {
    engine.templates().add(kPetTemplate, [](Engine& e) -> Object& { return make_pet(e); });
    // Colours and scales are matched to the food names by index, so the three lists must keep the
    // same order and length.
    const Colour colours[4] = {
        {0.5f, 0.7f, 0.9f, 1}, {0.7f, 0.7f, 0.75f, 1}, {0.95f, 0.92f, 0.85f, 1}, {1, 1, 1, 1}};
    const Vec3 scales[4] = {
        {0.5f, 0.3f, 0.8f}, {0.5f, 0.6f, 0.5f}, {0.8f, 0.25f, 0.3f}, {0.4f, 0.7f, 0.4f}};
    for (int i = 0; i < 4; ++i) {
        const char* name = kPlaygroundFood[i];
        const Colour c = colours[i];
        const Vec3 s = scales[i];
        // The builder runs after the loop has ended, so the colour and scale, which are local to
        // one turn, are captured by value.
        engine.templates().add(
            name, [name, c, s](Engine& e) -> Object& { return make_food_item(e, name, c, s); });
    }
    engine.scenes().add(kPlaygroundScene, [](Engine& e) { build_playground(e); });
}

}  // namespace fintide
