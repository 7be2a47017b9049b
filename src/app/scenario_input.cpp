#include "app/scenario_input.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/gui/gui.h"
#include "platform/gui/widgets.h"
#include "platform/input/input.h"
#include "platform/input/virtual_joystick.h"

namespace fintide {

namespace {

using nlohmann::json;

// Returns an empty string for a good line, else the reason without file name or line number, which
// parse_scenario puts in front. On failure the input may be half filled, and the caller drops it.
std::string parse_line(const json& j, ScenarioInput& in) {
    if (!j.is_object()) {
        return "expected a JSON object";
    }
    // contains() has to come first: operator[] on a const json object must not be used with a key
    // that is absent.
    if (!j.contains("t") || !j["t"].is_number() || j["t"].get<double>() < 0.0) {
        return "\"t\" (seconds, 0 or more) is missing or not a number";
    }
    in.t = j["t"].get<double>();
    // One input a line: a second kind would be dropped without a word.
    std::string kinds;
    // Presence alone counts here, whatever the value's type. A line with both "key" and "gui"
    // yields "key and gui" and is refused.
    for (const char* kind :
         {"key", "key_down", "key_up", "axis", "joystick", "button", "pointer", "gui"}) {
        if (j.contains(kind)) {
            kinds += kinds.empty() ? kind : std::string(" and ") + kind;
        }
    }
    if (kinds.find(" and ") != std::string::npos) {
        return "one input a line, but it has " + kinds;
    }
    // A missing, non-string or empty field all give nullopt, so {"t": 1, "key": 5} matches no
    // branch below and ends in the "no input" message.
    auto text = [&](const char* field) -> std::optional<std::string> {
        if (j.contains(field) && j[field].is_string() && !j[field].get<std::string>().empty()) {
            return j[field].get<std::string>();
        }
        return std::nullopt;
    };
    // Looks the field up without testing that it exists, so call it only after contains().
    auto pair = [&](const char* field, Vec3& out) {
        const json& v = j[field];
        if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number()) {
            return false;
        }
        out = {v[0].get<float>(), v[1].get<float>(), 0.0f};
        return true;
    };
    // Has three outcomes: nullopt means the field is not there and the next kind is tried, an
    // empty string means the key was accepted, and other text is the error. That is why the
    // callers return the string even when it is empty.
    auto key = [&](const char* field, ScenarioInput::Kind kind) -> std::optional<std::string> {
        auto k = text(field);
        if (!k) {
            return std::nullopt;
        }
        in.kind = kind;
        in.name = *k;
        if (!Input::known_key(*k)) {
            return "no key named \"" + *k + "\" (see the README's key names)";
        }
        return std::string();
    };
    if (auto k = key("key", ScenarioInput::Kind::key_tap)) {
        return *k;
    } else if (auto kd = key("key_down", ScenarioInput::Kind::key_down)) {
        return *kd;
    } else if (auto ku = key("key_up", ScenarioInput::Kind::key_up)) {
        return *ku;
    } else if (auto a = text("axis")) {
        in.name = *a;
        if (!Input::known_axis(*a)) {
            return "no axis named \"" + *a + "\" (Horizontal or Vertical)";
        }
        if (j.contains("clear") && j["clear"] == true) {
            in.kind = ScenarioInput::Kind::axis_clear;
        } else if (j.contains("value") && j["value"].is_number()) {
            in.kind = ScenarioInput::Kind::axis;
            // Values out of range are pulled in rather than refused: 3 becomes 1.
            in.value = std::clamp(j["value"].get<float>(), -1.0f, 1.0f);
        } else {
            return "\"axis\" needs a numeric \"value\" or \"clear\": true";
        }
    } else if (j.contains("joystick")) {
        in.kind = ScenarioInput::Kind::joystick;
        if (!pair("joystick", in.vector)) {
            return "\"joystick\" must be [x, y] with numbers in [-1, 1]";
        }
    } else if (auto b = text("button")) {
        in.kind = ScenarioInput::Kind::button;
        in.name = *b;
    } else if (j.contains("pointer")) {
        in.kind = ScenarioInput::Kind::pointer;
        if (!pair("pointer", in.vector)) {
            return "\"pointer\" must be [x, y] in pixels";
        }
        // A pointer line without "down": true means the button is up.
        in.down = j.contains("down") && j["down"] == true;
    } else if (auto g = text("gui")) {
        in.kind = ScenarioInput::Kind::gui;
        in.name = *g;
    } else {
        return "no input: expected one of key, key_down, key_up, axis, joystick, button, "
               "pointer, gui";
    }
    return {};
}

}  // namespace

