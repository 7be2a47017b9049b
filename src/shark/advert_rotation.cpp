#include "shark/advert_rotation.h"

#include <string>

#include "frontend/AdsNetwork0.h"
#include "frontend/AdsNetwork1.h"
#include "frontend/AdsNetwork2.h"
#include "platform/core/engine.h"

namespace fintide {

std::array<ObjectRef, kAdvertNetworks> find_advert_networks(Engine& engine) {
    std::array<ObjectRef, kAdvertNetworks> networks;
    for (int i = 0; i < kAdvertNetworks; ++i) {
        if (Object* network = engine.find_with_tag("adsnet" + std::to_string(i))) {
            networks[i] = network->ref();
        }
    }
    return networks;
}

int show_advert(int turn, const std::array<ObjectRef, kAdvertNetworks>& networks) {
    // Each network's behaviour names its call its own way.
    if (turn == 2) {
        if (auto* ads = networks[2] ? networks[2]->get<AdsNetwork2>() : nullptr) {
            ads->ShowCachedAd();
        }
    } else if (turn == 1) {
        if (auto* ads = networks[1] ? networks[1]->get<AdsNetwork1>() : nullptr) {
            ads->ShowAd();
        }
    } else if (turn == 0) {
        if (auto* ads = networks[0] ? networks[0]->get<AdsNetwork0>() : nullptr) {
            ads->showAddFullScreen();
        }
    }
    return turn + 1 >= kAdvertNetworks ? 0 : turn + 1;
}

}  // namespace fintide
