#include "platform/core/behaviour.h"

#include "platform/core/engine.h"
#include "platform/core/log.h"

namespace fintide {

const OperationTable& Behaviour::table() {
    if (!m_table_built) {
        // Set before operations() runs, so a lookup made from inside it finds a partly filled
        // table and does not recurse.
        m_table_built = true;
        operations(m_table);
    }
    return m_table;
}

bool Behaviour::has_operation(const std::string& name) {
    return table().has(name);
}

bool Behaviour::has_remote_operation(const std::string& name) {
    return table().remote(name);
}

std::vector<std::string> Behaviour::operation_names() {
    return table().names();
}

bool Behaviour::call(const std::string& name, const Value& arg) {
    const OperationTable& ops = table();
    if (!ops.has(name)) {
        return false;
    }
    // A call abandoned by a wrong argument still found its operation.
    engine().guarded(*this, name.c_str(), [&] { ops.call(*this, name, arg); });
    // True means the name was found, not that the operation ran to its end.
    return true;
}

// A misspelt name is reported where it is written, not seconds later when it falls due.
bool Behaviour::invokable(const std::string& name) {
    if (table().has(name)) {
        return true;
    }
    log::error("{}: deferred call \"{}\" names no operation; nothing is scheduled", object().name(),
               name);
    return false;
}

void Behaviour::invoke(const std::string& name, double delay) {
    if (invokable(name)) {
        // The last argument is the period; 0 marks a single call.
        engine().scheduler().invoke(*this, name, engine().game_time() + delay, 0.0);
    }
}

void Behaviour::invoke_repeating(const std::string& name, double delay, double period) {
    if (period <= 0.0) {
        log::error("invoke_repeating(\"{}\") needs a period above 0; use invoke() for one call",
                   name);
        return;
    }
    if (invokable(name)) {
        // At game time 10, a delay of 2 and a period of 0.5 make the first call due at 12.
        engine().scheduler().invoke(*this, name, engine().game_time() + delay, period);
    }
}

void Behaviour::cancel_invoke(const std::string& name) {
    engine().scheduler().cancel(*this, name);
}
void Behaviour::cancel_invoke() {
    engine().scheduler().cancel_all(*this);
}

bool Behaviour::is_invoking(const std::string& name) const {
    return engine().scheduler().is_invoking(*this, name);
}

void Behaviour::start_routine(Routine routine, const std::string& name) {
    if (!routine.valid()) {
        return;
    }
    engine().scheduler().start(*this, std::move(routine), name, engine().game_time());
}

void Behaviour::start_routine(const std::string& operation) {
    if (!table().has(operation)) {
        log::error("{}: no routine named \"{}\" to start", object().name(), operation);
        return;
    }
    // This only calls the operation, without an argument; the operation itself has to hand its
    // routine to the other overload.
    call(operation);
}

void Behaviour::stop_routine(const std::string& name) {
    engine().scheduler().stop(*this, name);
}
void Behaviour::stop_all_routines() {
    engine().scheduler().stop_all(*this);
}

}  // namespace fintide