ScenarioParse parse_scenario(const std::string& text, const std::string& file_name) {
    ScenarioParse out;
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        ++number;
        // Blank lines are skipped but still counted, so reported numbers match the file. The \r
        // covers files with Windows line ends.
        if (line.find_first_not_of(" \t\r") == std::string::npos) {
            continue;
        }
        // The false turns exceptions off; bad JSON comes back as a discarded value instead.
        const json j = json::parse(line, nullptr, false);
        if (j.is_discarded()) {
            out.error = fmt::format("{}:{}: not valid JSON", file_name, number);
            return out;
        }
        ScenarioInput input;
        input.line = number;
        if (std::string reason = parse_line(j, input); !reason.empty()) {
            out.error = fmt::format("{}:{}: {}", file_name, number, reason);
            return out;
        }
        out.inputs.push_back(std::move(input));
    }
    // A stable sort keeps file order among equal times, so a key_down followed by a key_up at the
    // same t stays in that order.
    std::stable_sort(out.inputs.begin(), out.inputs.end(),
                     [](const ScenarioInput& a, const ScenarioInput& b) { return a.t < b.t; });
    return out;
}

ScenarioParse load_scenario(const std::filesystem::path& file) {
    std::ifstream in(file);
    if (!in) {
        ScenarioParse out;
        out.error = fmt::format("{}: cannot read the input file", file.string());
        return out;
    }
    std::stringstream text;
    text << in.rdbuf();
    return parse_scenario(text.str(), file.string());
}

void ScenarioPlayer::feed(Engine& engine, double run_time) {
    Input* input = engine.find_service<Input>();
    for (const std::string& key : m_release) {
        if (input) {
            input->release(key);
        }
    }
    m_release.clear();
    while (m_next < m_inputs.size() && m_inputs[m_next].t <= run_time + 1e-9) {
        const ScenarioInput& in = m_inputs[m_next++];
        apply(engine, in);
        // A release ends a click: a second one in the same (slow) frame would take its place.
        if (in.kind == ScenarioInput::Kind::pointer && !in.down) {
            break;
        }
    }
}

void ScenarioPlayer::apply(Engine& engine, const ScenarioInput& in) {
    Input* input = engine.find_service<Input>();
    switch (in.kind) {
        case ScenarioInput::Kind::key_tap:
            if (input) {
                input->press(in.name);
                m_release.push_back(in.name);
            }
            break;
        case ScenarioInput::Kind::key_down:
            if (input)
                input->press(in.name);
            break;
        case ScenarioInput::Kind::key_up:
            if (input)
                input->release(in.name);
            break;
        case ScenarioInput::Kind::axis:
            if (input)
                input->set_axis(in.name, in.value);
            break;
        case ScenarioInput::Kind::axis_clear:
            if (input)
                input->clear_axis(in.name);
            break;
        case ScenarioInput::Kind::joystick: {
            VirtualJoystick* stick = nullptr;
            for (Behaviour* b : engine.behaviours()) {
                if (auto* j = dynamic_cast<VirtualJoystick*>(b); j && j->is_active_and_enabled()) {
                    stick = j;
                    break;
                }
            }
            if (!stick) {
                log::warn("input line {}: no joystick on screen", in.line);
            } else if (in.vector.x == 0.0f && in.vector.y == 0.0f) {
                stick->release_stick();
            } else {
                stick->set_stick(in.vector.x, in.vector.y);
            }
            break;
        }
        case ScenarioInput::Kind::button: {
            Object* o = engine.find(in.name);
            Button* button = o ? o->get<Button>() : nullptr;
            if (!button || !button->press()) {
                log::warn("input line {}: no button \"{}\" to press on screen", in.line, in.name);
            }
            break;
        }
        case ScenarioInput::Kind::pointer:
            if (input) {
                input->set_pointer(in.vector);
                input->set_pointer_button(in.down);
            }
            break;
        case ScenarioInput::Kind::gui:
            // Lands in the next GUI pass, on the front-most enabled control of that caption.
            if (Gui* gui = engine.find_service<Gui>()) {
                gui->press(in.name);
            }
            break;
    }
    engine.trace().emit("input", {{"line", in.line}});
}

}  // namespace fintide
