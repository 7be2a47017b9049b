#include "content/menu_scene.h"

#include "content/scene_loader.h"
#include "platform/core/engine.h"
#include "platform/gui/widgets.h"
#include "platform/prefs/prefs.h"

namespace fintide {

namespace {

// Stands in for the main menu until it exists: choose a map and play it in single player.
class MenuStandIn : public Behaviour {
public:
    void on_start() override { engine().set_time_scale(1.0f); }
    void operations(OperationTable& table) override {
        table.add("play", &MenuStandIn::play);
    }
    void play(const std::string& scene) {
        engine().service<Prefs>().set_int("single", 1);
        engine().load_scene(scene);
    }
};

}  // namespace

void register_menu_scene(Engine& engine) {
    engine.scenes().add("menu", [](Engine& e) {
        Object& menu = e.create_object("menu");
        menu.add<MenuStandIn>();
        Object& title = e.create_object("title", &menu);
        auto& label = title.add<Label>();
        label.anchor = {0.5f, 0.2f, 0};
        label.offset = {-210, 0, 0};
        label.size = {420, 80, 0};
        label.font_size = 64;
        label.align = Label::Align::center;
        label.set_text("FINTIDE");
        const char* maps[] = {"Hra", "island scene"};
        for (int i = 0; i < 2; ++i) {
            Object& o = e.create_object(std::string("play ") + maps[i], &menu);
            auto& button = o.add<Button>();
            button.caption = i == 0 ? "OPEN SEA" : "ISLAND";
            button.anchor = {0.5f, 0.5f, 0};
            button.offset = {-150, float(i) * 90.0f, 0};
            button.size = {300, 70, 0};
            button.bind(menu.ref(), "play", Value(maps[i]));
        }
    });
}

}  // namespace fintide
