#pragma once

#include <vector>

#include "platform/core/behaviour.h"
#include "platform/core/registry.h"

namespace fintide {

// Leaves a blood decal on each tap, and keeps the decals tagged "blood" under `decalLimit`
// by removing the oldest one.
class BloodSplatterScript : public Behaviour {
public:
    Template decalTemplate;
    int decalLimit = 20;
    ObjectRef bloodPosition;            // where decals appear
    ObjectRef bloodRotation;            // whose rotation decals take; turned before each decal
    int bloodLocalRotationYOffset = 0;  // degrees about bloodRotation's own vertical axis

    void on_update() override;

private:
    // The last search for "blood", oldest first. Refs: a decal may go before the next tap.
    std::vector<ObjectRef> bloodInstances;
};

}  // namespace fintide
