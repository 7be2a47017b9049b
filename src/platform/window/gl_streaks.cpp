#include "platform/window/gl_streaks.h"

#include <algorithm>
#include <cmath>

namespace fintide {

void StreakField::add(const Streak& streak) {
    const float length = glm::length(streak.to - streak.from);
    if (m_live.size() >= kMaxStreaks || !std::isfinite(length) || length < 0.05f ||
        !std::isfinite(streak.speed) || streak.speed <= 0.0f) {
        return;
    }
    m_live.push_back({streak, streak.from, streak.to, 0.0f});
}

void StreakField::update(float dt) {
    if (!std::isfinite(dt) || dt <= 0.0f) {
        return;
    }
    // A long frame still shows a bolt for one frame before it lands.
    dt = std::min(dt, 0.05f);
    for (Live& s : m_live) {
        s.travelled += s.streak.speed * dt;
    }
    std::erase_if(m_live, [](const Live& s) {
        return s.travelled - s.streak.length >= glm::length(s.to - s.from);
    });
}

MeshData bolt_mesh() {
    MeshData m;
    const Vec3 across[2] = {{0.5f, 0.0f, 0.0f}, {0.0f, 0.5f, 0.0f}};
    for (const Vec3& side : across) {
        const auto base = std::uint32_t(m.positions.size());
        for (float z : {0.0f, 1.0f}) {
            for (float s : {-1.0f, 1.0f}) {
                m.positions.push_back(side * s + Vec3(0.0f, 0.0f, z));
                m.normals.push_back(Vec3(0.0f, 0.0f, 1.0f));
                m.colors.push_back(glm::vec4(1.0f, 1.0f, 1.0f, z));
            }
        }
        m.indices.insert(m.indices.end(), {base, base + 1, base + 3, base, base + 3, base + 2});
    }
    return m;
}

MeshData blob_mesh() {
    MeshData m;
    constexpr int kSides = 16;
    m.positions.push_back(Vec3(0.0f));
    m.normals.push_back(Vec3(0.0f, 1.0f, 0.0f));
    m.colors.push_back(glm::vec4(0.0f, 0.0f, 0.0f, 1.0f));
    for (float r : {0.3f, 0.5f}) {
        for (int i = 0; i < kSides; ++i) {
            const float a = 6.2831853f * float(i) / kSides;
            m.positions.push_back(Vec3(r * std::cos(a), 0.0f, r * std::sin(a)));
            m.normals.push_back(Vec3(0.0f, 1.0f, 0.0f));
            m.colors.push_back(glm::vec4(0.0f, 0.0f, 0.0f, r < 0.4f ? 0.7f : 0.0f));
        }
    }
    const auto n = std::uint32_t(kSides);
    for (std::uint32_t i = 0; i < n; ++i) {
        const std::uint32_t j = (i + 1) % n;
        m.indices.insert(m.indices.end(), {0, 1 + j, 1 + i});
        m.indices.insert(m.indices.end(), {1 + i, 1 + j, 1 + n + j, 1 + i, 1 + n + j, 1 + n + i});
    }
    return m;
}

}  // namespace fintide
