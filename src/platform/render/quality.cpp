#include "platform/render/quality.h"

#include <algorithm>

#include "platform/core/engine.h"

namespace fintide {

void QualitySettings::set_level(int level) {
    level = std::clamp(level, 0, static_cast<int>(names.size()) - 1);
    if (level == m_level) {
        return;
    }
    m_level = level;
    m_engine.trace().emit("quality", {{"level", level}});
}

}  // namespace fintide
