#include "shark/bite.h"

#include "platform/core/engine.h"
#include "shark/jidlo.h"

namespace fintide {

namespace {

void bleed(Engine& engine, const Template& blood, Vec3 at, Vec3 bitten_at) {
    const Quat none{1.0f, 0.0f, 0.0f, 0.0f};
    if (Object* cloud = engine.spawn(blood, at, none)) {
        cloud->send_message("BleedFrom", Value(bitten_at), MessageOptions::dont_require_receiver);
    }
}

}  // namespace

void bite_prey(Engine& engine, Object& prey, jidlo& food, const Template& blood, Vec3 bitten_at) {
    if (is_eaten(food)) {
        return;
    }
    food.zivoty -= kBiteDamage;
    if (food.zivoty > kBleedingLife) {
        return;
    }
    Random& random = engine.random();
    const Vec3 at = prey.position();
    if (random.range_int(0, 2) == 0) {
        bleed(engine, blood, at + Vec3(2.0f, 0.0f, 2.0f), bitten_at);
    }
    if (random.range_int(0, 2) == 0) {
        bleed(engine, blood, at + Vec3(1.0f, 0.0f, 1.0f), bitten_at);
    }
}

bool is_eaten(const jidlo& food) {
    return food.zivoty < 0;
}

}  // namespace fintide
