#pragma once

#include <string_view>

namespace fintide {

// Whether an address may be handed to the desktop's opener: web pages and store pages only
// (http, https, market), and nothing that could be read as an option or carries control
// characters or spaces. Settings files and remote players are not trusted to pick programs.
inline bool url_allowed(std::string_view url) {
    constexpr std::string_view schemes[] = {"http://", "https://", "market://"};
    bool scheme_ok = false;
    for (std::string_view s : schemes) {
        if (url.size() > s.size() && url.substr(0, s.size()) == s) {
            scheme_ok = true;
        }
    }
    if (!scheme_ok || url.size() > 2048) {
        return false;
    }
    for (char c : url) {
        const auto u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u == 0x7f) {
            return false;
        }
    }
    return true;
}

}  // namespace fintide
