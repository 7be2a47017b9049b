/*
 * Initialises network 0 and preloads a full-screen advert at start-up, so that the show operation,
 * registered by name, only has to ask the service to put it on screen.
 */
#include "frontend/AdsNetwork0.h"

#include "platform/ads/ads.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"

namespace fintide {

void AdsNetwork0::operations(OperationTable& table) {
    table.add("showAddFullScreen", &AdsNetwork0::showAddFullScreen);
}

void AdsNetwork0::on_start() {
    Ads& ads = engine().service<Ads>();
    ads.network0_initialize();
    ads.network0_preload_fullscreen();
}

void AdsNetwork0::showAddFullScreen() {
    log::debug("advert network 0: full-screen advert");
    engine().service<Ads>().network0_show_fullscreen();
}

}  // namespace fintide
