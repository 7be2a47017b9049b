#include "app/settings.h"

#include <cmath>
#include <limits>

#include <fmt/format.h>
#include <toml++/toml.h>

namespace fintide {

namespace {

enum class Kind : std::uint8_t { text, integer, boolean, number };

// The fallback is copied into the settings without passing as_text or in_range, so it has to be
// written in the form as_text yields and lie within min and max.
struct Key {
    const char* name;
    Kind kind;
    const char* fallback;
    const char* meaning;
    // Numbers only: the range a value must lie in (a NaN lies in none).
    double min = -std::numeric_limits<double>::max();
    double max = std::numeric_limits<double>::max();
};

// The one table of settings.
constexpr Key kKeys[] = {
    {"store.page", Kind::text, "market://details?id=org.fintide.game", "the game's store page"},
    {"store.publisher_search", Kind::text, "market://search?q=pub:Fintide",
     "the maker's apps in the phone's store"},
    {"store.second_store_search", Kind::text, "https://fintide.example.org/apps",
     "the maker's apps in the second store (builds for it)"},
    {"store.second_store", Kind::boolean, "false", "this build is for the second store"},
    {"maker.social_page", Kind::text, "https://fintide.example.org/social",
     "the maker's social network page"},
    {"maker.video_page", Kind::text, "https://fintide.example.org/video",
     "the maker's video channel"},
    {"maker.web_page", Kind::text, "https://fintide.example.org/", "the maker's web page"},
    {"ads.game_id", Kind::text, "0000000", "advert network 1's game identifier (AdsGameId)"},
    {"server.address", Kind::text, "",
     "HOST:PORT of a fintide-server; empty runs the embedded one"},
    {"server.send_rate", Kind::integer, "10", "serialization streams per second"},
    {"window.width", Kind::integer, "1280", "window width in pixels"},
    {"window.height", Kind::integer, "720", "window height in pixels"},
    {"window.fullscreen", Kind::boolean, "false", "start in full screen"},
    {"window.vsync", Kind::boolean, "true", "wait for the display's refresh"},
    {"audio.volume", Kind::number, "1.0", "master volume, 0 to 1", 0.0, 1.0},
    {"lobby.max_rooms", Kind::integer, "20",
     "the lobby offers to create a beach while the service reports at most this many"},
    {"game.bots", Kind::integer, "0", "bots added to a room made on the embedded service"},
    {"game.language", Kind::integer, "-1",
     "online texts: 0 English, 1 Russian, 2 Spanish, 3 Portuguese; -1 keeps the stored one"},
};

// Exact, case-sensitive match on the full dotted key. The pointer leads into the static table, so
// it stays valid; null means the key is unknown.
const Key* find_key(const std::string& name) {
    for (const Key& k : kKeys) {
        if (name == k.name) {
            return &k;
        }
    }
    return nullptr;
}

// A number the key accepts: finite and in its range.
bool in_range(const toml::node& node, const Key& key) {
    if (key.kind != Kind::number) {
        return true;
    }
    // The dereference relies on as_text having accepted the node first, which proves it is an
    // integer or a float.
    const double v = *node.value<double>();
    return std::isfinite(v) && v >= key.min && v <= key.max;
}

const char* kind_name(Kind kind) {
    switch (kind) {
        case Kind::text:
            return "a string";
        case Kind::integer:
            return "an integer";
        case Kind::boolean:
            return "true or false";
        case Kind::number:
            return "a number";
    }
    return "?";
}

// Text of a TOML value if it has the key's kind.
std::optional<std::string> as_text(const toml::node& node, Kind kind) {
    switch (kind) {
        case Kind::text:
            if (auto v = node.value<std::string>(); v && node.is_string())
                return *v;
            return std::nullopt;
        case Kind::integer:
            if (node.is_integer())
                return std::to_string(*node.value<std::int64_t>());
            return std::nullopt;
        case Kind::boolean:
            if (node.is_boolean())
                return *node.value<bool>() ? "true" : "false";
            return std::nullopt;
        case Kind::number:
            if (node.is_integer() || node.is_floating_point()) {
                return fmt::format("{}", *node.value<double>());
            }
            return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace

std::string Settings::get(const std::string& key) const {
    // Uses find because operator[] would insert the missing key and cannot be called on a const
    // map.
    auto it = values.find(key);
    return it == values.end() ? std::string() : it->second;
}

int Settings::get_int(const std::string& key) const {
    try {
        // An unknown key gives empty text, on which stoi throws, so the result is 0; a number too
        // large for int ends the same way.
        return std::stoi(get(key));
    } catch (const std::exception&) {
        return 0;
    }
}

bool Settings::get_bool(const std::string& key) const {
    return get(key) == "true";
}

float Settings::get_float(const std::string& key) const {
    try {
        return std::stof(get(key));
    } catch (const std::exception&) {
        return 0.0f;
    }
}

Settings default_settings() {
    Settings s;
    for (const Key& k : kKeys) {
        s.values[k.name] = k.fallback;
    }
    return s;
}

SettingsLoad load_settings(const std::filesystem::path& file, SettingsFile presence) {
    SettingsLoad out{default_settings(), {}};
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) {
        if (presence == SettingsFile::required) {
            out.error = fmt::format("{}: no such settings file", file.string());
        }
        return out;
    }
    toml::table root;
    try {
        root = toml::parse_file(file.string());
    } catch (const toml::parse_error& e) {
        out.error = fmt::format("{}:{}:{}: {}", file.string(), e.source().begin.line,
                                e.source().begin.column, e.description());
        return out;
    }
    for (auto& [section, node] : root) {
        const toml::table* table = node.as_table();
        if (!table) {
            out.settings.warnings.push_back(fmt::format("{}:{}: '{}' is not a section; ignored",
                                                        file.string(), node.source().begin.line,
                                                        std::string(section.str())));
            continue;
        }
        for (auto& [name, value] : *table) {
            const std::string key = std::string(section.str()) + "." + std::string(name.str());
            const Key* known = find_key(key);
            if (!known) {
                out.settings.warnings.push_back(fmt::format("{}:{}: unknown setting '{}'; ignored",
                                                            file.string(),
                                                            value.source().begin.line, key));
                continue;
            }
            auto text = as_text(value, known->kind);
            if (!text) {
                out.error = fmt::format("{}:{}: setting '{}' must be {}", file.string(),
                                        value.source().begin.line, key, kind_name(known->kind));
                return out;
            }
            if (!in_range(value, *known)) {
                out.error =
                    fmt::format("{}:{}: setting '{}' must be a number from {} to {}", file.string(),
                                value.source().begin.line, key, known->min, known->max);
                if (known->min == -std::numeric_limits<double>::max()) {
                    out.error = fmt::format("{}:{}: setting '{}' must be a finite number",
                                            file.string(), value.source().begin.line, key);
                }
                return out;
            }
            out.settings.values[key] = *text;
        }
    }
    return out;
}

std::string describe_settings() {
    std::string out;
    for (const Key& k : kKeys) {
        // Pads the key to 28 columns and the kind to 14 so that the lines align; longer text is
        // not cut.
        out += fmt::format("{:28} {:14} default \"{}\": {}\n", k.name, kind_name(k.kind),
                           k.fallback, k.meaning);
    }
    return out;
}

}  // namespace fintide
