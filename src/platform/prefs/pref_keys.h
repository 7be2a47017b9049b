#pragma once

// The keys of the game's stored preferences, in one place: they are the stored file's names,
// so a key keeps its spelling even where it reads oddly. A key holds one type (given here).
namespace fintide::pref {

inline constexpr const char* kSingle = "single";        // int: 1 single player, 0 online
inline constexpr const char* kLevel = "level";          // int: the hunting level reached
inline constexpr const char* kLanguage = "language";    // int: online texts, 0 en 1 ru 2 es 3 pt
inline constexpr const char* kAdvert = "ad";            // int: the next advert network, 0..2
inline constexpr const char* kShowToast = "showToast";  // int: 1 once the player rated
inline constexpr const char* kRemindValue = "remindValue";  // int: next level to ask a rating
inline constexpr const char* kSkore = "skore";  // int: the score the menu asks a rating by
inline constexpr const char* kQuality = "SetQualityLevel";  // float: the menu's quality slider
inline constexpr const char* kSkin = "skin";                // int: the pet's skin
inline constexpr const char* kCepice = "cepice";            // int: the pet's hat
// Two names, two stores: the beach lobby's and the connect window's own.
inline constexpr const char* kLobbyPlayerName = "playerName";    // string
inline constexpr const char* kConnectPlayerName = "PlayerName";  // string

// The hints' steps, each 1 once the player has done it.
inline constexpr const char* kHintSwam = "hintSwam";  // int
inline constexpr const char* kHintBit = "hintBit";    // int
inline constexpr const char* kHintAte = "hintAte";    // int
// The settings screen's own.
inline constexpr const char* kMasterVolume = "masterVolume";    // float: 0..1
inline constexpr const char* kMusicVolume = "musicVolume";      // float: 0..1
inline constexpr const char* kEffectsVolume = "effectsVolume";  // float: 0..1
inline constexpr const char* kFullScreen = "fullScreen";        // int: 1 full screen
inline constexpr const char* kResolution = "resolution";        // string: "WIDTHxHEIGHT"

}  // namespace fintide::pref
