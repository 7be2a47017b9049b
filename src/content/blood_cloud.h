#pragma once

#include <optional>

#include "platform/core/behaviour.h"
#include "platform/core/registry.h"

namespace fintide {

// A blood cloud in the water. The object stays where it was spawned; its look (the child
// `puffs`) starts small at the bite it was told of ("BleedFrom"), swells and thins out as the
// water carries it to the object, and then the cloud removes itself, so a long hunt does not
// fill the sea with clouds.
class BloodCloud : public Behaviour {
public:
    float lifetime = 4.0f;     // seconds of game time
    float start_scale = 0.4f;  // the puffs' scale at the bite
    float growth = 0.7f;       // scale added per second
    ObjectRef puffs;

    void operations(OperationTable& table) override;
    void on_create() override;
    void on_update() override;
    // Where the cloud's look starts: the world point of the bite.
    void BleedFrom(Vec3 at);

private:
    double m_born = 0.0;
    std::optional<Vec3> m_from;  // where the bite was; none: the cloud stays where it spawned
};

}  // namespace fintide
