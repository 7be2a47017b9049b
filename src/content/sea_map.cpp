#include "content/sea_map.h"

#include <cmath>

#include "content/advert_carriers.h"
#include "content/effects_content.h"
#include "content/follow_camera.h"
#include "content/online_content.h"
#include "content/prey_templates.h"
#include "content/scene_loader.h"
#include "content/shark_body.h"
#include "content/widget_builders.h"
#include "platform/audio/audio.h"
#include "platform/core/engine.h"
#include "platform/core/vec_math.h"
#include "platform/gui/widgets.h"
#include "platform/input/virtual_joystick.h"
#include "platform/physics/character_mover.h"
#include "platform/physics/collider.h"
#include "platform/render/camera.h"
#include "platform/render/light.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/terrain.h"
#include "platform/spline/spline.h"
#include "shark/hints.h"
#include "shark/hunger_warning.h"
#include "shark/hunt_feedback.h"
#include "shark/lunge.h"
#include "shark/lunge_aim.h"
#include "shark/map_edge.h"
#include "shark/prey_marker.h"
#include "shark/run_stats.h"
#include "shark/screenshots.h"
#include "shark/sea_sounds.h"
#include "shark/typhry.h"
#include "shark/zralok.h"

namespace fintide {

namespace {

// Prey swim this far above the floor: level with the shark's mouth as it rests on the sand.
constexpr float kPathHeight = 0.9f;

Object& make_group(Engine& engine, const std::string& name, Object* parent) {
    return engine.create_object(name, parent);
}

// A label a line high and wide enough for the HUD's texts.
Label& line_label(Engine& engine, Object& parent, const std::string& name, Vec3 anchor, Vec3 offset,
                  int size, const std::string& text) {
    // The fixed width of 420 is what callers' offsets count on: -210 centres a label on its
    // anchor, and -444 puts its right edge 24 short of a right-hand anchor. The height follows the
    // text, so size 26 gives 38.
    return make_label(engine, parent, name, anchor, offset, {420.0f, float(size) + 12.0f, 0.0f},
                      size, text);
}

// A closed loop of `points` control points around `centre`, kept just above the floor.
void make_loop(Engine& engine, Object& parent, const std::string& name, Vec3 centre, float rx,
               float rz, float wobble, int points, float phase, const SeaMapLayout& layout) {
    // The points are written as world positions but used in the path's own space, which agrees
    // only while the path and its parents stay unmoved at the origin.
    Object& path = engine.create_object(name, &parent);
    std::vector<Vec3> local;
    for (int i = 0; i < points; ++i) {
        // The angle stops one step short of a full turn, so the first point is not repeated at the
        // end; the closed flag given to the spline joins the last point to the first.
        const float a = phase + kTwoPi * float(i) / float(points);
        // Three waves round the loop push its outline in and out. With wobble 0.15 and rx 12, the
        // half-width varies between 10.2 and 13.8.
        const float r = 1.0f + wobble * std::sin(3.0f * a + phase);
        const float x = centre.x + rx * r * std::cos(a);
        const float z = centre.z + rz * r * std::sin(a);
        // The floor is sampled at the control points only. Between them the height comes from the
        // spline, so fewer points on rough ground follow it less closely.
        local.emplace_back(x, layout.floor_height(x, z) + kPathHeight, z);
    }
    path.add<Spline>().set_points(std::move(local), true);
}

Object& make_panel(Engine& engine, Object& parent, const std::string& name, Vec3 size) {
    Object& panel = engine.create_object(name, &parent);
    auto& back = panel.add<Sprite>();
    back.image = "panel";
    back.anchor = {0.5f, 0.5f, 0.0f};
    // Half the size back from the middle anchor centres the panel: 460 by 320 starts at -230,
    // -160.
    back.offset = -size * 0.5f;
    back.size = size;
    back.color = {0.02f, 0.08f, 0.14f, 0.85f};
    return panel;
}

// What the passes below build, for the later ones to wire up.
struct SeaWorld {
    Object* world = nullptr;
    Object* floor = nullptr;
    Object* scenery = nullptr;
    Object* quality_low = nullptr;
    Object* quality_high = nullptr;
};
struct PreyPaths {
    std::vector<Ref<Spline>> animals;
    std::vector<Ref<Spline>> people;
};
struct SeaScreens {
    Object* screens = nullptr;
    Object* hud = nullptr;
    Label* life = nullptr;
    Object* food = nullptr;  // the hunger bar
    Label* task = nullptr;
    Label* level = nullptr;
    Object* pause_group = nullptr;
    Object* pause_panel = nullptr;
    Object* game_over = nullptr;
    Label* summary = nullptr;
    Object* joystick = nullptr;
    Object* controls = nullptr;
};

SeaWorld build_world(Engine& engine, const SeaMapLayout& layout) {
    SeaWorld out;
    Object& world = make_group(engine, "world", nullptr);
    world.add<SeaSounds>();
    Object& floor = engine.create_object("sea floor", &world);
    auto& ground = floor.add<TerrainCollider>();
    ground.height = layout.floor_height;
    ground.size = {600.0f, 120.0f, 600.0f};
    floor.set_position({-300.0f, 0.0f, -300.0f});
    auto& terrain = floor.add<Terrain>();
    terrain.surface = layout.floor_surface;

    out.world = &world;
    out.floor = &floor;
    out.scenery = &make_group(engine, "scenery", &world);
    out.quality_low = &make_group(engine, "quality low", &world);
    out.quality_high = &make_group(engine, "quality high", &world);
    if (layout.build_scenery) {
        layout.build_scenery(engine, *out.scenery, *out.quality_low, *out.quality_high);
    }
    return out;
}

PreyPaths build_prey_paths(Engine& engine, Object& single, const SeaMapLayout& layout) {
    PreyPaths out;
    Object& paths = make_group(engine, "paths", &single);
    for (int i = 0; i < 12; ++i) {
        const float a = kTwoPi * float(i) / 12.0f;
        const float ring = 30.0f + 8.0f * float(i % 3);
        const Vec3 centre{ring * std::cos(a), 0.0f, ring * std::sin(a)};
        const std::string name = "animal path " + std::to_string(i + 1);
        make_loop(engine, paths, name, centre, 12.0f + 3.0f * float(i % 3),
                  8.0f + 2.0f * float(i % 4), 0.15f, 8, a, layout);
        out.animals.push_back(paths.find_child(name)->get_ref<Spline>());
    }
    for (int i = 0; i < 8; ++i) {
        const float a = kTwoPi * (float(i) + 0.5f) / 8.0f;
        const Vec3 centre{16.0f * std::cos(a), 0.0f, 16.0f * std::sin(a)};
        const std::string name = "people path " + std::to_string(i + 1);
        make_loop(engine, paths, name, centre, 6.0f + float(i % 3), 5.0f + float(i % 2), 0.1f, 6, a,
                  layout);
        out.people.push_back(paths.find_child(name)->get_ref<Spline>());
    }
    return out;
}

// The HUD, the pause and game-over panels and the joystick; their buttons come later.
SeaScreens build_screens(Engine& engine, Object& single) {
    SeaScreens out;
    Object& screens = make_group(engine, "screens", &single);
    Object& hud = make_group(engine, "hud", &screens);
    out.screens = &screens;
    out.hud = &hud;
    out.life = &line_label(engine, hud, "life", {0, 0, 0}, {24, 18, 0}, 26, "LIFE: 100");
    Object& food = engine.create_object("hunger bar", &hud);
    auto& bar = food.add<ProgressBar>();
    bar.anchor = {0, 0, 0};
    bar.offset = {24, 58, 0};
    bar.size = {260, 20, 0};
    bar.color = {0.95f, 0.55f, 0.1f, 1.0f};
    bar.value = 1.0f;
    out.food = &food;
    out.task = &line_label(engine, hud, "task", {0.5f, 0, 0}, {-210, 18, 0}, 30, "");
    out.task->align = Label::Align::center;
    out.level = &line_label(engine, hud, "level", {1, 0, 0}, {-444, 18, 0}, 26, "LEVEL: 0");
    out.level->align = Label::Align::right;

    out.pause_group = &make_group(engine, "pause button", &screens);
    Object& pause_panel = make_panel(engine, screens, "pause panel", {460, 320, 0});
    pause_panel.set_active(false);
    line_label(engine, pause_panel, "paused", {0.5f, 0.5f, 0}, {-210, -130, 0}, 40, "PAUSED")
        .align = Label::Align::center;
    out.pause_panel = &pause_panel;
    Object& game_over = make_panel(engine, screens, "game over panel", {520, 360, 0});
    game_over.set_active(false);
    line_label(engine, game_over, "game over", {0.5f, 0.5f, 0}, {-210, -150, 0}, 44, "GAME OVER")
        .align = Label::Align::center;
    line_label(engine, game_over, "starved", {0.5f, 0.5f, 0}, {-210, -90, 0}, 24,
               "YOUR SHARK STARVED")
        .align = Label::Align::center;
    out.summary = &make_label(engine, game_over, "run summary", {0.5f, 0.5f, 0}, {-240, -50, 0},
                              {480, 80, 0}, 20, "");
    out.summary->align = Label::Align::center;
    out.game_over = &game_over;

    Object& joystick = engine.create_object("joystick", &screens);
    joystick.add<VirtualJoystick>();
    auto& stick = joystick.add<Sprite>();
    stick.image = "joystick";
    stick.anchor = {0, 1, 0};
    stick.offset = {50, -270, 0};
    stick.size = {220, 220, 0};
    out.joystick = &joystick;
    out.controls = &make_group(engine, "controls", &screens);
    return out;
}

// The shark, steered by the joystick, with everything his rules look at.
Object& build_shark(Engine& engine, Object& single, const SeaMapLayout& layout,
                    const SeaWorld& world, const SeaScreens& ui, const PreyPaths& paths,
                    Object& prey, const std::array<ObjectRef, 3>& adverts) {
    Object& shark = make_shark_body(engine, "shark", &single);
    shark.set_position({0.0f, layout.floor_height(0.0f, 0.0f) + 0.8f, 0.0f});
    auto& joystick = *ui.joystick->get<VirtualJoystick>();
    joystick.controlled = shark.ref();
    joystick.axisY.speed = kSwimSpeed;
    joystick.axisX.speed = 110.0f;

    auto& z = shark.add<zralok>();
    z.ovladani = {ui.joystick->ref(), ui.controls->ref()};
    z.pauseObj = {ui.pause_panel->ref(), ui.hud->ref(), ui.game_over->ref(), ui.pause_group->ref()};
    z.reklamy = adverts;
    z.life = ui.life->object().get_ref<Label>();
    z.blood = Template{"blood"};
    z.klipy = {SoundClip{"attack1"}, SoundClip{"attack2"}, SoundClip{"jump"}};
    z.ukolLabel = ui.task->object().get_ref<Label>();
    z.levelLabel = ui.level->object().get_ref<Label>();
    for (const PreyKind& kind : kAnimalPrey) {
        z.ryby.push_back(Template{kind.name});
    }
    for (const PreyKind& kind : kSwimmerPrey) {
        z.lidiPlavci.push_back(Template{kind.name});
    }
    z.spliny = paths.animals;
    z.splinyProLidi = paths.people;
    z.zvirata = prey.ref();
    z.joystick = ui.joystick->get_ref<VirtualJoystick>();
    z.Quality = {world.quality_low->ref(), world.quality_high->ref()};
    z.foodSlider = ui.food->get_ref<ProgressBar>();
    z.teren = world.floor->get_ref<Terrain>();
    shark.add<screenshots>();
    return shark;
}

// What a bite, a kill and a level-up look and sound like, and the run's summary.
void build_hunt_feedback(Engine& engine, Object& shark, const SeaScreens& ui, Object& prey) {
    Object& hud = *ui.hud;
    auto& plus = line_label(engine, hud, "kill popup", {0, 0, 0}, {0, 0, 0}, 34, "+10");
    plus.size.x = 120.0f;
    plus.align = Label::Align::center;
    plus.color = {0.55f, 1.0f, 0.55f, 1.0f};
    plus.object().set_active(false);
    auto& level_banner =
        line_label(engine, hud, "level banner", {0.5f, 0.3f, 0}, {-210, 0, 0}, 48, "LEVEL UP!");
    level_banner.align = Label::Align::center;
    level_banner.color = {1.0f, 0.9f, 0.35f, 1.0f};
    level_banner.object().set_active(false);
    Object& prey_health = engine.create_object("prey health", &hud);
    auto& prey_bar = prey_health.add<ProgressBar>();
    prey_bar.size = {90, 10, 0};
    prey_bar.color = {0.9f, 0.2f, 0.2f, 1.0f};
    prey_health.set_active(false);
    ui.screens->add<AudioSource>();
    auto& feedback = ui.screens->add<HuntFeedback>();
    feedback.shark = shark.ref();
    feedback.zvirata = prey.ref();
    feedback.popup = plus.object().get_ref<Label>();
    feedback.task = ui.task->object().get_ref<Label>();
    feedback.banner = level_banner.object().get_ref<Label>();
    feedback.prey_bar = prey_health.get_ref<ProgressBar>();
    auto& stats = ui.screens->add<RunStats>();  // counts while the panel is hidden
    stats.shark = shark.ref();
    stats.summary = ui.summary->object().get_ref<Label>();
}

// The way to the hunt when none of its prey is in view.
void build_prey_marker(Engine& engine, Object& shark, Object& hud, Object& prey) {
    auto& marker =
        make_label(engine, hud, "prey marker", {0, 0, 0}, {0, 0, 0}, {80, 80, 0}, 56, "→");
    marker.align = Label::Align::center;
    marker.color = {1.0f, 0.85f, 0.3f, 1.0f};
    marker.object().set_active(false);
    auto& way = hud.add<PreyMarker>();
    way.shark = shark.ref();
    way.zvirata = prey.ref();
    way.arrow = marker.object().get_ref<Label>();
}

// What to do, until he has done it; and a warning before hunger ends the run.
void build_hints(Engine& engine, Object& shark, const SeaScreens& ui, Object& prey) {
    Object& hud = *ui.hud;
    auto& hint =
        make_label(engine, hud, "hint", {0.5f, 1, 0}, {-340, -170, 0}, {680, 40, 0}, 22, "");
    hint.align = Label::Align::center;
    hint.object().set_active(false);
    auto& teach = hud.add<Hints>();
    teach.shark = shark.ref();
    teach.zvirata = prey.ref();
    teach.line = hint.object().get_ref<Label>();
    auto& starving = line_label(engine, hud, "hunger warning", {0, 0, 0}, {24, 84, 0}, 22, "");
    starving.color = {1.0f, 0.35f, 0.3f, 1.0f};
    starving.object().set_active(false);
    hud.add<AudioSource>();
    auto& warn = hud.add<HungerWarning>();
    warn.shark = shark.ref();
    warn.bar = ui.food->get_ref<ProgressBar>();
    warn.warning = starving.object().get_ref<Label>();
}

// Buttons: bound to the shark's operations by name, as a player presses them.
void build_buttons(Engine& engine, Object& single, const ObjectRef& shark, const SeaScreens& ui) {
    with_click(
        make_button(engine, *ui.pause_group, "pause", "II", {1, 0, 0}, {-84, 64, 0}, {60, 60, 0}))
        .bind(shark, "pauza");
    with_click(make_button(engine, *ui.pause_panel, "resume", "RESUME", {0.5f, 0.5f, 0},
                           {-120, -40, 0}, {240, 64, 0}))
        .bind(shark, "pauza");
    with_click(make_button(engine, *ui.pause_panel, "pause menu", "MENU", {0.5f, 0.5f, 0},
                           {-120, 50, 0}, {240, 64, 0}))
        .bind(shark, "tomenu");
    Object& loader = engine.create_object("scene loader", &single);
    loader.add<SceneLoader>();
    with_click(make_button(engine, *ui.game_over, "game over menu", "MENU", {0.5f, 0.5f, 0},
                           {-250, 60, 0}, {230, 64, 0}))
        .bind(loader.ref(), "load", Value("menu"));
    with_click(make_button(engine, *ui.game_over, "play again", "PLAY AGAIN", {0.5f, 0.5f, 0},
                           {20, 60, 0}, {230, 64, 0}))
        .bind(loader.ref(), "reload");
    make_button(engine, *ui.controls, "attack", "ATTACK", {1, 1, 0}, {-210, -210, 0}, {170, 170, 0})
        .bind(shark, "attack");
    make_button(engine, *ui.controls, "jump", "JUMP", {1, 1, 0}, {-350, -130, 0}, {110, 110, 0})
        .bind(shark, "skok");
}

void build_camera_and_light(Engine& engine, Object& single, const SeaMapLayout& layout,
                            const SeaWorld& world, Object& shark) {
    Object& camera_object = engine.create_object("main camera", &single);
    camera_object.set_tag("MainCamera");
    auto& camera = camera_object.add<Camera>();
    camera.far_clip = layout.camera_far_clip;
    camera.background = layout.water_colour;
    camera_object.add<FollowCamera>().target = shark.ref();

    // Light from the surface, slanting a little; hand-lit materials take it through light sync.
    Object& sun = engine.create_object("sunlight", world.world);
    sun.set_rotation(
        glm::quatLookAtLH(glm::normalize(Vec3(0.3f, -1.0f, 0.2f)), Vec3(0.0f, 0.0f, 1.0f)));
    auto& light = sun.add<Light>();
    light.color = {0.85f, 0.95f, 1.0f, 1.0f};
    for (Object* lit : {world.quality_low, world.quality_high, world.scenery}) {
        for (Object* child : lit->children()) {
            if (child->get<MeshRenderer>()) {
                add_light_sync(*child, &light);
            }
        }
    }
}

}  // namespace

// Returns the component so that a caller can add what this function does not know, as
// build_sea_map does with the prey parent in hunt.
MapEdge& add_sea_edge(Object& shark) {
    // Round, past the outer prey paths (about 62 from the middle), short of the rocks that
    // frame them.
    auto& edge = shark.add<MapEdge>();
    edge.radius = 72.0f;
    edge.soft = 14.0f;
    return edge;
}

void build_sea_map(Engine& engine, const SeaMapLayout& layout) {
    const SeaWorld world = build_world(engine, layout);

    // The mode switch shows the online content or the single-player one.
    Object& modes = engine.create_object("mode switch");
    Object& online = make_group(engine, "online content", nullptr);
    Object& single = make_group(engine, "single content", nullptr);
    modes.add<typhry>().MPObjekty = {online.ref(), single.ref()};
    build_online_content(engine, online, layout);

    const std::array<ObjectRef, 3> adverts = build_advert_carriers(engine, single, "adverts");
    const PreyPaths paths = build_prey_paths(engine, single, layout);
    Object& prey = make_group(engine, "prey", &single);
    const SeaScreens ui = build_screens(engine, single);

    Object& shark = build_shark(engine, single, layout, world, ui, paths, prey, adverts);
    build_hunt_feedback(engine, shark, ui, prey);
    add_sea_edge(shark).hunt = prey.ref();
    shark.add<LungeAim>();
    build_prey_marker(engine, shark, *ui.hud, prey);
    build_hints(engine, shark, ui, prey);
    // Every tap leaves a little blood on the sand at the shark's mouth.
    Object& mouth_mark = engine.create_object("blood mark", &shark);
    mouth_mark.set_local_position({0.0f, -0.7f, 1.2f});
    add_blood_decals(engine, mouth_mark);

    build_buttons(engine, single, shark.ref(), ui);
    build_camera_and_light(engine, single, layout, world, shark);
}

}  // namespace fintide
