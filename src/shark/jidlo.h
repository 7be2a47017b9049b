#pragma once

#include "platform/core/behaviour.h"
#include "platform/core/registry.h"

namespace fintide {

// A creature the shark can eat: its life, the blood hits it gives a lunging shark, and
// its removal once eaten.
class jidlo : public Behaviour {
public:
    int zivoty = 100;
    Template Fractured;
    bool done = false;
    int damage = 90;
    float damageDelay = 1.0f;
    double lastDamageTime = 0.0;

    void on_trigger_stay(Collider& other) override;
    void operations(OperationTable& table) override;

    void DoDamage(Collider& other);
    void vypni();
    void vypniMP();
    void die();
    void dieMP();
    void restart();

private:
    void hide();
};

}  // namespace fintide
