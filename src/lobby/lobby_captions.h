#pragma once

#include <array>
#include <string>

namespace fintide {

// What the lobby's window shows, in the game's four languages (English, Russian, Spanish,
// Portuguese): players read these on the screen, and so do the bots.
namespace lobby_caption {
inline const std::array<std::string, 4> kCreateBeach{"CREATE BEACH", "СОЗДАТЬ ДОМ", "CREAR CASA",
                                                     "CRIAR CASA"};
inline const std::array<std::string, 4> kJoinRandom{"JOIN RANDOM", "идти случайным", "UNIRSE AZAR",
                                                    "JUNTAR ACASO"};
inline const std::array<std::string, 4> kPlayerName{"PLAYER NAME", "ИМЯ ИГРОКА", "JOGADOR",
                                                    "JOGADOR"};
inline const std::array<std::string, 4> kBeachName{"BEACH NAME", "НАЗВАНИЕ ДОМА", "CASA", "CASA"};
inline const std::array<std::string, 4> kJoin{"JOIN", "идти", "UNIRSE", "UNIR"};  // a listed beach
}  // namespace lobby_caption

// The error lines the window shows under its controls, in English only.
namespace lobby_error {
inline constexpr const char* kCreateFailed =
    "Error: Can't create room (room name maybe already used).";
inline constexpr const char* kJoinFailed =  // followed by the service's reason
    "Error: Can't join room (full or unknown room name). ";
inline constexpr const char* kJoinRandomFailed = "Error: Can't join random room (none found).";
}  // namespace lobby_error

}  // namespace fintide
