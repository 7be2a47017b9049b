#pragma once

#include <string>

#include "platform/core/behaviour.h"

namespace fintide {

// Advert network 2: caches a full-screen advert for the default placement before the first
// frame and after every scene load, and shows it on request.
class AdsNetwork2 : public Behaviour {
public:
    static constexpr const char* kDefaultPlacement = "Default";

    void on_start() override;
    void on_scene_loaded(const std::string& scene) override;
    void operations(OperationTable& table) override;
    void ShowCachedAd();
};

}  // namespace fintide
