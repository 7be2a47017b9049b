/*
 * Runs a behaviour's operations by name; exceptions thrown by an operation pass through to the
 * caller.
 */
#include "platform/core/operation_table.h"

#include "platform/core/behaviour.h"

namespace fintide {

bool OperationTable::call(Behaviour& self, const std::string& name, const Value& arg) const {
    auto it = m_calls.find(name);
    if (it == m_calls.end()) {
        return false;
    }
    it->second(self, arg);
    return true;
}

// Defined here because the header only forward-declares Behaviour.
void OperationTable::start_named_routine(Behaviour& self, const std::string& name,
                                         Routine routine) {
    self.start_routine(std::move(routine), name);
}

}  // namespace fintide
