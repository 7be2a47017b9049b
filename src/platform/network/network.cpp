/*
 * Answers who owns a networked object and gives the offline behaviour of spawning, scene loading
 * and remote calls. A call goes from NetworkView::rpc() to the service's rpc(), which offline
 * drops it or passes it to run_rpc() to run on the object's behaviours. Log lines caused by such
 * calls go through rpc_line_allowed(), which limits how many are written.
 */
#include "platform/network/network.h"

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/network/network_behaviour.h"
#include "values/engine_error.h"

namespace fintide {

bool NetworkView::is_mine() const {
    const Network* network = engine().find_service<Network>();
    // While rejoining, the recorded owner still decides, so other players' objects do not briefly
    // become ours.
    if (!network || (!network->in_room() && !network->rejoining())) {
        return true;
    }
    if (owner.actor == 0) {
        return network->is_master_client();
    }
    return owner == network->local_player();
}

bool NetworkView::owned_by(PlayerRef sender) const {
    const Network* network = engine().find_service<Network>();
    if (!network || !network->in_room()) {
        return true;
    }
    if (owner.actor == 0) {
        // The local player is also accepted on its own master status, even if master_client()
        // returns another reference.
        return sender == network->master_client() ||
               (sender == network->local_player() && network->is_master_client());
    }
    return sender == owner;
}

void NetworkView::rpc(const std::string& method, RpcTarget target, ValueArray args) {
    Network* network = engine().find_service<Network>();
    if (!network) {
        log::error("rpc \"{}\": no Network service; add one to the engine", method);
        return;
    }
    network->rpc(*this, method, target, args);
}

NetworkView* NetworkBehaviour::network_view() const {
    return object().get<NetworkView>();
}

double Network::server_time() const {
    return m_engine.time().time;
}

void Network::load_level(const std::string& scene) {
    m_engine.load_scene(scene);
}

Object* Network::spawn(const std::string& name, Vec3 position, Quat rotation, int /*group*/) {
    Object* object = m_engine.spawn(name, position, rotation);
    if (!object) {
        return nullptr;
    }
    auto* view = object->get<NetworkView>();
    // A template may bring its own view; it is reused, and its owner is overwritten below.
    if (!view) {
        view = &object->add<NetworkView>();
    }
    view->owner = local_player();
    return object;
}

void Network::destroy(Object& object) {
    m_engine.destroy(object);
}

void Network::rpc(NetworkView& view, const std::string& method, RpcTarget target,
                  const ValueArray& args) {
    if (target == RpcTarget::others || target == RpcTarget::others_buffered) {
        return;  // nobody else offline
    }
    run_rpc(view.object(), method, args, local_player());
}

void Network::run_rpc(Object& object, const std::string& method, const ValueArray& args,
                      PlayerRef sender) {
    // No arguments give null, {5} gives 5 and {1, 2} gives one array. A single argument that is
    // itself an array arrives just like several arguments.
    const Value arg = args.empty() ? Value() : args.size() == 1 ? args[0] : Value(args);
    // An operation may make another remote call, so the outer sender is put back once the inner
    // call is done.
    const PlayerRef previous = m_rpc_sender;
    m_rpc_sender = sender;
    int receivers = 0;
    for (const auto& component : object.components()) {
        auto* behaviour = dynamic_cast<Behaviour*>(component.get());
        if (!behaviour || !behaviour->has_operation(method)) {
            continue;
        }
        ++receivers;  // found, even when it is this machine's own operation
        // This holds for every sender, so a call made by the local player is refused too.
        if (!behaviour->has_remote_operation(method)) {
            if (rpc_line_allowed()) {
                log::warn(
                    "remote call \"{}\" on \"{}\" from player {} refused: it is not offered "
                    "to other players",
                    method, object.name(), sender.actor);
            }
            continue;
        }
        try {
            behaviour->call(method, arg);
        } catch (const EngineError& e) {
            // The error stays with this behaviour and the loop goes on to the next. Only the
            // report is limited, not the call.
            if (rpc_line_allowed()) {
                m_engine.report_error(*behaviour, "remote call", e.what());
            }
        }
    }
    m_rpc_sender = previous;
    // Refused operations were counted, so they do not also get this warning. The limiter is asked
    // last because asking can itself write a line.
    if (receivers == 0 && rpc_line_allowed()) {
        log::warn("remote call \"{}\" on \"{}\": no behaviour has that operation", method,
                  object.name());
    }
}

bool Network::rpc_line_allowed() {
    std::uint64_t held_back = 0;
    // The limiter works in whole milliseconds: 1.25 s of game time becomes 1250.
    const auto now_ms = static_cast<std::int64_t>(m_engine.game_time() * 1000.0);
    if (!m_rpc_lines.allow(now_ms, held_back)) {
        return false;
    }
    // The count of suppressed lines is written just before the next permitted one, so the log
    // shows the gap.
    if (held_back > 0) {
        log::warn("{} more lines about remote calls were held back", held_back);
    }
    return true;
}

}  // namespace fintide
