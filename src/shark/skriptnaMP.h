#pragma once

#include <vector>

#include "platform/network/network_behaviour.h"

namespace fintide {

// Replicates the online shark's pose: the owner writes position and rotation, every other
// copy glides towards the last pose received and has the controller and three of its
// objects switched off.
class skriptnaMP : public NetworkBehaviour {
public:
    std::vector<ObjectRef> obj;  // [0..2] switched off on remote copies
    ObjectRef player;            // the creature, carrying the shark controller
    Vec3 position{0.0f};         // last received (remote copies)
    Quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    float smoothing = 10.0f;  // per second

    void on_create() override;
    void on_serialize(NetworkStream& stream) override;
    void operations(OperationTable& table) override;
    Routine UpdateData();

private:
    bool m_has_pose = false;  // a remote copy has received its owner's pose
};

}  // namespace fintide
