#include "support/object_tree.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

#include <fmt/format.h>

#include "match/RoomMultiplayerMenu.h"
#include "match/WhoKilledWho.h"
#include "platform/core/engine.h"
#include "platform/gui/widgets.h"
#include "platform/render/terrain.h"
#include "platform/spline/spline.h"

namespace fintide::test {

namespace {

std::string type_name(const Component& c) {
    const char* mangled = typeid(c).name();
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> plain(
        abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
    std::string name = status == 0 ? plain.get() : mangled;
    if (name.starts_with("fintide::")) {
        name.erase(0, 9);
    }
    return name;
}

std::string path(const Object& o) {
    return o.parent() ? path(*o.parent()) + "/" + o.name() : o.name();
}

// One "name = value" line per field, under the component's line.
class Fields {
public:
    explicit Fields(std::string& out, int depth) : m_out(out), m_indent(2 * depth + 4, ' ') {}

    void text(const char* name, const std::string& value) {
        m_out += fmt::format("{}{} = {}\n", m_indent, name, value);
    }
    void add(const char* name, const std::string& v) { text(name, '"' + v + '"'); }
    void add(const char* name, const char* v) { add(name, std::string(v)); }
    void add(const char* name, bool v) { text(name, v ? "true" : "false"); }
    void add(const char* name, int v) { text(name, std::to_string(v)); }
    void add(const char* name, float v) { text(name, fmt::format("{:.4f}", v)); }
    void add(const char* name, double v) { text(name, fmt::format("{:.4f}", v)); }
    void add(const char* name, Vec3 v) {
        text(name, fmt::format("({:.4f}, {:.4f}, {:.4f})", v.x, v.y, v.z));
    }
    void add(const char* name, glm::vec4 v) {
        text(name, fmt::format("({:.4f}, {:.4f}, {:.4f}, {:.4f})", v.x, v.y, v.z, v.w));
    }
    void add(const char* name, const Template& t) { add(name, t.name); }
    template <class T>
    void add(const char* name, const Ref<T>& r) {
        text(name, target(r));
    }
    template <class T>
    void add(const char* name, const std::shared_ptr<T>& p) {
        text(name, p ? "set" : "none");
    }
    template <class T, std::size_t N>
    void add(const char* name, const std::array<T, N>& list) {
        list_of(name, list);
    }
    template <class T>
    void add(const char* name, const std::vector<T>& list) {
        list_of(name, list);
    }
    void add(const char* name, const AllTeams& team) {
        add((std::string(name) + ".teamName").c_str(), team.teamName);
        add((std::string(name) + ".spawnPoints").c_str(), team.spawnPoints);
    }
    void add(const char* name, const NetworkPlayer& p) {
        std::string props;
        for (const auto& [key, value] : p.properties) {
            props += fmt::format(" {}={}", key, value.to_string());
        }
        text(name, fmt::format("{} actor {}{}{}", p.name, p.ref.actor, p.is_local ? " local" : "",
                               props));
    }

private:
    template <class T>
    static std::string target(const Ref<T>& r) {
        if (!r) {
            return "none";
        }
        if constexpr (std::is_same_v<T, Object>) {
            return path(*r);
        } else {
            return path(r->object()) + " " + type_name(*r);
        }
    }
    template <class List>
    void list_of(const char* name, const List& list) {
        std::size_t i = 0;
        for (const auto& item : list) {
            add(fmt::format("{}[{}]", name, i++).c_str(), item);
        }
        if (i == 0) {
            text(name, "[]");
        }
    }

    std::string& m_out;
    std::string m_indent;
};

// The behaviours whose fields a refactoring must keep; add a type when one is split.
void print_fields(const Component& c, Fields& f) {
    if (const auto* r = dynamic_cast<const RoomMultiplayerMenu*>(&c)) {
        f.add("playerPrefab", r->playerPrefab);
        f.add("lidi", r->lidi);
        f.add("spliny", r->spliny);
        f.add("zvirata", r->zvirata);
        f.add("maxFood", r->maxFood);
        f.add("roomCamera", r->roomCamera);
        f.add("team_1", r->team_1);
        f.add("team_2", r->team_2);
        f.add("Quality", r->Quality);
        f.add("teren", r->teren);
        f.add("guiSkin", r->guiSkin);
        f.add("guiSKin1", r->guiSKin1);
        f.add("blackScreen", r->blackScreen);
        f.add("returnScene", r->returnScene);
        f.add("team_1_Color", r->team_1_Color);
        f.add("team_2_Color", r->team_2_Color);
        f.add("Player", r->Player);
        f.add("kocka", r->kocka);
        f.add("allPlayers", r->allPlayers);
        f.add("allSpawnPoints", r->allSpawnPoints);
        f.add("gameMode", r->gameMode);
        f.add("roundDuration", r->roundDuration);
        f.add("referenceTime", r->referenceTime);
        f.add("currentRoundTime", r->currentRoundTime);
        f.add("team1Score", r->team1Score);
        f.add("team2Score", r->team2Score);
        f.add("leadingPlayer", r->leadingPlayer);
        f.add("finalText", r->finalText);
        f.add("isPaused", r->isPaused);
        f.add("roundEnded", r->roundEnded);
        f.add("joined", r->joined);
        f.add("delayAction", r->delayAction);
        f.add("updateRate", r->updateRate);
        f.add("nextUpdateTime", r->nextUpdateTime);
        f.add("fadeDir", r->fadeDir);
        f.add("fadeValue", r->fadeValue);
        f.add("polePrekladu1", r->polePrekladu1);
        f.add("polePrekladu2", r->polePrekladu2);
        f.add("polePrekladu3", r->polePrekladu3);
        f.add("polePrekladu4", r->polePrekladu4);
        f.add("polePrekladu6", r->polePrekladu6);
        f.add("polePrekladu7", r->polePrekladu7);
        f.add("resolutions", r->resolutions);
        f.add("resolutionIndex", r->resolutionIndex);
        f.add("QualityNames", r->QualityNames);
        f.add("playerList", r->playerList);
        f.add("scroll3", r->scroll3);
        f.add("fullScreen", r->fullScreen);
    } else if (const auto* w = dynamic_cast<const WhoKilledWho*>(&c)) {
        f.add("guiSkin", w->guiSkin);
        f.add("rmm", w->rmm);
        for (const WhoKillWho& n : w->whoKillWho) {
            f.text("whoKillWho",
                   fmt::format("{} | {} | {} {:.2f}", n.killer, n.middleText, n.killed, n.timer));
        }
    } else if (const auto* label = dynamic_cast<const Label*>(&c)) {
        f.add("text", label->text());
        f.add("font", label->font);
        f.add("font_size", label->font_size);
    } else if (const auto* button = dynamic_cast<const Button*>(&c)) {
        f.add("caption", button->caption);
        f.add("interactable", button->interactable);
        for (const Button::Binding& b : button->on_click) {
            f.text("on_click", fmt::format("{} {} {}", b.target ? path(*b.target) : "none",
                                           b.operation, b.argument.to_string()));
        }
    }
}

void print(Object& o, int depth, std::string& out) {
    const std::string indent(2 * depth, ' ');
    const Vec3 p = o.local_position();
    const Quat q = o.local_rotation();
    const Vec3 s = o.local_scale();
    out += fmt::format(
        "{}{} [{}]{}{} pos ({:.4f}, {:.4f}, {:.4f}) rot ({:.4f}, {:.4f}, {:.4f}, {:.4f}) "
        "scale ({:.4f}, {:.4f}, {:.4f})\n",
        indent, o.name(), o.tag(), o.active_self() ? "" : " inactive",
        o.template_name().empty() ? "" : " from " + o.template_name(), p.x, p.y, p.z, q.w, q.x, q.y,
        q.z, s.x, s.y, s.z);
    for (const auto& c : o.components()) {
        out += fmt::format("{}  + {}{}", indent, type_name(*c), c->enabled() ? "" : " disabled");
        if (auto* b = dynamic_cast<Behaviour*>(c.get())) {
            for (const std::string& name : b->operation_names()) {
                out += (b->has_remote_operation(name) ? " @" : " ") + name;
            }
        }
        out += '\n';
        Fields fields(out, depth);
        print_fields(*c, fields);
    }
    for (Object* child : o.children()) {
        print(*child, depth + 1, out);
    }
}

}  // namespace

std::string object_tree(Engine& engine) {
    std::string out;
    for (Object* o : engine.objects()) {
        if (!o->parent()) {
            print(*o, 0, out);
        }
    }
    return out;
}

}  // namespace fintide::test
