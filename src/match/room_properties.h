#pragma once

namespace fintide {

// The room's shared state lives in room and player properties under these keys; other
// players' games read the same keys, so the texts stay.
namespace room_key {
constexpr const char* kRoundDuration = "RoundDuration";  // room: seconds of a round
constexpr const char* kGameMode = "GameMode";            // room: kTeamMatch or another mode
constexpr const char* kRefTime = "RefTime";              // room: server seconds at the start
constexpr const char* kTeam1Score = "Team1Score";        // room: kills of the first team
constexpr const char* kTeam2Score = "Team2Score";
constexpr const char* kKills = "Kills";        // player: score of a shark, kills of a shooter
constexpr const char* kDeaths = "Deaths";      // player
constexpr const char* kTeamName = "TeamName";  // player: a team's name or kSpectators
constexpr const char* kPing = "Ping";          // player: round trip, milliseconds
}  // namespace room_key

constexpr const char* kTeamMatch = "TDM";  // GameMode of a team match
constexpr const char* kFreeForAll = "DM";  // of the shooters' free for all; a beach has none
constexpr const char* kTeamA = "TEAM A";
constexpr const char* kTeamB = "TEAM B";
constexpr const char* kSpectators = "Spectators";

}  // namespace fintide
