#include "frontend/AdsNetwork2.h"

#include "platform/ads/ads.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"

namespace fintide {

void AdsNetwork2::operations(OperationTable& table) {
    table.add("ShowCachedAd", &AdsNetwork2::ShowCachedAd);
}

void AdsNetwork2::on_start() {
    engine().service<Ads>().network2_cache_fullscreen(kDefaultPlacement);
}

void AdsNetwork2::on_scene_loaded(const std::string& /*scene*/) {
    engine().service<Ads>().network2_cache_fullscreen(kDefaultPlacement);
}

void AdsNetwork2::ShowCachedAd() {
    log::debug("advert network 2: full-screen advert");
    engine().service<Ads>().network2_show_fullscreen(kDefaultPlacement);
}

}  // namespace fintide
