// One GUI pass of a lobby-sized screen: a window of rows, each a box row with labels, a
// flexible space and a button, inside a scroll view; layout, hit-test records and draw list.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "platform/core/engine.h"
#include "platform/gui/gui.h"
#include "platform/input/input.h"

namespace fintide {
namespace {

class Lobby : public Behaviour {
public:
    int rows = 0;
    Vec2 scroll{0.0f};
    std::string name = "PLAYER 123";
    void on_gui() override {
        Gui& gui = engine().service<Gui>();
        gui.box({340, 210, 600, 400});
        gui.begin_area({340, 210, 600, 400});
        gui.space(40);
        gui.begin_horizontal();
        gui.label("ИМЯ ИГРОКА", {.width = 150});
        name = gui.text_field(name, 15);
        gui.space(158);
        gui.end_horizontal();
        scroll = gui.begin_scroll_view(scroll);
        for (int i = 0; i < rows; ++i) {
            gui.begin_horizontal("box");
            gui.label("BEACH  " + std::to_string(i), {.width = 150});
            gui.label("Hra", {.width = 135});
            gui.label("3/6", {.width = 60});
            gui.flexible_space();
            gui.set_color({0, 1, 0, 1});
            gui.button("JOIN", {.width = 150});
            gui.set_color({1, 1, 1, 1});
            gui.end_horizontal();
        }
        gui.end_scroll_view();
        gui.end_area();
    }
};

void BM_GuiLobbyPass(benchmark::State& state) {
    Engine engine;
    engine.add_service(std::make_unique<Input>());
    Gui& gui = engine.add_service(std::make_unique<Gui>(engine));
    engine.create_object("menu").add<Lobby>().rows = int(state.range(0));
    engine.step(0.02f);
    for (auto _ : state) {
        engine.step(0.02f);
        benchmark::DoNotOptimize(gui.draw_list().commands().data());
    }
    state.counters["controls"] = double(gui.controls().size());
    state.counters["commands"] = double(gui.draw_list().commands().size());
}
BENCHMARK(BM_GuiLobbyPass)->Arg(5)->Arg(20)->Arg(60);

}  // namespace
}  // namespace fintide
