#include "platform/render/mesh.h"

#include <algorithm>
#include <cmath>

#include "platform/core/log.h"
#include "platform/core/vec_math.h"

namespace fintide {

bool MeshData::valid() const {
    const std::size_t n = positions.size();
    if (normals.size() != n || colors.size() != n || indices.size() % 3 != 0) {
        return false;
    }
    if (!bones.empty() || !skeleton.empty()) {
        if (bones.size() != n || skeleton.empty() || skeleton.size() > kMaxBones) {
            return false;
        }
        for (std::size_t i = 0; i < skeleton.size(); ++i) {
            if (skeleton[i].parent >= int(i) || (i > 0 && skeleton[i].parent < 0)) {
                return false;
            }
        }
        if (!std::all_of(bones.begin(), bones.end(),
                         [this](std::uint8_t b) { return b < skeleton.size(); })) {
            return false;
        }
    }
    return std::all_of(indices.begin(), indices.end(), [n](std::uint32_t i) { return i < n; });
}

void MeshData::assign_bone(std::size_t first, std::uint8_t bone) {
    bones.resize(positions.size(), 0);
    std::fill(bones.begin() + std::ptrdiff_t(std::min(first, bones.size())), bones.end(), bone);
}

float MeshData::max_z() const {
    // Starting from the first point rather than 0 keeps the answer right for a mesh lying wholly
    // at negative z.
    float z = positions.empty() ? 0.0f : positions.front().z;
    for (const Vec3& p : positions) {
        z = std::max(z, p.z);
    }
    return z;
}

void MeshBuilder::triangle(Vec3 a, Vec3 b, Vec3 c, glm::vec4 color) {
    const Vec3 n = glm::cross(b - a, c - a);
    const float length = glm::length(n);
    if (!(length > 1e-9f)) {
        return;  // a degenerate face (a pointed tip) has no normal and covers nothing
    }
    const auto base = static_cast<std::uint32_t>(m_out.positions.size());
    for (const Vec3& p : {a, b, c}) {
        m_out.positions.push_back(p);
        m_out.normals.push_back(n / length);
        m_out.colors.push_back(color);
    }
    m_out.indices.insert(m_out.indices.end(), {base, base + 1, base + 2});
}

void MeshBuilder::quad(Vec3 a, Vec3 b, Vec3 c, Vec3 d, glm::vec4 color) {
    triangle(a, b, c, color);
    triangle(a, c, d, color);
}

void MeshBuilder::double_triangle(Vec3 a, Vec3 b, Vec3 c, glm::vec4 color) {
    triangle(a, b, c, color);
    triangle(a, c, b, color);
}

// Sections must run from low z to high: the winding below then faces outward, and the reverse
// order would turn the side normals inward.
void MeshBuilder::loft(const std::vector<Section>& sections, int segments) {
    if (sections.size() < 2 || segments < 3) {
        return;
    }
    auto ring_point = [segments](const Section& s, int j) {
        // The remainder makes the point after the last exactly point 0, so the end caps close
        // without a gap.
        const float a = kTwoPi * float(j % segments) / float(segments);
        return Vec3(s.x_offset + s.half_width * std::cos(a),
                    s.y_offset + s.half_height * std::sin(a), s.z);
    };
    // Countershading: dark above, pale below, blended over a band along the flank so the
    // split reads as skin rather than as two painted halves.
    auto ring_color = [segments](const Section& s, int j) {
        const float a = kTwoPi * float(j % segments) / float(segments);
        // Full belly colour up to a sine of -0.3, full back colour from 0.25; at the flank, sine
        // 0, t is about 0.55 and the smoothed blend about 0.57.
        const float t = std::clamp((std::sin(a) + 0.3f) / 0.55f, 0.0f, 1.0f);
        return s.belly + (s.color - s.belly) * (t * t * (3.0f - 2.0f * t));
    };
    // The sides share their vertices ring to ring; each normal is the area-weighted mean of
    // the faces around it, so the body shades smoothly.
    const auto base = static_cast<std::uint32_t>(m_out.positions.size());
    const auto ring = static_cast<std::uint32_t>(segments);
    for (const Section& s : sections) {
        for (int j = 0; j < segments; ++j) {
            m_out.positions.push_back(ring_point(s, j));
            m_out.normals.push_back(Vec3(0.0f));
            m_out.colors.push_back(ring_color(s, j));
        }
    }
    auto face = [&](std::uint32_t a, std::uint32_t b, std::uint32_t c) {
        const Vec3 n = glm::cross(m_out.positions[b] - m_out.positions[a],
                                  m_out.positions[c] - m_out.positions[a]);
        if (!(glm::length(n) > 1e-12f)) {
            return;  // a pointed tip's faces cover nothing
        }
        for (std::uint32_t v : {a, b, c}) {
            // The cross product's length is twice the face's area, so adding it unnormalised does
            // the weighting.
            m_out.normals[v] += n;
        }
        m_out.indices.insert(m_out.indices.end(), {a, b, c});
    };
    for (std::uint32_t i = 0; i + 1 < sections.size(); ++i) {
        for (std::uint32_t j = 0; j < ring; ++j) {
            // The remainder joins the last column to the first: with 8 segments, i 0 and j 7, a is
            // base + 7, b is base, c is base + 8 and d is base + 15.
            const std::uint32_t a = base + i * ring + j, b = base + i * ring + (j + 1) % ring;
            const std::uint32_t c = b + ring, d = a + ring;
            face(a, b, c);
            face(a, c, d);
        }
    }
    // A ring whose faces all vanished (a tip) points along the body.
    for (std::uint32_t i = 0; i < sections.size(); ++i) {
        const Vec3 along(0.0f, 0.0f, i == 0 ? -1.0f : 1.0f);
        for (std::uint32_t j = 0; j < ring; ++j) {
            Vec3& n = m_out.normals[base + i * ring + j];
            const float length = glm::length(n);
            n = length > 1e-12f ? n / length : along;
        }
    }
    const Section& tail = sections.front();
    const Section& nose = sections.back();
    const Vec3 tail_c(tail.x_offset, tail.y_offset, tail.z);
    const Vec3 nose_c(nose.x_offset, nose.y_offset, nose.z);
    for (int j = 0; j < segments; ++j) {
        // The caps go through triangle to get vertices of their own, which keeps a blunt end's rim
        // sharp. The tail takes its ring points in reverse order to face -z.
        triangle(tail_c, ring_point(tail, j + 1), ring_point(tail, j), ring_color(tail, j));
        triangle(nose_c, ring_point(nose, j), ring_point(nose, j + 1), ring_color(nose, j));
    }
}

void MeshBuilder::ellipsoid(Vec3 center, Vec3 radii, glm::vec4 color, int rings, int segments) {
    rings = std::max(rings, 2);
    std::vector<Section> sections;
    for (int i = 0; i <= rings; ++i) {
        // With 2 rings phi is pi, pi/2 and 0: a tip at -radii.z, the full-width middle, a tip at
        // +radii.z.
        const float phi = 3.14159265f * float(rings - i) / float(rings);  // tail (-z) first
        Section s;
        s.z = center.z + radii.z * std::cos(phi);
        s.half_width = radii.x * std::sin(phi);
        s.half_height = radii.y * std::sin(phi);
        s.y_offset = center.y;
        s.x_offset = center.x;
        s.color = s.belly = color;
        sections.push_back(s);
    }
    loft(sections, segments);
}

void MeshBuilder::limb(Vec3 from, Vec3 to, float r_from, float r_to, glm::vec4 color,
                       int segments) {
    const Vec3 d = to - from;
    const float length = glm::length(d);
    if (!(length > 1e-6f)) {
        return;
    }
    // Lofted along its own z, then turned and moved onto the segment.
    const auto first = m_out.positions.size();
    std::vector<Section> sections;
    constexpr int kCap = 2;
    auto add = [&](float z, float r) {
        Section s;
        s.z = z;
        s.half_width = s.half_height = r;
        s.color = s.belly = color;
        sections.push_back(s);
    };
    for (int i = 0; i <= kCap; ++i) {
        const float a = 1.5707963f * float(i) / float(kCap);
        // The round ends reach past the segment: r_from 0.5 puts rings at z -0.5, -0.35 and 0 with
        // radii 0, 0.35 and 0.5.
        add(-r_from * std::cos(a), r_from * std::sin(a));
    }
    for (int i = kCap; i >= 0; --i) {
        const float a = 1.5707963f * float(i) / float(kCap);
        add(length + r_to * std::cos(a), r_to * std::sin(a));
    }
    loft(sections, segments);
    const Vec3 z = d / length;
    // A segment near the y axis takes the x axis as helper, as crossing nearly parallel vectors
    // leaves no usable direction to normalise.
    const Vec3 x =
        glm::normalize(glm::cross(std::abs(z.y) > 0.9f ? Vec3(1, 0, 0) : Vec3(0, 1, 0), z));
    const Vec3 y = glm::cross(z, x);
    // Only the vertices this loft added are turned. The axes are a right-handed unit set, so
    // normals turn like positions and faces still point outward.
    for (std::size_t i = first; i < m_out.positions.size(); ++i) {
        const Vec3 p = m_out.positions[i], n = m_out.normals[i];
        m_out.positions[i] = from + x * p.x + y * p.y + z * p.z;
        m_out.normals[i] = x * n.x + y * n.y + z * n.z;
    }
}

MeshData capsule_mesh(float radius, float length) {
    MeshData mesh;
    MeshBuilder build(mesh);
    // The length includes the caps: length 2 and radius 0.5 give half 0.5 and tips at -1 and 1. A
    // length below the diameter leaves a sphere.
    const float half = std::max(length * 0.5f - radius, 0.0f);
    std::vector<MeshBuilder::Section> sections;
    constexpr int kCapRings = 4;
    auto add = [&](float z, float r) {
        MeshBuilder::Section s;
        s.z = z;
        s.half_width = s.half_height = r;
        sections.push_back(s);
    };
    for (int i = 0; i <= kCapRings; ++i) {  // tail cap, from its tip
        const float a = 1.5707963f * float(i) / float(kCapRings);
        add(-half - radius * std::cos(a), radius * std::sin(a));
    }
    for (int i = kCapRings; i >= 0; --i) {  // nose cap, to its tip
        const float a = 1.5707963f * float(i) / float(kCapRings);
        add(half + radius * std::cos(a), radius * std::sin(a));
    }
    build.loft(sections, 10);
    mesh.swim_axis_length = length;
    return mesh;
}

void MeshLibrary::put(const std::string& name, Builder builder) {
    m_builders[name] = std::move(builder);
    m_built.erase(name);
    m_broken.erase(name);
    ++m_revision;
}

void MeshLibrary::add(const std::string& name, Builder builder) {
    put(name, std::move(builder));
    // A stand-in of the mesh replaced would show another shape far off.
    const std::string distant = distant_name(name);
    m_builders.erase(distant);
    m_built.erase(distant);
    m_broken.erase(distant);
    m_distant_pixels.erase(name);
}

void MeshLibrary::add(const std::string& name, Builder builder, Builder distant, float pixels) {
    put(name, std::move(builder));
    put(distant_name(name), std::move(distant));
    m_distant_pixels[name] = std::isfinite(pixels) ? std::max(pixels, 0.0f) : 0.0f;
}

float MeshLibrary::distant_pixels(const std::string& name) const {
    const auto it = m_distant_pixels.find(name);
    return it == m_distant_pixels.end() ? 0.0f : it->second;
}

const MeshData* MeshLibrary::find(const std::string& name) {
    if (auto it = m_built.find(name); it != m_built.end()) {
        return &it->second;
    }
    auto builder = m_builders.find(name);
    if (builder == m_builders.end() || m_broken.contains(name)) {
        return nullptr;
    }
    MeshData mesh = builder->second ? builder->second() : MeshData{};
    if (!mesh.valid()) {
        log::error(
            "mesh \"{}\": its builder returned mismatched arrays or indices out of range; "
            "drawing a stand-in",
            name);
        // The mark keeps find from running the builder and logging again on each lookup; add
        // clears it.
        m_broken[name] = true;
        return nullptr;
    }
    return &m_built.emplace(name, std::move(mesh)).first->second;
}

std::vector<std::string> MeshLibrary::names() const {
    std::vector<std::string> out;
    // Builders are listed, so names not built yet or marked broken appear too.
    for (const auto& [name, builder] : m_builders) {
        out.push_back(name);
    }
    return out;
}

}  // namespace fintide
