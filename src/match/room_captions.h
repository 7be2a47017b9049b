#pragma once

#include <array>
#include <string>

namespace fintide {

// The room's captions that are read off its screens beyond the room session itself (by the
// bots, as players read them), in the game's four languages: English, Russian, Spanish,
// Portuguese. The others stay with the session.
namespace room_caption {
inline const std::array<std::string, 4> kJoin{"JOIN", "ПРИСОЕДИНИТЬСЯ", "UNIRSE", "JUNTE-SE"};
}  // namespace room_caption

}  // namespace fintide
