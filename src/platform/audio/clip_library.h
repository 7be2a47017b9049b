#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace fintide {

// Synthesized sound clips by name: mono float samples in [-1, 1] at sample_rate. The game
// registers the builders; the first find() of a name builds it and keeps it. Used from the
// main thread; a found clip is shared, so a player may keep it after the name is replaced.
class ClipLibrary {
public:
    static constexpr int sample_rate = 44100;  // samples per second
    using Samples = std::vector<float>;
    using Builder = std::function<Samples()>;

    void add(const std::string& name, Builder builder);
    bool has(const std::string& name) const { return m_builders.contains(name); }
    // nullptr for unknown names. Samples out of range are clamped and non-finite ones
    // silenced, so a faulty builder cannot make the mixer blow up.
    std::shared_ptr<const Samples> find(const std::string& name);
    std::vector<std::string> names() const;

private:
    std::map<std::string, Builder> m_builders;
    std::map<std::string, std::shared_ptr<const Samples>> m_built;
};

}  // namespace fintide
