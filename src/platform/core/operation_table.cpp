#include "platform/core/operation_table.h"

#include <algorithm>

#include "platform/core/behaviour.h"

namespace fintide {

std::vector<std::string> OperationTable::names() const {
    std::vector<std::string> out;
    out.reserve(m_calls.size());
    for (const auto& [name, call] : m_calls) {
        out.push_back(name);
    }
    std::sort(out.begin(), out.end());
    return out;
}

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
