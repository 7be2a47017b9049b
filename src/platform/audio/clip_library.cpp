/*
 * Builds clips on first use and caches them, so a builder's cost is paid at the first find() and
 * not at add().
 */
#include "platform/audio/clip_library.h"

#include <algorithm>
#include <cmath>

namespace fintide {

void ClipLibrary::add(const std::string& name, Builder builder) {
    m_builders[name] = std::move(builder);
    // Without this, find() would go on returning the samples of the replaced builder.
    m_built.erase(name);
}

std::shared_ptr<const ClipLibrary::Samples> ClipLibrary::find(const std::string& name) {
    if (auto it = m_built.find(name); it != m_built.end()) {
        return it->second;
    }
    auto builder = m_builders.find(name);
    if (builder == m_builders.end()) {
        return nullptr;
    }
    // A name registered with an empty builder yields a clip of no samples, not nullptr.
    Samples samples = builder->second ? builder->second() : Samples{};
    for (float& s : samples) {
        s = std::isfinite(s) ? std::clamp(s, -1.0f, 1.0f) : 0.0f;
    }
    auto shared = std::make_shared<const Samples>(std::move(samples));
    m_built[name] = shared;
    return shared;
}

std::vector<std::string> ClipLibrary::names() const {
    std::vector<std::string> out;
    for (const auto& [name, builder] : m_builders) {
        out.push_back(name);
    }
    return out;
}

}  // namespace fintide
