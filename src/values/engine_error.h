#pragma once

#include <stdexcept>
#include <string>

namespace fintide {

// The one exception that crosses engine code: a wrong-type read of a value, a missing
// receiver or an argument of the wrong kind. The callback boundary catches it, logs it
// and abandons only the step that raised it.
class EngineError : public std::runtime_error {
public:
    explicit EngineError(const std::string& what) : std::runtime_error(what) {}
};

}  // namespace fintide
