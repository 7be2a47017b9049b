#pragma once

#include <vector>

#include "platform/render/effects.h"
#include "platform/render/mesh.h"

namespace fintide {

// The tracers in flight, moved once a drawn frame. A picture only, like the particles.
class StreakField {
public:
    static constexpr std::size_t kMaxStreaks = 64;

    void add(const Streak& streak);
    void update(float dt);
    // Each bolt as it is now: its tail, its head (the brighter end), width and colour.
    template <class Fn>
    void for_each(Fn&& draw) const {
        for (const Live& s : m_live) {
            const Vec3 along = s.to - s.from;
            const float total = glm::length(along);
            const float head = std::min(s.travelled, total);
            const float tail = std::clamp(s.travelled - s.streak.length, 0.0f, total);
            if (head - tail > 1e-3f) {
                const Vec3 dir = along / total;
                draw(s.from + dir * tail, s.from + dir * head, s.streak.width, s.streak.colour);
            }
        }
    }
    std::size_t size() const { return m_live.size(); }

private:
    struct Live {
        Streak streak;
        Vec3 from, to;
        float travelled = 0.0f;
    };
    std::vector<Live> m_live;
};

// A bolt along +Z from 0 to 1, one unit wide: two crossed strips, clear at the tail and
// bright at the head, so it reads from any side.
MeshData bolt_mesh();
// A round soft shadow on y = 0, one unit across: dark in the middle, clear at the rim.
MeshData blob_mesh();

}  // namespace fintide
