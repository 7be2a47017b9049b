/*
 * Turns trace events, one JSON object per call, into timed lines of text and counts bites, kills
 * and level-ups on the way. The event name picks the branch, and an event that matches none is
 * dropped silently. The last bitten object, its frame and the last level text carry over between
 * calls, so events must arrive in the order they happened.
 */
#include "app/story.h"

#include <fmt/format.h>

#include "platform/prefs/pref_keys.h"

namespace fintide {

void Story::say(double t, const std::string& text) {
    m_out << fmt::format("{:7.2f}s  {}\n", t, text);
}

void Story::on_event(const nlohmann::json& line) {
    const std::string event = line.value("event", "");
    const double t = line.value("t", 0.0);
    if (event == "scene") {
        say(t, "scene \"" + line.value("name", "") + "\"");
        // Makes the first level label of the new scene a starting point, not a level-up.
        m_level_text.clear();
    } else if (event == "label") {
        const std::string object = line.value("object", "");
        const std::string text = line.value("text", "");
        if (object == "task" && !text.empty()) {
            say(t, "task: " + text);
        } else if (object == "level") {
            // After a scene starts, "1" is only remembered, a second "1" changes nothing, and "2"
            // counts as one level-up.
            if (!m_level_text.empty() && text != m_level_text) {
                ++m_level_ups;
                say(t, "level up! " + text);
            }
            m_level_text = text;
        }
    } else if (event == "sound" && line.value("clip", "") == "bite") {
        const std::string prey = line.value("object", "");
        // A kill plays the bite sound twice in one frame; count the bite once.
        if (prey != m_last_bitten || line.value("frame", 0ull) != m_last_frame) {
            ++m_bites;
            say(t, "bite: " + prey);
        }
        m_last_bitten = prey;
        m_last_frame = line.value("frame", 0ull);
    } else if (event == "spawn") {
        const std::string tmpl = line.value("template", "");
        // Matches templates whose name begins with "remains". The victim's name comes from the
        // latest bite, which must precede this spawn.
        if (tmpl.rfind("remains", 0) == 0) {
            ++m_kills;
            say(t, "eaten: " + m_last_bitten);
        }
    } else if (event == "advert") {
        say(t, fmt::format("advert from network {}", line.value("network", -1)));
    } else if (event == "time_scale" && line.value("value", 1.0) == 0.0) {
        say(t, "the game stands still");
    } else if (event == "active" && line.value("object", "") == "game over panel" &&
               line.value("active", false)) {
        say(t, "GAME OVER: the shark starved");
    } else if (event == "pref" && line.value("key", "") == pref::kLevel) {
        say(t, fmt::format("stored level: {}", line["value"].dump()));
    } else if (event == "open_url") {
        say(t, "opens " + line.value("url", ""));
    }
}

}  // namespace fintide
