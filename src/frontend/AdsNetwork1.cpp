#include "frontend/AdsNetwork1.h"

#include "platform/ads/ads.h"
#include "platform/core/engine.h"

namespace fintide {

void AdsNetwork1::operations(OperationTable& table) {
    table.add("ShowAd", &AdsNetwork1::ShowAd);
}

void AdsNetwork1::on_start() {
    Ads& ads = engine().service<Ads>();
    if (ads.network1_supported() && !ads.network1_initialized()) {
        ads.network1_initialize(AdsGameId);
    }
}

void AdsNetwork1::ShowAd() {
    Ads& ads = engine().service<Ads>();
    if (ads.network1_ready()) {
        ads.network1_show();
    }
}

}  // namespace fintide
