#pragma once

#include <string>

#include "platform/core/behaviour.h"

namespace fintide {

// Advert network 1: initialised with the game identifier; shows an advert when one is ready.
class AdsNetwork1 : public Behaviour {
public:
    std::string AdsGameId;  // the network's game identifier, from the settings

    void on_start() override;
    void operations(OperationTable& table) override;
    void ShowAd();
};

}  // namespace fintide
