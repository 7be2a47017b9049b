#include "content/menu_scene.h"

#include <charconv>
#include <cmath>

#include "content/widget_builders.h"
#include "frontend/mainmenu.h"
#include "frontend/settings_menu.h"
#include "lobby/WorkerMenu.h"
#include "lobby/connecting_caption.h"
#include "platform/core/application.h"
#include "platform/core/engine.h"
#include "platform/gui/widgets.h"
#include "platform/physics/collider.h"
#include "platform/render/camera.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/terrain.h"
#include "platform/spline/spline.h"
#include "platform/spline/spline_follower.h"

namespace fintide {

namespace {

Object& group(Engine& e, const std::string& name, Object& parent, bool active = true) {
    Object& o = e.create_object(name, &parent);
    // The group is deactivated while still empty; callers fill it with widgets afterwards.
    o.set_active(active);
    return o;
}

// The menu's labels are centred in a wide line.
Label& label(Engine& e, Object& parent, const std::string& name, Vec3 anchor, Vec3 offset, int size,
             const std::string& text) {
    // The box is 600 wide, so an x offset of -300 from a centred anchor puts the text in the
    // middle of the screen. The 14 extra pixels leave room round the letters: size 34 gives a
    // height of 48.
    auto& l = make_label(e, parent, name, anchor, offset, {600.0f, float(size) + 14.0f, 0.0f}, size,
                         text);
    l.align = Label::Align::center;
    return l;
}

Button& button(Engine& e, Object& parent, const std::string& name, const std::string& caption,
               Vec3 anchor, Vec3 offset, Vec3 size, const ObjectRef& target,
               const std::string& operation) {
    auto& b = with_click(make_button(e, parent, name, caption, anchor, offset, size));
    // The operation is a plain string, so the compiler will not catch a misspelt or renamed one.
    b.bind(target, operation);
    return b;
}

// Anchors: the middle of the screen, and the middle of its top edge.
const Vec3 kCentre{0.5f, 0.5f, 0.0f};
const Vec3 kTop{0.5f, 0.0f, 0.0f};

// The sea behind the menu: sand, a camera, and at the higher qualities a shark on patrol.
void backdrop(Engine& e, Object& root, Object& low, Object& high) {
    Object& floor = e.create_object("menu floor", &root);
    auto& ground = floor.add<TerrainCollider>();
    ground.height = [](float x, float z) {
        return 0.6f * std::sin(x * 0.08f) * std::cos(z * 0.06f);
    };
    ground.size = {200.0f, 40.0f, 200.0f};
    // Moved back by half the 200-unit size in x and z; change both together.
    floor.set_position({-100.0f, 0.0f, -100.0f});
    floor.add<Terrain>().detail_density = 0.5f;

    Object& camera = e.create_object("menu camera", &root);
    camera.set_tag("MainCamera");
    camera.set_position({0.0f, 4.0f, -16.0f});
    camera.set_rotation(
        glm::quatLookAtLH(glm::normalize(Vec3(0.0f, -0.15f, 1.0f)), Vec3(0.0f, 1.0f, 0.0f)));
    camera.add<Camera>().far_clip = 150.0f;

    (void)low;  // the low-quality menu is the bare sea
    Object& patrol = e.create_object("patrol", &high);
    std::vector<Vec3> loop;
    for (int i = 0; i < 8; ++i) {
        // Eight points on an ellipse about (0, 2, 12), 10 wide and 6 deep on each side. For i = 2
        // the angle is 90 degrees and the point (0, 2, 18). The z range of 6 to 18 keeps the path
        // ahead of the camera at z = -16.
        const float a = 6.2831853f * float(i) / 8.0f;
        loop.emplace_back(10.0f * std::cos(a), 2.0f, 12.0f + 6.0f * std::sin(a));
    }
    patrol.add<Spline>().set_points(loop, true);
    Object& shark = e.create_object("menu shark", &high);
    auto& follower = shark.add<SplineFollower>();
    follower.speed = 3.0f;
    // Takes a reference to the spline, so the patrol object must already have it.
    follower.set_spline(patrol.get_ref<Spline>());
    Object& body = e.create_object("mesh", &shark);
    body.add<SkinnedMeshRenderer>().mesh = "shark";
    body.add<Animation>().speed = 3.0f;
}

void build_title(Engine& e, Object& body) {
    Object& title = group(e, "title", body);
    label(e, title, "game title", kTop, {-300, 40, 0}, 72, "FINTIDE");
    label(e, title, "tagline", kTop, {-300, 128, 0}, 24, "THE SEA IS YOUR HUNTING GROUND");
}

// The player's level and the graphics quality slider, bottom left.
Object& build_level_and_quality(Engine& e, Object& root, mainmenu& menu) {
    Object& settings = group(e, "level and quality", root);
    auto& level = label(e, settings, "level", {0, 1, 0}, {24, -110, 0}, 28, "LEVEL: 1");
    level.align = Label::Align::left;
    auto& quality_caption =
        label(e, settings, "quality caption", {0, 1, 0}, {24, -70, 0}, 20, "GRAPHICS");
    quality_caption.size.x = 280.0f;  // over the slider, inside the screen
    auto& slider = e.create_object("quality slider", &settings).add<Slider>();
    slider.anchor = {0, 1, 0};
    slider.offset = {24, -40, 0};
    slider.size = {280, 26, 0};
    slider.min = 0.0f;
    slider.max = 1.0f;
    slider.steps = 2;
    menu.levell = level.object().get_ref<Label>();
    menu.SetQualityLevelSlider = slider.object().get_ref<Slider>();
    return settings;
}

// The column of outside links, bottom right.
Object& build_links(Engine& e, Object& root, const ObjectRef& target) {
    Object& links = group(e, "links", root);
    const char* link_captions[] = {"RATE", "MORE GAMES", "SOCIAL", "VIDEO", "WEB", "QUIT"};
    const char* link_operations[] = {"rate", "moregames", "facebook", "youtube", "google", "exit"};
    for (int i = 0; i < 6; ++i) {
        button(e, links, std::string("link ") + link_operations[i], link_captions[i], {1, 1, 0},
               {-150.0f, -60.0f - 52.0f * float(5 - i), 0}, {130, 44, 0}, target,
               link_operations[i]);
    }
    return links;
}

// A group holding one caption over the middle of the screen.
Object& caption_group(Engine& e, Object& body, const std::string& name,
                      const std::string& caption_name, const std::string& text, bool active) {
    Object& o = group(e, name, body, active);
    label(e, o, caption_name, kCentre, {-300, -150, 0}, 34, text);
    return o;
}

Object& build_mode_buttons(Engine& e, Object& body, const ObjectRef& target) {
    Object& mode_buttons = group(e, "mode buttons", body);
    button(e, mode_buttons, "single player", "SINGLE PLAYER", kCentre, {-160, -70, 0}, {320, 70, 0},
           target, "singleplayer");
    button(e, mode_buttons, "online", "ONLINE", kCentre, {-160, 20, 0}, {320, 70, 0}, target,
           "multiplayer");
    button(e, mode_buttons, "settings", "SETTINGS", kCentre, {-110, 110, 0}, {220, 52, 0}, target,
           "OpenSettings");
    return mode_buttons;
}

Object& build_map_buttons(Engine& e, Object& body, const ObjectRef& target) {
    Object& map_buttons = group(e, "map buttons", body, false);
    button(e, map_buttons, "play Hra", "OPEN SEA", kCentre, {-340, -70, 0}, {320, 90, 0}, target,
           "Play");
    button(e, map_buttons, "play island scene", "ISLAND", kCentre, {20, -70, 0}, {320, 90, 0},
           target, "Play2");
    return map_buttons;
}

// The lobby's window size and its room count from the settings.
void configure_lobby(Engine& e, WorkerMenu& lobby) {
    // Wide enough for the longest status line (Russian) beside its button.
    lobby.WidthAndHeight = {740.0f, 400.0f, 0.0f};
    const std::string max_rooms = e.service<Application>().setting("lobby.max_rooms");
    if (!max_rooms.empty()) {
        std::from_chars(max_rooms.data(), max_rooms.data() + max_rooms.size(), lobby.maxRooms);
    }
}

// The level buttons of an online beach, shown while connecting: a1, a2, a3 of the lobby.
void add_level_buttons(Engine& e, Object& connecting, WorkerMenu& lobby, const ObjectRef& target) {
    const char* level_captions[] = {"OPEN SEA", "ISLAND", "PLAYGROUND"};
    for (int i = 0; i < 3; ++i) {
        const Vec3 at{-330.0f + 225.0f * float(i), 120.0f, 0.0f};
        auto& mark =
            e.create_object(std::string("level mark ") + std::to_string(i + 1), &connecting)
                .add<Sprite>();
        mark.image = i == 0 ? "Button Blue A" : "Button Red A";
        mark.anchor = kTop;
        mark.offset = at + Vec3(-4.0f, -4.0f, 0.0f);
        mark.size = {218, 58, 0};
        lobby.sprity.push_back(mark.object().get_ref<Sprite>());
        button(e, connecting, std::string("level ") + std::to_string(i + 1), level_captions[i],
               kTop, at, {210, 50, 0}, target, std::string("a") + std::to_string(i + 1));
    }
}

Object& build_connecting_panel(Engine& e, Object& root, const ObjectRef& target) {
    Object& connecting = group(e, "connecting panel", root, false);
    label(e, connecting, "connecting caption", kTop, {-300, 60, 0}, 26, "CONNECTING...")
        .object()
        .add<ConnectingCaption>();
    // Below the lobby's window, whose bottom is 50 px under the middle plus half its height.
    button(e, connecting, "cancel connecting", "CANCEL", {0.5f, 1, 0}, {-100, -70, 0}, {200, 48, 0},
           target, "back2");
    WorkerMenu& lobby = *root.get<WorkerMenu>();
    configure_lobby(e, lobby);
    add_level_buttons(e, connecting, lobby, target);
    return connecting;
}

void build_menu(Engine& e) {
    Object& root = e.create_object("menu");
    auto& menu = root.add<mainmenu>();
    // Which store the build is for is the settings' word, not the scene's.
    menu.amazon = e.service<Application>().setting("store.second_store") == "true";
    root.add<WorkerMenu>();
    const ObjectRef target = root.ref();

    Object& low = group(e, "menu quality low", root);
    Object& high = group(e, "menu quality high", root);
    backdrop(e, root, low, high);
    menu.Quality = {low.ref(), high.ref()};

    // Everything of the mode and map choice hangs under one body, so that connecting (which
    // hides it) leaves only the lobby's window on screen.
    Object& body = group(e, "menu body", root);
    build_title(e, body);
    Object& settings = build_level_and_quality(e, root, menu);
    Object& links = build_links(e, root, target);
    Object& mode_title =
        caption_group(e, body, "mode title", "mode caption", "CHOOSE YOUR HUNT", true);
    Object& mode_buttons = build_mode_buttons(e, body, target);
    Object& map_title = caption_group(e, body, "map title", "map caption", "CHOOSE A SEA", false);
    Object& map_buttons = build_map_buttons(e, body, target);
    Object& back = group(e, "map back", body, false);
    button(e, back, "back", "BACK", kCentre, {-100, 60, 0}, {200, 56, 0}, target, "back");
    Object& connecting = build_connecting_panel(e, root, target);
    Object& entering = group(e, "entering panel", root, false);
    label(e, entering, "entering caption", kCentre, {-300, -20, 0}, 30, "ENTERING THE BEACH...");

    root.add<SettingsMenu>().hidden = {body.ref(), settings.ref(), links.ref()};
    menu.objekty = {mode_title.ref(), mode_buttons.ref(), map_title.ref(), map_buttons.ref(),
                    back.ref(),       body.ref(),         settings.ref(),  links.ref(),
                    connecting.ref(), entering.ref()};
}

}  // namespace

void register_menu_scene(Engine& engine) {
    // Only the builder is handed over here; the settings are read when build_menu runs.
    engine.scenes().add("menu", build_menu);
}

}  // namespace fintide
