#include "shark/bite.h"

#include "platform/core/engine.h"
#include "shark/jidlo.h"

namespace fintide {

void bite_prey(Engine& engine, Object& prey, jidlo& food, const Template& blood) {
    if (is_eaten(food)) {
        return;
    }
    food.zivoty -= kBiteDamage;
    if (food.zivoty > kBleedingLife) {
        return;
    }
    Random& random = engine.random();
    const Vec3 at = prey.position();
    const Quat none{1.0f, 0.0f, 0.0f, 0.0f};
    if (random.range_int(0, 2) == 0) {
        engine.spawn(blood, at + Vec3(2.0f, 0.0f, 2.0f), none);
    }
    if (random.range_int(0, 2) == 0) {
        engine.spawn(blood, at + Vec3(1.0f, 0.0f, 1.0f), none);
    }
}

bool is_eaten(const jidlo& food) {
    return food.zivoty < 0;
}

}  // namespace fintide
