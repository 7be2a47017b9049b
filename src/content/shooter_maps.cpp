#include "content/shooter_maps.h"

#include <cmath>
#include <string>

#include "avatars/DrawPlayerName.h"
#include "avatars/PlayerDamage.h"
#include "avatars/PlayerNetworkController.h"
#include "avatars/avatar_pose.h"
#include "avatars/explosive_barrel.h"
#include "avatars/gun_effects.h"
#include "avatars/pause_hidden_hud.h"
#include "avatars/shooter_controls.h"
#include "avatars/shooter_grenades.h"
#include "content/effects_content.h"
#include "content/online_content.h"
#include "content/room_session.h"
#include "content/shot_camera.h"
#include "content/team_colours.h"
#include "content/widget_builders.h"
#include "lobby/ConnectMenu.h"
#include "match/RoomMultiplayerMenu.h"
#include "match/food_path.h"
#include "platform/core/engine.h"
#include "platform/gui/widgets.h"
#include "platform/physics/character_mover.h"
#include "platform/physics/collider.h"
#include "platform/render/camera.h"
#include "platform/render/light.h"
#include "platform/render/mesh.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/pose.h"
#include "platform/render/terrain.h"
#include "platform/spline/spline_follower.h"

namespace fintide {

namespace {

constexpr float kArenaHalf = 40.0f;
constexpr float kDeadZoneY = -25.0f;
constexpr int kFirstBarrelViewId = 100;  // scene views of the tanks: 100, 101, ...
constexpr const char* kGull = "gull";

// A unit cube, white so the material colour shows, with simple trim: a darker plinth where it
// meets the ground, a pale coping along its top edge, and a lighter top.
MeshData box_mesh() {
    MeshData m;
    MeshBuilder b(m);
    const float bands[] = {-0.5f, -0.38f, 0.42f, 0.5f};
    const glm::vec4 shades[] = {
        {0.62f, 0.6f, 0.58f, 1.0f}, glm::vec4(1.0f), {1.18f, 1.16f, 1.12f, 1.0f}};
    for (int i = 0; i < 3; ++i) {
        const Vec3 lo(-0.5f, bands[i], -0.5f), hi(0.5f, bands[i + 1], 0.5f);
        // Sides only: the band boxes' inner tops and bottoms would be hidden anyway.
        const Vec3 p[8] = {{lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, hi.y, lo.z},
                           {lo.x, hi.y, lo.z}, {lo.x, lo.y, hi.z}, {hi.x, lo.y, hi.z},
                           {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z}};
        b.quad(p[0], p[3], p[2], p[1], shades[i]);
        b.quad(p[4], p[5], p[6], p[7], shades[i]);
        b.quad(p[0], p[4], p[7], p[3], shades[i]);
        b.quad(p[1], p[2], p[6], p[5], shades[i]);
    }
    const Vec3 top[4] = {
        {-0.5f, 0.5f, -0.5f}, {-0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, -0.5f}};
    b.quad(top[0], top[1], top[2], top[3], {1.25f, 1.25f, 1.2f, 1.0f});
    b.quad({-0.5f, -0.5f, -0.5f}, {0.5f, -0.5f, -0.5f}, {0.5f, -0.5f, 0.5f}, {-0.5f, -0.5f, 0.5f},
           glm::vec4(0.6f));
    return m;
}

// An upright drum of radius 0.5 and height 1, standing on its base at y = 0, with a band.
MeshData drum_mesh() {
    MeshData m;
    MeshBuilder b(m);
    constexpr int kSides = 14;
    const glm::vec4 paint(1.0f);
    const glm::vec4 band(1.0f, 0.85f, 0.2f, 1.0f);
    const float rings[] = {0.0f, 0.62f, 0.74f, 1.0f};
    for (int i = 0; i < kSides; ++i) {
        const float a0 = 6.2831853f * float(i) / kSides;
        const float a1 = 6.2831853f * float(i + 1) / kSides;
        const Vec3 p0(0.5f * std::sin(a0), 0.0f, 0.5f * std::cos(a0));
        const Vec3 p1(0.5f * std::sin(a1), 0.0f, 0.5f * std::cos(a1));
        for (int r = 0; r < 3; ++r) {
            const Vec3 lo(0.0f, rings[r], 0.0f);
            const Vec3 hi(0.0f, rings[r + 1], 0.0f);
            b.quad(p0 + lo, p1 + lo, p1 + hi, p0 + hi, r == 1 ? band : paint);
        }
        b.triangle(Vec3(0.0f, 1.0f, 0.0f), p0 + Vec3(0, 1, 0), p1 + Vec3(0, 1, 0), paint * 0.8f);
    }
    return m;
}

Quat look_along(Vec3 dir) {
    return glm::quatLookAtLH(glm::normalize(dir), Vec3(0.0f, 1.0f, 0.0f));
}

Object& make_box(Engine& engine, Object& parent, const std::string& name, Vec3 at, Vec3 size,
                 glm::vec4 colour, Quat rotation = Quat(1, 0, 0, 0)) {
    Object& o = engine.create_object(name, &parent);
    o.set_position(at);
    o.set_rotation(rotation);
    o.set_local_scale(size);
    auto& mesh = o.add<MeshRenderer>();
    mesh.mesh = "sp_box";
    mesh.material.color = colour;
    // The collider's size is in the object's scaled space: a unit box scaled to `size`.
    o.add<BoxCollider>().size = Vec3(1.0f);
    return o;
}

// ---- the avatar ----

// What the avatar's behaviours point at, filled in as make_shooter builds the parts.
struct ShooterParts {
    Object* body = nullptr;
    Posture* pose = nullptr;
    Object* marks = nullptr;
    Object* torso_box = nullptr;
    Object* head_box = nullptr;
    Object* look = nullptr;
    Object* eye = nullptr;
    Object* tag_point = nullptr;
    Object* weapons = nullptr;
    Object* gun = nullptr;
    Object* arms = nullptr;
    Object* camera = nullptr;
    Object* hud = nullptr;
    Label* hit_points = nullptr;
    Label* rounds = nullptr;
};

void add_shooter_motion(Object& avatar) {
    avatar.add<NetworkView>();
    auto& mover = avatar.add<CharacterMover>();
    mover.radius = 0.4f;
    mover.height = 1.8f;
    mover.center = {0.0f, 0.9f, 0.0f};
    // Senses the dead zone and thrown things on every copy.
    auto& sense = avatar.add<CapsuleCollider>();
    sense.is_trigger = true;
    sense.radius = 0.4f;
    sense.height = 1.8f;
    sense.center = {0.0f, 0.9f, 0.0f};
}

void add_shooter_figure(Engine& engine, Object& avatar, ShooterParts& parts) {
    Object& body = engine.create_object("body", &avatar);
    auto& figure = body.add<MeshRenderer>();
    figure.mesh = "shooter_figure";
    figure.shadow = 1.0f;
    parts.pose = &body.add<Posture>();
    Object& marks = engine.create_object("team marks", &body);
    marks.add<MeshRenderer>().mesh = "shooter_team_marks";
    parts.body = &body;
    parts.marks = &marks;
}

// Hit boxes: triggers on the template, solid on the other players' copies.
void add_hit_boxes(Engine& engine, Object& avatar, ShooterParts& parts) {
    Object& boxes = engine.create_object("hit boxes", &avatar);
    Object& torso_box = engine.create_object("hit torso", &boxes);
    auto& torso = torso_box.add<BoxCollider>();
    torso.is_trigger = true;
    torso.size = {0.7f, 1.5f, 0.5f};
    torso.center = {0.0f, 0.85f, 0.0f};
    Object& head_box = engine.create_object("hit head", &boxes);
    auto& skull = head_box.add<BoxCollider>();
    skull.is_trigger = true;
    skull.size = Vec3(0.42f);
    skull.center = {0.0f, 1.85f, 0.0f};
    parts.torso_box = &torso_box;
    parts.head_box = &head_box;
}

// Where the avatar looks, shoots from and shows its name.
void add_shooter_points(Engine& engine, Object& avatar, ShooterParts& parts) {
    Object& look = engine.create_object("look target", &avatar);
    look.set_local_position({0.0f, 1.6f, 3.0f});
    Object& eye = engine.create_object("eye", &avatar);
    eye.set_local_position({0.0f, 1.4f, 0.0f});  // chest high: level shots hit the torso
    Object& tag_point = engine.create_object("name tag point", &avatar);
    tag_point.set_local_position({0.0f, 2.3f, 0.0f});
    parts.look = &look;
    parts.eye = &eye;
    parts.tag_point = &tag_point;
}

// The machete and the gun in the figure's hand, and the arms' clip.
void add_held_weapons(Engine& engine, Object& avatar, ShooterParts& parts) {
    Object& weapons = engine.create_object("third person weapons", &avatar);
    weapons.set_local_position({0.35f, 1.1f, 0.35f});  // the figure's right hand at rest
    auto& grip = weapons.add<HeldByBone>();
    grip.figure = parts.body->ref();
    grip.bone = BoneRole::forearm_right;
    // A new child keeps its world place (the origin): put the models in the hand.
    Object& machete = engine.create_object(kShooterMelee, &weapons);
    machete.set_local_position(Vec3(0.0f));
    machete.add<MeshRenderer>().mesh = "machete";
    Object& gun = engine.create_object(kShooterGun, &weapons);
    gun.set_local_position(Vec3(0.0f));
    gun.add<MeshRenderer>().mesh = "gun";
    auto& shots = gun.add<GunEffects>();
    shots.shooter = avatar.ref();
    shots.eye = parts.eye->ref();
    Object& arms = engine.create_object("arms", &avatar);
    auto& arm_clip = arms.add<Animation>();
    arm_clip.clip = "idlemp5";
    parts.weapons = &weapons;
    parts.gun = &gun;
    parts.arms = &arms;
}

void add_shooter_camera(Engine& engine, Object& avatar, ShooterParts& parts) {
    // A shot from beside the player views the figure from head to knee, the gun in view.
    avatar.add<ShotSubject>().framing = {1.1f, 0.3f, 3.5f};
    Object& camera = engine.create_object("player camera", &avatar);
    camera.set_tag("MainCamera");
    camera.set_local_position({0.0f, 3.2f, -5.5f});
    camera.set_local_rotation(look_along({0.0f, -0.3f, 1.0f}));
    auto& cam = camera.add<Camera>();
    cam.far_clip = 400.0f;
    cam.background = {0.55f, 0.7f, 0.85f, 1.0f};
    parts.camera = &camera;
}

// The owner's HUD: a crosshair where a level shot from the chest is seen some 25 m ahead
// (above the middle: the camera looks down over the shoulder), and the hit points.
void add_shooter_hud(Engine& engine, Object& avatar, ShooterParts& parts) {
    Object& hud = engine.create_object("shooter hud", &avatar);
    hud.add<PauseHiddenHud>();
    make_label(engine, hud, "crosshair", {0.5f, 0.5f, 0.0f}, {-20.0f, -165.0f, 0.0f},
               {40.0f, 40.0f, 0.0f}, 30, "+")
        .align = Label::Align::center;
    make_label(engine, hud, "life caption", {0.5f, 1.0f, 0.0f}, {-250.0f, -60.0f, 0.0f},
               {120.0f, 40.0f, 0.0f}, 26, "LIFE")
        .align = Label::Align::right;
    parts.hit_points = &make_label(engine, hud, "zivoty", {0.5f, 1.0f, 0.0f},
                                   {-110.0f, -60.0f, 0.0f}, {100.0f, 40.0f, 0.0f}, 26, "100");
    make_label(engine, hud, "ammo caption", {0.5f, 1.0f, 0.0f}, {10.0f, -60.0f, 0.0f},
               {120.0f, 40.0f, 0.0f}, 26, "AMMO")
        .align = Label::Align::right;
    parts.rounds = &make_label(engine, hud, "ammo", {0.5f, 1.0f, 0.0f}, {150.0f, -60.0f, 0.0f},
                               {100.0f, 40.0f, 0.0f}, 26, "30");
    parts.hud = &hud;
}

// Life, name tag, moving, the weapons and the grenades.
void add_shooter_combat(Object& avatar, const ShooterParts& parts) {
    auto& damage = avatar.add<PlayerDamage>();
    damage.hp = 100.0f;
    damage.zivoty = parts.hit_points->object().get_ref<Label>();
    damage.ragdoll = Template{kShooterRagdoll};
    // A blow lands for tenths of these: 15 a torso shot, 40 a head shot.
    damage.hitBoxes = {{parts.torso_box->get_ref<Collider>(), 150.0f},
                       {parts.head_box->get_ref<Collider>(), 400.0f}};

    auto& tag = avatar.add<DrawPlayerName>();
    tag.positionDisplay = parts.tag_point->ref();

    auto& motor = avatar.add<ShooterMotor>();
    motor.mover = avatar.get_ref<CharacterMover>();
    auto& hands = avatar.add<ShooterWeapons>();
    // The machete: 35 a blow, four blows a life. The gun: the hit box's damage.
    // The gun: 30 rounds a load, 4.5 s of fire, 1.5 s to load again.
    hands.weapons = {{kShooterMelee, true, 350.0f, 2.2f, 0.6f},
                     {kShooterGun, false, 1.0f, 45.0f, 0.15f, 30, 1.5f}};
    hands.current = 1;
    hands.eye = parts.eye->ref();
    hands.effects = parts.gun->get_ref<GunEffects>();
    hands.ammo = parts.rounds->object().get_ref<Label>();
    // Kept on every copy: the other copies show its throws.
    auto& grenades = avatar.add<ShooterGrenades>();
    grenades.grenade = Template{kShooterGrenade};
    grenades.eye = parts.eye->ref();
}

// What the other players see of it: the replicated pose, the owner's parts switched off on
// their copies, and the team's colours.
void add_shooter_sync(Object& avatar, const ShooterParts& parts) {
    auto& motor = *avatar.get<ShooterMotor>();
    auto& hands = *avatar.get<ShooterWeapons>();
    auto& sync = avatar.add<PlayerNetworkController>();
    sync.lookTarget = parts.look->ref();
    sync.thirdPersonWeapons = parts.weapons->ref();
    sync.ruce = parts.arms->get_ref<Animation>();
    sync.drawPlayerName = avatar.get_ref<DrawPlayerName>();
    sync.playerDamage = avatar.get_ref<PlayerDamage>();
    sync.remoteObjectsToDeactivate = {parts.camera->ref(), parts.hud->ref()};
    sync.remoteScriptsToDeactivate = {Ref<Behaviour>(avatar.weak_from_this(), &motor),
                                      Ref<Behaviour>(avatar.weak_from_this(), &hands)};
    hands.controller = avatar.get_ref<PlayerNetworkController>();
    auto& posing = avatar.add<AvatarPose>();
    posing.controller = avatar.get_ref<PlayerNetworkController>();
    posing.grenades = avatar.get_ref<ShooterGrenades>();
    posing.pose = Ref<Posture>(parts.body->weak_from_this(), parts.pose);
    auto& colours = avatar.add<TeamColours>();
    colours.controller = avatar.get_ref<PlayerNetworkController>();
    colours.marks = parts.marks->get_ref<MeshRenderer>();
}

Object& make_shooter(Engine& engine) {
    Object& avatar = engine.create_object(kShooterPlayer);
    add_shooter_motion(avatar);
    ShooterParts parts;
    add_shooter_figure(engine, avatar, parts);
    add_hit_boxes(engine, avatar, parts);
    add_shooter_points(engine, avatar, parts);
    add_held_weapons(engine, avatar, parts);
    add_shooter_camera(engine, avatar, parts);
    add_shooter_hud(engine, avatar, parts);
    add_shooter_combat(avatar, parts);
    add_shooter_sync(avatar, parts);
    return avatar;
}

Object& make_ragdoll(Engine& engine) {
    Object& ragdoll = engine.create_object(kShooterRagdoll);
    // The same figure, fallen on its back.
    Object& body = engine.create_object("fallen body", &ragdoll);
    body.set_local_position({0.0f, 0.15f, 0.9f});
    body.set_local_rotation(glm::angleAxis(glm::radians(-90.0f), Vec3(1, 0, 0)));
    auto& figure = body.add<MeshRenderer>();
    figure.mesh = "shooter_figure";
    figure.shadow = 1.4f;  // longer than the standing figure's, under its middle
    figure.shadow_centre = {0.0f, 0.9f, 0.0f};
    body.add<Posture>().fallen = true;
    Object& camera = engine.create_object("ragdoll camera", &ragdoll);
    camera.set_tag("MainCamera");
    camera.set_local_position({0.0f, 6.0f, -6.0f});
    camera.set_local_rotation(look_along({0.0f, -1.0f, 1.0f}));
    camera.add<Camera>().background = {0.55f, 0.7f, 0.85f, 1.0f};
    auto& r = ragdoll.add<ShooterRagdoll>();
    r.cameraObject = camera.ref();
    return ragdoll;
}

// What the room drops here: gulls circling over the arena, a sight and nothing more.
Object& make_gull(Engine& engine) {
    Object& gull = engine.create_object(kGull);
    gull.add<NetworkView>();
    auto& follower = gull.add<SplineFollower>();
    follower.speed = 5.0f;
    follower.end = SplineEnd::loop;
    gull.add<FoodPath>();
    Object& look = engine.create_object("mesh", &gull);
    look.set_local_scale(Vec3(1.4f));
    look.add<MeshRenderer>().mesh = "gull";
    return gull;
}

Object& make_grenade(Engine& engine) {
    Object& grenade = engine.create_object(kShooterGrenade);
    Object& shell = engine.create_object("shell", &grenade);
    shell.set_local_position(Vec3(0.0f));
    shell.set_local_scale(Vec3(0.22f));
    auto& mesh = shell.add<MeshRenderer>();
    mesh.mesh = "sp_box";
    mesh.material.color = {0.2f, 0.3f, 0.15f, 1.0f};
    grenade.add<ShooterGrenade>();
    return grenade;
}

// A fuel tank at `at` on the floor; `index` numbers its scene view.
void make_barrel(Engine& engine, Object& parent, int index, Vec3 at) {
    Object& barrel = engine.create_object("fuel tank " + std::to_string(index + 1), &parent);
    barrel.set_tag(kBarrelTag);
    barrel.set_position(at);
    barrel.add<NetworkView>().view_id = kFirstBarrelViewId + index;
    // Taller than the line of fire (chest high), so a level shot can hit it.
    Object& tank = engine.create_object("tank", &barrel);
    tank.set_position(at);
    tank.set_local_scale({0.9f, 1.7f, 0.9f});
    auto& mesh = tank.add<MeshRenderer>();
    mesh.mesh = "sp_drum";
    mesh.material.color = {0.75f, 0.12f, 0.08f, 1.0f};
    auto& box = tank.add<BoxCollider>();
    box.size = Vec3(1.0f);
    box.center = {0.0f, 0.5f, 0.0f};
    auto& fuel = barrel.add<ExplosiveBarrel>();
    fuel.body = tank.ref();
}

// ---- the maps ----

struct ShooterLayout {
    std::string scene;
    glm::vec4 ground{0.76f, 0.66f, 0.45f, 1.0f};
    glm::vec4 cover{0.55f, 0.45f, 0.32f, 1.0f};
    glm::vec4 sky{0.62f, 0.75f, 0.88f, 1.0f};
    bool base = false;          // the military base's walls and towers instead of the camp's crates
    std::vector<Vec3> barrels;  // fuel tanks, on the floor
};

void build_cover(Engine& engine, Object& world, const ShooterLayout& layout) {
    const glm::vec4 c = layout.cover;
    if (!layout.base) {
        // Crates in the middle, a ramp up to a lookout on each side.
        make_box(engine, world, "crate 1", {-4.0f, 1.0f, 0.0f}, {2, 2, 2}, c);
        make_box(engine, world, "crate 2", {4.0f, 1.0f, 2.0f}, {2, 2, 2}, c);
        make_box(engine, world, "crate 3", {0.0f, 0.75f, -8.0f}, {3, 1.5f, 1.5f}, c);
        make_box(engine, world, "crate 4", {0.0f, 0.75f, 8.0f}, {3, 1.5f, 1.5f}, c);
        for (int side = -1; side <= 1; side += 2) {
            const float x = 18.0f * float(side);
            make_box(engine, world, "lookout " + std::to_string(side + 2), {x, 1.5f, 0.0f},
                     {5, 3, 5}, c * 0.9f);
            // Rising from the floor to the lookout's top.
            make_box(engine, world, "ramp " + std::to_string(side + 2),
                     {x - 5.7f * float(side), 1.4f, 0.0f}, {7.0f, 0.4f, 3.0f}, c * 0.8f,
                     glm::angleAxis(glm::radians(25.0f * float(side)), Vec3(0, 0, 1)));
        }
    } else {
        // Two long walls with gaps, bunkers near each base, a tower in the middle.
        for (int side = -1; side <= 1; side += 2) {
            const float z = 10.0f * float(side);
            make_box(engine, world, "wall west " + std::to_string(side + 2), {-14.0f, 1.25f, z},
                     {16, 2.5f, 0.8f}, c);
            make_box(engine, world, "wall east " + std::to_string(side + 2), {14.0f, 1.25f, z},
                     {16, 2.5f, 0.8f}, c);
            make_box(engine, world, "bunker " + std::to_string(side + 2),
                     {0.0f, 1.0f, 24.0f * float(side)}, {6, 2, 3}, c * 0.85f);
        }
        make_box(engine, world, "tower", {0.0f, 2.5f, 0.0f}, {3, 5, 3}, c * 0.7f);
        make_box(engine, world, "tower ramp", {0.0f, 1.2f, -5.0f}, {2.5f, 0.4f, 7.0f}, c * 0.8f,
                 glm::angleAxis(glm::radians(25.0f), Vec3(1, 0, 0)));
    }
}

void build_shooter_map(Engine& engine, const ShooterLayout& layout) {
    Object& world = engine.create_object("world");
    Object& floor = engine.create_object("arena floor", &world);
    auto& ground = floor.add<TerrainCollider>();
    ground.height = [](float x, float z) {
        return 0.15f * std::sin(x * 0.2f) * std::cos(z * 0.17f);
    };
    // No floor past the edge: whoever walks off falls into the dead zone.
    ground.size = {2.0f * kArenaHalf, 20.0f, 2.0f * kArenaHalf};
    floor.set_position({-kArenaHalf, 0.0f, -kArenaHalf});
    auto& ground_look = floor.add<Terrain>();
    ground_look.surface = "arena";
    ground_look.under_sea = false;
    build_cover(engine, world, layout);
    Object& tanks = engine.create_object("fuel tanks", &world);
    for (std::size_t i = 0; i < layout.barrels.size(); ++i) {
        make_barrel(engine, tanks, int(i), layout.barrels[i]);
    }

    Object& dead = engine.create_object("dead zone", &world);
    dead.set_tag("DeadTrigger");
    dead.set_position({0.0f, kDeadZoneY, 0.0f});
    auto& zone = dead.add<BoxCollider>();
    zone.is_trigger = true;
    zone.size = {600.0f, 20.0f, 600.0f};

    Object& sun = engine.create_object("sunlight", &world);
    sun.set_rotation(look_along({0.4f, -1.0f, 0.3f}));
    sun.add<Light>().color = {1.0f, 0.97f, 0.9f, 1.0f};

    RoomSessionLayout session;
    session.parent = &world;
    session.avatar = kShooterPlayer;
    // The session's drops are gulls here, flying high over the arena, out of the fight's way;
    // nobody eats them, so each player keeps only a few in the air.
    session.food.assign(4, kGull);
    session.paths_group = "flight paths";
    session.path_name = "flight path ";
    for (int i = 0; i < 3; ++i) {
        std::vector<Vec3>& points = session.paths.emplace_back();
        const float r = 18.0f + 6.0f * float(i);
        for (int k = 0; k < 8; ++k) {
            const float a = 6.2831853f * float(k) / 8.0f + float(i);
            points.emplace_back(r * std::cos(a), 14.0f + 2.0f * float(i), r * std::sin(a));
        }
    }
    session.food_group = "critters";
    for (int team = 0; team < 2; ++team) {
        const float z = team == 0 ? -32.0f : 32.0f;
        for (int i = 0; i < 4; ++i) {
            // Facing the other base.
            session.spawns[std::size_t(team)].push_back(
                {{-9.0f + 6.0f * float(i), 0.3f, z}, look_along({0.0f, 0.0f, -z})});
        }
    }
    session.camera_position = {0.0f, 38.0f, -46.0f};
    session.camera_look = {0.0f, -0.8f, 1.0f};
    session.camera_far_clip = 400.0f;
    session.camera_background = layout.sky;
    RoomMultiplayerMenu& room = build_room_session(engine, session);
    room.returnScene = "connect";  // the window these maps are entered from
    room.maxFood = 4;
}

ShooterLayout camp_layout() {
    ShooterLayout l;
    l.scene = "SP";
    // Beside the crates in the middle and at the foot of the ramps, where fights meet.
    l.barrels = {
        {-5.6f, 0.0f, 1.6f}, {5.6f, 0.0f, 0.4f}, {-12.0f, 0.0f, 3.0f}, {12.0f, 0.0f, -3.0f}};
    return l;
}

ShooterLayout base_layout() {
    ShooterLayout l;
    l.scene = "SP2";
    l.ground = {0.42f, 0.48f, 0.3f, 1.0f};
    l.cover = {0.45f, 0.47f, 0.42f, 1.0f};
    l.sky = {0.5f, 0.58f, 0.66f, 1.0f};
    l.base = true;
    // In the wall gaps and beside the tower.
    l.barrels = {
        {-4.5f, 0.0f, 10.0f}, {4.5f, 0.0f, -10.0f}, {2.6f, 0.0f, 1.5f}, {-2.6f, 0.0f, -1.5f}};
    return l;
}

// The connect window over a turning view of the camp.
void build_connect_scene(Engine& engine) {
    Object& world = engine.create_object("preview");
    Object& floor = engine.create_object("preview floor", &world);
    auto& ground = floor.add<TerrainCollider>();
    ground.size = {60.0f, 10.0f, 60.0f};
    floor.set_position({-30.0f, 0.0f, -30.0f});
    auto& ground_look = floor.add<Terrain>();
    ground_look.surface = "arena";
    ground_look.under_sea = false;
    build_cover(engine, world, camp_layout());
    Object& centre = engine.create_object("preview centre", &world);
    centre.set_position({0.0f, 1.0f, 0.0f});
    Object& sun = engine.create_object("sunlight", &world);
    sun.set_rotation(look_along({0.4f, -1.0f, 0.3f}));
    sun.add<Light>();
    Object& camera = engine.create_object("preview camera", &world);
    camera.set_tag("MainCamera");
    camera.set_position({0.0f, 12.0f, -25.0f});
    camera.add<Camera>().background = camp_layout().sky;
    add_orbit_camera(camera, centre, 28.0f);

    Object& menu = engine.create_object("connect");
    auto& connect = menu.add<ConnectMenu>();
    connect.roundDuration = 600;
    connect.allMaps = {{"DESERT CAMP", ""}, {"MILITARY BASE", ""}};
}

}  // namespace

void register_shooter_maps(Engine& engine) {
    if (auto* meshes = engine.find_service<MeshLibrary>()) {
        meshes->add("sp_box", box_mesh);
        meshes->add("sp_drum", drum_mesh);
    }
    engine.templates().add(kShooterPlayer, [](Engine& e) -> Object& { return make_shooter(e); });
    engine.templates().add(kShooterRagdoll, [](Engine& e) -> Object& { return make_ragdoll(e); });
    engine.templates().add(kShooterGrenade, [](Engine& e) -> Object& { return make_grenade(e); });
    engine.templates().add(kGull, [](Engine& e) -> Object& { return make_gull(e); });
    engine.scenes().add("SP", [](Engine& e) { build_shooter_map(e, camp_layout()); });
    engine.scenes().add("SP2", [](Engine& e) { build_shooter_map(e, base_layout()); });
    engine.scenes().add("connect", [](Engine& e) { build_connect_scene(e); });
}

}  // namespace fintide
