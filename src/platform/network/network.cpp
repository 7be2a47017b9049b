#include "platform/network/network.h"

#include "platform/core/engine.h"

namespace fintide {

bool NetworkView::is_mine() const {
    const Network* network = engine().find_service<Network>();
    if (!network || !network->in_room()) {
        return true;
    }
    return owner == network->local_player();
}

Object* Network::spawn(const std::string& name, Vec3 position, Quat rotation, int /*group*/) {
    Object* object = m_engine.spawn(name, position, rotation);
    if (!object) {
        return nullptr;
    }
    auto* view = object->get<NetworkView>();
    if (!view) {
        view = &object->add<NetworkView>();
    }
    view->owner = local_player();
    return object;
}

void Network::destroy(Object& object) {
    m_engine.destroy(object);
}

}  // namespace fintide
