#include "frontend/settings_menu.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include <fmt/format.h>

#include "frontend/mainmenu.h"
#include "platform/audio/audio.h"
#include "platform/core/application.h"
#include "platform/core/engine.h"
#include "platform/gui/gui.h"
#include "platform/gui/gui_presets.h"
#include "platform/gui/widgets.h"
#include "platform/network/network.h"
#include "platform/prefs/pref_keys.h"
#include "platform/prefs/prefs.h"

namespace fintide {

namespace {
constexpr float kCaptionWidth = 170.0f;

// Gives a volume that is always within 0 to 1: a missing key or a non-finite number counts as full
// volume, and a stored 1.4 becomes 1. The finite test is needed because std::clamp passes NaN
// through.
float stored_volume(const Prefs& prefs, const char* key) {
    if (!prefs.has_key(key)) {
        return 1.0f;
    }
    const float v = prefs.get_float(key);
    return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 1.0f;
}

void chosen(Gui& gui, bool on) {
    gui.set_color(on ? kGreen : kWhite);
}
}  // namespace

void SettingsMenu::operations(OperationTable& table) {
    table.add("OpenSettings", &SettingsMenu::Open);
    table.add("CloseSettings", &SettingsMenu::Close);
}

// Does nothing unless both services exist, so it can be called where either may be absent.
void SettingsMenu::apply_volumes(Engine& engine) {
    const Prefs* prefs = engine.find_service<Prefs>();
    Audio* audio = engine.find_service<Audio>();
    if (!prefs || !audio) {
        return;
    }
    // Without a stored master volume the audio service keeps the one it has, while music and
    // effects fall back to full. volume_row() makes the same exception when it shows the master
    // value.
    if (prefs->has_key(pref::kMasterVolume)) {
        audio->master_volume = stored_volume(*prefs, pref::kMasterVolume);
    }
    audio->music_volume = stored_volume(*prefs, pref::kMusicVolume);
    audio->effects_volume = stored_volume(*prefs, pref::kEffectsVolume);
    // Called once, after all three fields are set, so the back end sees them together.
    audio->volumes_changed();
}

void SettingsMenu::on_start() {
    apply_volumes(engine());
    const Prefs& prefs = engine().service<Prefs>();
    // Only a stored 1 touches the window at start-up; otherwise it stays as the application opened
    // it.
    if (prefs.get_int(pref::kFullScreen) == 1) {
        engine().service<Application>().set_fullscreen(true, prefs.get_string(pref::kResolution));
    }
}

void SettingsMenu::Open() {
    open = true;
    for (const ObjectRef& o : hidden) {
        if (Object* p = o.get()) {
            p->set_active(false);
        }
    }
}

// Activates each panel in the list whatever its state was before Open(), so the list should hold
// only panels that belong on screen whenever the settings are closed.
void SettingsMenu::Close() {
    open = false;
    for (const ObjectRef& o : hidden) {
        if (Object* p = o.get()) {
            p->set_active(true);
        }
    }
}

void SettingsMenu::volume_row(const char* caption, const char* key) {
    Gui& gui = engine().service<Gui>();
    Prefs& prefs = engine().service<Prefs>();
    float v = stored_volume(prefs, key);
    // With nothing stored yet, the row starts from the volume actually in use instead of the 100%
    // that stored_volume() would report.
    if (std::string_view(key) == pref::kMasterVolume && !prefs.has_key(key)) {
        v = std::clamp(engine().service<Audio>().master_volume, 0.0f, 1.0f);
    }
    gui.begin_horizontal();
    gui.label(caption, fixed_width(kCaptionWidth));
    // The buttons change only this copy, so the box between them still shows the old value in this
    // draw; the next draw reads the new one.
    float changed = v;
    if (gui.button("-", fixed_size(40, 28))) {
        changed = std::max(0.0f, v - step);
    }
    gui.box(fmt::format("{}%", int(std::lround(v * 100.0f))), fixed_size(70, 28));
    if (gui.button("+", fixed_size(40, 28))) {
        changed = std::min(1.0f, v + step);
    }
    gui.flexible_space();
    gui.end_horizontal();
    // A press at the end of the range, such as minus at 0, leaves the value equal and writes
    // nothing. Rounding to hundredths keeps repeated float steps from drifting: 0.8 less 0.1 is
    // stored as 0.7.
    if (changed != v) {
        prefs.set_float(key, std::round(changed * 100.0f) / 100.0f);
        apply_volumes(engine());
    }
}

void SettingsMenu::graphics_row() {
    Gui& gui = engine().service<Gui>();
    mainmenu* menu = object().get<mainmenu>();
    Slider* slider = menu ? menu->SetQualityLevelSlider.get() : nullptr;
    const float now =
        slider ? slider->value() : engine().service<Prefs>().get_float(pref::kQuality);
    static const std::pair<const char*, float> kLevels[] = {
        {"LOW", 0.0f}, {"MEDIUM", 0.5f}, {"HIGH", 1.0f}};
    gui.begin_horizontal();
    gui.label("GRAPHICS", fixed_width(kCaptionWidth));
    std::optional<float> pick;
    for (const auto& [name, value] : kLevels) {
        chosen(gui, std::abs(now - value) < 0.01f);
        if (gui.button(name, fixed_size(100, 28))) {
            pick = value;
        }
    }
    gui.set_color(kWhite);
    gui.flexible_space();
    gui.end_horizontal();
    if (pick && slider && menu) {
        slider->set_value(*pick);
        menu->QualityLevelSlider();  // applies and stores it, as the slider does
    }
}

void SettingsMenu::language_row() {
    Gui& gui = engine().service<Gui>();
    Prefs& prefs = engine().service<Prefs>();
    // The preference stores an index into this array, so reordering the names would change what
    // saved choices mean.
    static const char* const kNames[4] = {"ENGLISH", "РУССКИЙ", "ESPAÑOL", "PORTUGUÊS"};
    const int now = prefs.get_int(pref::kLanguage);
    gui.begin_horizontal();
    gui.label("LANGUAGE", fixed_width(kCaptionWidth));
    for (int i = 0; i < 4; ++i) {
        chosen(gui, now == i);
        // The button call stands first in the condition: it also draws the button, and with the
        // order swapped the current language would vanish from the row.
        if (gui.button(kNames[i], fixed_size(92, 28)) && now != i) {
            prefs.set_int(pref::kLanguage, i);
        }
    }
    gui.set_color(kWhite);
    gui.end_horizontal();
}

void SettingsMenu::screen_rows() {
    Gui& gui = engine().service<Gui>();
    Prefs& prefs = engine().service<Prefs>();
    Application& app = engine().service<Application>();
    const std::vector<std::string> sizes = app.resolutions();
    std::string size = prefs.get_string(pref::kResolution);
    auto at = std::find(sizes.begin(), sizes.end(), size);
    // A stored size that is not on offer is replaced by the last one in the list, but that is
    // saved only once the player changes something here. With an empty list the iterator stays at
    // the end and both arrows do nothing.
    if (at == sizes.end() && !sizes.empty()) {
        at = sizes.end() - 1;
        size = *at;
    }
    const bool full = prefs.get_int(pref::kFullScreen) == 1;
    bool apply = false;
    gui.begin_horizontal();
    gui.label("FULL SCREEN", fixed_width(kCaptionWidth));
    chosen(gui, full);
    if (gui.button(full ? "ON" : "OFF", fixed_size(70, 28))) {
        prefs.set_int(pref::kFullScreen, full ? 0 : 1);
        apply = true;
    }
    gui.set_color(kWhite);
    gui.flexible_space();
    gui.end_horizontal();

    gui.begin_horizontal();
    gui.label("RESOLUTION", fixed_width(kCaptionWidth));
    // The button is drawn before the range is tested, so the arrow stays visible at the first size
    // and simply has no effect there.
    if (gui.button("<", fixed_size(40, 28)) && at != sizes.end() && at != sizes.begin()) {
        size = *(at - 1);
        apply = true;
    }
    gui.box(size, fixed_size(130, 28));
    if (gui.button(">", fixed_size(40, 28)) && at != sizes.end() && at + 1 != sizes.end()) {
        size = *(at + 1);
        apply = true;
    }
    gui.flexible_space();
    gui.end_horizontal();
    // Both rows share this one step, so a switch of mode carries the current size along. The mode
    // is read again from the preferences because the button above may just have changed it.
    if (apply) {
        prefs.set_string(pref::kResolution, size);
        app.set_fullscreen(prefs.get_int(pref::kFullScreen) == 1, size);
    }
}

void SettingsMenu::name_row() {
    Gui& gui = engine().service<Gui>();
    Prefs& prefs = engine().service<Prefs>();
    Network* net = engine().find_service<Network>();
    const std::string now = net && !net->nickname().empty()
                                ? net->nickname()
                                : prefs.get_string(pref::kLobbyPlayerName);
    gui.begin_horizontal();
    gui.label("ONLINE NAME", fixed_width(kCaptionWidth));
    const std::string typed = gui.text_field(now, 15, fixed_size(250, 28));
    gui.flexible_space();
    gui.end_horizontal();
    if (typed != now) {
        if (net) {
            net->set_nickname(typed);
        }
        // Both lobbies keep their own stored name; the screen sets the one a player means.
        prefs.set_string(pref::kLobbyPlayerName, typed);
        prefs.set_string(pref::kConnectPlayerName, typed);
    }
}

void SettingsMenu::on_gui() {
    Gui* gui = engine().find_service<Gui>();
    if (!open || !gui) {
        return;
    }
    const Vec2 screen = gui->screen_size();
    const float w = 580.0f, h = 440.0f;
    // Rounded down to whole pixels: on a screen 1281 wide, 350.5 becomes 350.
    const Rect rect{std::floor((screen.x - w) / 2), std::floor((screen.y - h) / 2), w, h};
    gui->set_color(kWhite);
    gui->begin_window(7, rect, "SETTINGS");
    gui->space(6);
    volume_row("MASTER VOLUME", pref::kMasterVolume);
    volume_row("MUSIC VOLUME", pref::kMusicVolume);
    volume_row("EFFECTS VOLUME", pref::kEffectsVolume);
    graphics_row();
    language_row();
    screen_rows();
    name_row();
    gui->flexible_space();
    gui->begin_horizontal();
    gui->flexible_space();
    const bool back = gui->button("BACK", fixed_size(140, 32));
    gui->flexible_space();
    gui->end_horizontal();
    gui->end_window();
    // Acted on only after the window is ended, so the begin and end calls stay paired in the draw
    // that closes the screen.
    if (back) {
        Close();
    }
}

}  // namespace fintide
