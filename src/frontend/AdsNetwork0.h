#pragma once

#include "platform/core/behaviour.h"

namespace fintide {

// Advert network 0: preloads a full-screen advert and shows it on request.
class AdsNetwork0 : public Behaviour {
public:
    void on_start() override;
    void operations(OperationTable& table) override;
    void showAddFullScreen();
};

}  // namespace fintide
