#pragma once

#include <array>

#include "platform/core/ref.h"

namespace fintide {

class Engine;

// The shark's adverts take turns over the three advert networks; the stored turn (pref::kAdvert)
// carries the rotation from one run to the next.
constexpr int kAdvertNetworks = 3;
constexpr double kAdvertGapSeconds = 5.0;  // a second advert within this is dropped

// The advert network objects of an online map, by their tags "adsnet0".."adsnet2"; unset
// where the scene has none.
std::array<ObjectRef, kAdvertNetworks> find_advert_networks(Engine& engine);
// Shows network `turn`'s advert when `networks` holds it (another turn shows nothing) and
// returns the turn after it.
int show_advert(int turn, const std::array<ObjectRef, kAdvertNetworks>& networks);

}  // namespace fintide
