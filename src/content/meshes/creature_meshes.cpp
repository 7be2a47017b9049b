// The animals. Each is lofted from elliptic sections, nose at +Z, and sized in metres as the
// game scales them. What tells them apart at a glance: the shark's vertical crescent tail and
// tall fin; the dolphin's beak and hooked fin; the beaked whale's long brown spindle and tiny
// fin; the fin whale's flat head, length and belly grooves; the orca's black and white and its
// tall fin; the squid's mantle, side fins and trailing arms.
#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "content/meshes/colour.h"
#include "content/meshes/distant_faces.h"
#include "content/meshes/meshes.h"
#include "platform/render/mesh.h"

namespace fintide {

namespace {

using Section = MeshBuilder::Section;

// The smooth body's cross-sections: the (z, half width, half height, y offset) rows are the
// profile's control points, and a Catmull-Rom curve through them gives `steps` sections per
// span, so the silhouette is a curve rather than a polyline. Back and belly coloured.
std::vector<Section> profile(std::initializer_list<std::array<float, 4>> rows, Colour back,
                             Colour belly, int steps = 3) {
    const std::vector<std::array<float, 4>> p(rows);
    std::vector<Section> out;
    auto section = [&](const std::array<float, 4>& r) {
        Section s;
        s.z = r[0];
        s.half_width = std::max(r[1], 0.0f);
        s.half_height = std::max(r[2], 0.0f);
        s.y_offset = r[3];
        s.color = back;
        s.belly = belly;
        out.push_back(s);
    };
    for (std::size_t i = 0; i + 1 < p.size(); ++i) {
        const auto& p0 = p[i == 0 ? 0 : i - 1];
        const auto& p1 = p[i];
        const auto& p2 = p[i + 1];
        const auto& p3 = p[std::min(i + 2, p.size() - 1)];
        for (int k = 0; k < steps; ++k) {
            const float t = float(k) / float(steps), t2 = t * t, t3 = t2 * t;
            std::array<float, 4> r{};
            for (int c = 0; c < 4; ++c) {
                r[std::size_t(c)] = 0.5f * (2.0f * p1[std::size_t(c)] +
                                            (p2[std::size_t(c)] - p0[std::size_t(c)]) * t +
                                            (2.0f * p0[std::size_t(c)] - 5.0f * p1[std::size_t(c)] +
                                             4.0f * p2[std::size_t(c)] - p3[std::size_t(c)]) *
                                                t2 +
                                            (3.0f * p1[std::size_t(c)] - p0[std::size_t(c)] -
                                             3.0f * p2[std::size_t(c)] + p3[std::size_t(c)]) *
                                                t3);
            }
            r[0] = p1[0] + (p2[0] - p1[0]) * t;  // z stays monotonic
            section(r);
        }
    }
    if (!p.empty()) {
        section(p.back());
    }
    return out;
}

// A flat fin outline (points in order round its edge), seen from both sides: a fan from the
// first point, so a convex or gently curved outline needs no more.
void fin(MeshBuilder& b, std::initializer_list<Vec3> outline, Colour c) {
    const std::vector<Vec3> p(outline);
    for (std::size_t i = 1; i + 1 < p.size(); ++i) {
        b.double_triangle(p[0], p[i], p[i + 1], c);
    }
}

// An eye: dark, with a small bright glint towards the front.
void eye(MeshBuilder& b, Vec3 at, float r) {
    b.ellipsoid(at, Vec3(r), rgb(0.03f, 0.03f, 0.04f), 4, 8);
    const float side = at.x >= 0.0f ? 1.0f : -1.0f;
    b.ellipsoid(at + Vec3(side * r * 0.75f, r * 0.35f, r * 0.3f), Vec3(r * 0.3f),
                rgb(0.9f, 0.92f, 0.95f), 2, 5);
}

// A pair of flat fins mirrored across the midline: root from `a` to `b`, tip at `tip` (x > 0).
void fin_pair(MeshBuilder& b, Vec3 a, Vec3 root_b, Vec3 tip, Colour c) {
    b.double_triangle(a, root_b, tip, c);
    auto mirror = [](Vec3 v) { return Vec3(-v.x, v.y, v.z); };
    b.double_triangle(mirror(a), mirror(root_b), mirror(tip), c);
}

// Horizontal flukes of a whale or dolphin at tail z `z`, span `span`, sweep back `sweep`.
void flukes(MeshBuilder& b, float z, float y, float span, float sweep, Colour c) {
    const Vec3 root_front(0.0f, y, z + sweep * 0.35f);
    const Vec3 root_back(0.0f, y, z - sweep * 0.15f);
    for (float side : {1.0f, -1.0f}) {
        const Vec3 tip(side * span, y, z - sweep);
        const Vec3 notch(side * span * 0.35f, y, z - sweep * 0.55f);
        b.double_triangle(root_front, Vec3(side * span * 0.5f, y, z - sweep * 0.2f), tip, c);
        b.double_triangle(root_front, tip, notch, c);
        b.double_triangle(root_front, notch, root_back, c);
    }
}

// Opens a mouth in the body lofted from vertex `base` and index `first_index` on (`rings`
// rings of `segments`): ahead of `hinge_z`, ring rows `lo` to `hi` (round under the belly)
// follow the `jaw` bone. The lip rows are doubled, the upper lip's for the head and the lower
// one's for the jaw, so the shut mouth shows no seam and the open one a real gap.
void cut_jaw(MeshData& m, std::uint32_t base, std::uint32_t first_index, std::uint32_t rings,
             std::uint32_t segments, float hinge_z, std::uint32_t lo, std::uint32_t hi,
             std::uint8_t jaw) {
    m.bones.resize(m.positions.size(), 0);
    const std::uint32_t ring_end = base + rings * segments;
    std::vector<std::uint32_t> twin(rings * segments, 0);
    for (std::uint32_t r = 0; r < rings; ++r) {
        if (m.positions[base + r * segments].z <= hinge_z) {
            continue;
        }
        for (std::uint32_t row = lo; row <= hi; ++row) {
            const std::uint32_t v = base + r * segments + row;
            if (row == lo || row == hi) {
                twin[v - base] = std::uint32_t(m.positions.size());
                m.positions.push_back(m.positions[v]);
                m.normals.push_back(m.normals[v]);
                m.colors.push_back(m.colors[v]);
                m.bones.push_back(jaw);
            } else {
                m.bones[v] = jaw;
            }
        }
    }
    for (std::size_t t = first_index; t + 2 < m.indices.size(); t += 3) {
        const auto in_jaw = [&](std::uint32_t v) {
            return v >= base && v < ring_end && (v - base) % segments >= lo &&
                   (v - base) % segments <= hi;
        };
        if (!in_jaw(m.indices[t]) || !in_jaw(m.indices[t + 1]) || !in_jaw(m.indices[t + 2])) {
            continue;
        }
        for (std::size_t k = t; k < t + 3; ++k) {
            if (const std::uint32_t other = twin[m.indices[k] - base]; other != 0) {
                m.indices[k] = other;
            }
        }
    }
}

constexpr std::uint8_t kSharkJaw = 1;  // the shark's lower jaw bone
constexpr float kSharkHingeZ = 0.92f;  // where its jaw hinges

// Deepest a third back from the snout, a slim tail stock, a pointed conical snout; the mouth
// cut in it.
void shark_lofted_body(MeshData& m, MeshBuilder& b, Colour back, Colour belly) {
    const std::vector<Section> body = profile({{-1.3f, 0.02f, 0.04f, 0.06f},
                                               {-1.05f, 0.06f, 0.1f, 0.04f},
                                               {-0.55f, 0.17f, 0.24f, 0.01f},
                                               {0.05f, 0.29f, 0.36f, 0.0f},
                                               {0.6f, 0.27f, 0.31f, -0.01f},
                                               {1.0f, 0.19f, 0.2f, 0.0f},
                                               {1.3f, 0.09f, 0.09f, 0.01f},
                                               {1.46f, 0.015f, 0.02f, 0.0f}},
                                              back, belly);
    const auto body_base = std::uint32_t(m.positions.size());
    const auto body_index = std::uint32_t(m.indices.size());
    b.loft(body, 16);
    cut_jaw(m, body_base, body_index, std::uint32_t(body.size()), 16, kSharkHingeZ, 9, 15,
            kSharkJaw);
}

// Inside the mouth: a dark gullet in the head, a tongue on the jaw, and teeth along both
// lips, all hidden while it is shut.
void shark_mouth(MeshData& m, MeshBuilder& b) {
    const Colour gullet = rgb(0.32f, 0.08f, 0.1f), tooth = rgb(0.97f, 0.96f, 0.9f);
    b.ellipsoid({0.0f, -0.05f, 1.02f}, {0.1f, 0.055f, 0.22f}, gullet, 4, 8);
    std::size_t first = m.positions.size();
    b.ellipsoid({0.0f, -0.115f, 1.08f}, {0.08f, 0.02f, 0.17f}, rgb(0.55f, 0.2f, 0.22f), 3, 8);
    for (float side : {1.0f, -1.0f}) {
        for (int i = 0; i < 6; ++i) {
            const float z = 1.02f + 0.05f * float(i);
            const float x = side * (0.125f - 0.018f * float(i));
            const float y = -0.1f + 0.006f * float(i);
            b.double_triangle({x, y, z - 0.018f}, {x, y, z + 0.018f}, {x * 0.93f, y + 0.045f, z},
                              tooth);
        }
    }
    m.assign_bone(first, kSharkJaw);
    // The mouth's inside along the midline, from the upper lip to the lower: a sliver in the
    // head while it is shut, a dark wall behind the teeth once the jaw drops.
    const Colour inside = rgb(0.26f, 0.06f, 0.08f);
    for (int i = 0; i < 6; ++i) {
        const float z0 = 0.95f + 0.05f * float(i), z1 = z0 + 0.05f;
        const float u0 = -0.07f + 0.006f * float(i), u1 = u0 + 0.006f;
        const std::size_t at = m.positions.size();
        b.double_triangle({0.0f, u0, z0}, {0.0f, u1, z1}, {0.0f, u0 - 0.03f, z0}, inside);
        b.double_triangle({0.0f, u1, z1}, {0.0f, u1 - 0.03f, z1}, {0.0f, u0 - 0.03f, z0}, inside);
        // Its lower corners ride the jaw.
        m.bones.resize(m.positions.size(), 0);
        for (std::size_t v = at; v < m.positions.size(); ++v) {
            const float top = m.positions[v].z < z0 + 0.025f ? u0 : u1;
            m.bones[v] = m.positions[v].y < top - 0.015f ? kSharkJaw : 0;
        }
    }
    for (float side : {1.0f, -1.0f}) {
        for (int i = 0; i < 6; ++i) {
            const float z = 1.02f + 0.05f * float(i);
            const float x = side * (0.13f - 0.019f * float(i));
            const float y = -0.07f + 0.008f * float(i);
            b.double_triangle({x, y, z - 0.018f}, {x * 0.93f, y - 0.045f, z}, {x, y, z + 0.018f},
                              tooth);
        }
    }
    m.bones.resize(m.positions.size(), 0);
}

void shark_fins(MeshBuilder& b, Colour back) {
    // Tall dorsal fin with a swept, curved trailing edge: the silhouette everyone knows.
    fin(b,
        {{0.0f, 0.28f, 0.42f},
         {0.0f, 0.62f, 0.15f},
         {0.0f, 0.88f, -0.12f},
         {0.0f, 0.95f, -0.24f},
         {0.0f, 0.8f, -0.18f},
         {0.0f, 0.52f, -0.16f},
         {0.0f, 0.3f, -0.26f}},
        back);
    // Crescent tail: the upper lobe longer than the lower, both curved back.
    fin(b,
        {{0.0f, 0.04f, -1.12f},
         {0.0f, 0.32f, -1.3f},
         {0.0f, 0.62f, -1.5f},
         {0.0f, 0.8f, -1.68f},
         {0.0f, 0.5f, -1.56f},
         {0.0f, 0.2f, -1.44f},
         {0.0f, 0.04f, -1.32f}},
        back);
    fin(b,
        {{0.0f, 0.02f, -1.14f},
         {0.0f, -0.2f, -1.28f},
         {0.0f, -0.46f, -1.46f},
         {0.0f, -0.3f, -1.44f},
         {0.0f, 0.02f, -1.32f}},
        back);
    // Pectoral fins swept back and down, curved at the tip.
    for (float side : {1.0f, -1.0f}) {
        fin(b,
            {{side * 0.2f, -0.16f, 0.58f},
             {side * 0.5f, -0.3f, 0.3f},
             {side * 0.76f, -0.46f, 0.02f},
             {side * 0.62f, -0.38f, 0.08f},
             {side * 0.22f, -0.2f, 0.22f}},
            back);
    }
    // Small second dorsal and anal fins.
    fin(b,
        {{0.0f, 0.11f, -0.7f}, {0.0f, 0.28f, -0.88f}, {0.0f, 0.22f, -0.88f}, {0.0f, 0.09f, -0.86f}},
        back);
    fin(b,
        {{0.0f, -0.11f, -0.68f},
         {0.0f, -0.09f, -0.84f},
         {0.0f, -0.2f, -0.86f},
         {0.0f, -0.26f, -0.86f}},
        back);
}

// Gill slits along each flank.
void gill_slits(MeshBuilder& b) {
    const Colour slit = rgb(0.16f, 0.19f, 0.23f);
    for (float side : {1.0f, -1.0f}) {
        for (int i = 0; i < 5; ++i) {
            const float z = 0.66f + 0.06f * float(i);
            const float x = side * (0.272f - 0.05f * float(i) + 0.012f);
            fin(b,
                {{x, -0.12f, z},
                 {x, -0.12f, z + 0.015f},
                 {x * 0.97f, 0.1f, z + 0.03f},
                 {x * 0.97f, 0.1f, z + 0.015f}},
                slit);
        }
    }
}

MeshData shark() {
    MeshData m;
    MeshBuilder b(m);
    const Colour back = rgb(0.36f, 0.43f, 0.5f);
    const Colour belly = rgb(0.93f, 0.93f, 0.9f);
    shark_lofted_body(m, b, back, belly);
    shark_mouth(m, b);
    shark_fins(b, back);
    gill_slits(b);
    eye(b, {0.155f, 0.06f, 1.1f}, 0.03f);
    eye(b, {-0.155f, 0.06f, 1.1f}, 0.03f);
    m.bones.resize(m.positions.size(), 0);
    m.skeleton = {{BoneRole::body, -1, Vec3(0.0f)},
                  {BoneRole::jaw, 0, {0.0f, -0.08f, kSharkHingeZ}}};
    m.swim_axis_length = 3.0f;
    return m;
}

MeshData dolphin() {
    MeshData m;
    MeshBuilder b(m);
    const Colour back = rgb(0.36f, 0.45f, 0.56f);
    const Colour belly = rgb(0.82f, 0.85f, 0.88f);
    b.loft(profile({{-1.1f, 0.03f, 0.05f, 0.0f},
                    {-0.8f, 0.09f, 0.14f, 0.0f},
                    {-0.3f, 0.2f, 0.24f, 0.0f},
                    {0.3f, 0.24f, 0.27f, 0.02f},
                    {0.75f, 0.18f, 0.2f, 0.04f},
                    {0.9f, 0.1f, 0.1f, 0.0f},  // melon meets the beak
                    {1.05f, 0.05f, 0.04f, -0.06f},
                    {1.25f, 0.025f, 0.02f, -0.07f}},
                   back, belly),
           16);
    // Hooked (falcate) dorsal fin.
    b.double_triangle({0.0f, 0.24f, 0.2f}, {0.0f, 0.24f, -0.2f}, {0.0f, 0.55f, -0.3f}, back);
    flukes(b, -1.05f, 0.0f, 0.42f, 0.3f, back);
    fin_pair(b, {0.18f, -0.12f, 0.5f}, {0.18f, -0.14f, 0.3f}, {0.45f, -0.3f, 0.2f}, back);
    eye(b, {0.15f, 0.04f, 0.78f}, 0.025f);
    eye(b, {-0.15f, 0.04f, 0.78f}, 0.025f);
    m.swim_axis_length = 2.5f;
    return m;
}

MeshData beaked_whale() {
    MeshData m;
    MeshBuilder b(m);
    const Colour back = rgb(0.45f, 0.36f, 0.3f);
    const Colour belly = rgb(0.68f, 0.6f, 0.52f);
    auto sections = profile({{-2.4f, 0.04f, 0.06f, 0.0f},
                             {-1.9f, 0.18f, 0.24f, 0.0f},
                             {-1.0f, 0.4f, 0.44f, 0.0f},
                             {0.2f, 0.48f, 0.5f, 0.0f},
                             {1.3f, 0.4f, 0.42f, 0.0f},
                             {1.95f, 0.24f, 0.26f, 0.05f},
                             {2.2f, 0.09f, 0.08f, -0.05f},
                             {2.5f, 0.05f, 0.04f, -0.08f}},
                            back, belly);
    // A pale head, as the older ones have.
    for (std::size_t i = 5; i < sections.size(); ++i) {
        sections[i].color = rgb(0.72f, 0.66f, 0.58f);
    }
    b.loft(sections, 16);
    // Tiny fin set far back.
    b.double_triangle({0.0f, 0.4f, -0.9f}, {0.0f, 0.36f, -1.3f}, {0.0f, 0.62f, -1.35f}, back);
    flukes(b, -2.35f, 0.0f, 0.7f, 0.45f, back);
    fin_pair(b, {0.4f, -0.22f, 1.1f}, {0.4f, -0.24f, 0.85f}, {0.72f, -0.42f, 0.75f}, back);
    // Scratches along the flank.
    for (float z : {-0.6f, -0.1f, 0.4f}) {
        for (float side : {1.0f, -1.0f}) {
            b.double_triangle({side * 0.49f, 0.1f, z}, {side * 0.49f, 0.14f, z + 0.03f},
                              {side * 0.47f, 0.28f, z + 0.4f}, rgb(0.85f, 0.8f, 0.72f));
        }
    }
    m.swim_axis_length = 5.0f;
    return m;
}

MeshData fin_whale() {
    MeshData m;
    MeshBuilder b(m);
    const Colour back = rgb(0.26f, 0.29f, 0.33f);
    const Colour belly = rgb(0.85f, 0.86f, 0.86f);
    b.loft(profile({{-4.0f, 0.05f, 0.08f, 0.0f},
                    {-3.3f, 0.25f, 0.3f, 0.0f},
                    {-2.0f, 0.55f, 0.6f, 0.0f},
                    {-0.3f, 0.75f, 0.72f, 0.0f},
                    {1.5f, 0.78f, 0.7f, -0.05f},
                    {3.0f, 0.66f, 0.46f, -0.1f},  // flat, broad head
                    {3.7f, 0.42f, 0.22f, -0.14f},
                    {4.0f, 0.1f, 0.06f, -0.15f}},
                   back, belly),
           18);
    b.double_triangle({0.0f, 0.58f, -2.0f}, {0.0f, 0.52f, -2.5f}, {0.0f, 0.85f, -2.55f}, back);
    flukes(b, -3.9f, 0.0f, 1.1f, 0.7f, back);
    fin_pair(b, {0.7f, -0.35f, 2.0f}, {0.7f, -0.38f, 1.6f}, {1.45f, -0.6f, 1.3f}, back);
    // Throat grooves: pale pleats under the head.
    for (int i = -3; i <= 3; ++i) {
        const float x = 0.12f * float(i);
        b.quad({x - 0.02f, -0.62f, 0.6f}, {x + 0.02f, -0.62f, 0.6f}, {x + 0.02f, -0.5f, 3.2f},
               {x - 0.02f, -0.5f, 3.2f}, rgb(0.62f, 0.58f, 0.58f));
    }
    m.swim_axis_length = 8.0f;
    return m;
}

MeshData orca() {
    MeshData m;
    MeshBuilder b(m);
    const Colour black = rgb(0.06f, 0.06f, 0.08f);
    const Colour white = rgb(0.95f, 0.95f, 0.95f);
    b.loft(profile({{-2.9f, 0.05f, 0.08f, 0.0f},
                    {-2.3f, 0.24f, 0.3f, 0.0f},
                    {-1.2f, 0.56f, 0.62f, 0.0f},
                    {0.3f, 0.7f, 0.74f, 0.0f},
                    {1.7f, 0.58f, 0.58f, 0.0f},
                    {2.6f, 0.32f, 0.3f, -0.02f},
                    {3.0f, 0.06f, 0.05f, -0.05f}},
                   black, white),
           18);
    // The tall upright fin of a male.
    b.double_triangle({0.0f, 0.7f, 0.4f}, {0.0f, 0.66f, -0.25f}, {0.0f, 2.0f, -0.15f}, black);
    flukes(b, -2.8f, 0.0f, 1.0f, 0.55f, black);
    // Broad paddle flippers.
    fin_pair(b, {0.55f, -0.4f, 1.4f}, {0.55f, -0.45f, 0.9f}, {1.3f, -0.85f, 0.8f}, black);
    // White eye patches and the grey saddle.
    for (float side : {1.0f, -1.0f}) {
        b.ellipsoid({side * 0.47f, 0.2f, 1.95f}, {0.06f, 0.12f, 0.3f}, white, 3, 6);
    }
    b.ellipsoid({0.0f, 0.68f, -0.55f}, {0.4f, 0.08f, 0.45f}, rgb(0.55f, 0.57f, 0.6f), 3, 6);
    m.swim_axis_length = 6.0f;
    return m;
}

MeshData squid() {
    MeshData m;
    MeshBuilder b(m);
    const Colour skin = rgb(0.86f, 0.42f, 0.38f);
    const Colour pale = rgb(0.96f, 0.72f, 0.66f);
    // Swims mantle first: the pointed mantle leads, head and arms trail behind.
    b.loft(profile({{-0.25f, 0.1f, 0.1f, 0.0f},
                    {-0.15f, 0.13f, 0.13f, 0.0f},
                    {0.1f, 0.15f, 0.15f, 0.0f},
                    {0.45f, 0.11f, 0.11f, 0.0f},
                    {0.75f, 0.02f, 0.02f, 0.0f}},
                   skin, pale),
           12);
    // Triangular fins at the mantle's tip.
    fin_pair(b, {0.08f, 0.0f, 0.72f}, {0.12f, 0.0f, 0.4f}, {0.34f, 0.0f, 0.5f}, skin);
    // Head with big eyes.
    b.ellipsoid({0.0f, 0.0f, -0.33f}, {0.11f, 0.1f, 0.12f}, pale, 4, 8);
    b.ellipsoid({0.1f, 0.03f, -0.32f}, {0.04f, 0.05f, 0.05f}, rgb(0.1f, 0.08f, 0.1f), 3, 5);
    b.ellipsoid({-0.1f, 0.03f, -0.32f}, {0.04f, 0.05f, 0.05f}, rgb(0.1f, 0.08f, 0.1f), 3, 5);
    // Eight arms and the two long tentacles.
    for (int i = 0; i < 10; ++i) {
        const float a = 6.2831853f * float(i) / 8.0f;
        const bool tentacle = i >= 8;
        const float angle = tentacle ? 0.8f + 1.6f * float(i - 8) : a;
        const float length = tentacle ? 0.45f : 0.28f;
        const Vec3 root(0.06f * std::cos(angle), 0.06f * std::sin(angle), -0.42f);
        const Vec3 tip(0.12f * std::cos(angle), 0.12f * std::sin(angle), -0.42f - length);
        const Vec3 side(-0.025f * std::sin(angle), 0.025f * std::cos(angle), 0.0f);
        b.double_triangle(root - side, root + side, tip, tentacle ? pale : skin);
    }
    m.swim_axis_length = 1.5f;
    return m;
}

// A person swimming face down, head at +Z; `suit` colours the swimsuit, `arms_out` spreads
// the arms in a breaststroke instead of a crawl.
MeshData swimmer(Colour suit, Colour hair, bool arms_out, bool distant) {
    const auto faces = [distant](int n) { return faces_round(n, distant); };
    MeshData m;
    MeshBuilder b(m);
    const Colour skin = rgb(0.93f, 0.74f, 0.6f);
    auto limb = [&](Vec3 from, Vec3 to, float r, Colour c) {
        b.limb(from, to, r, r * 0.8f, c, faces(8));
    };
    // Torso and hips in the suit, shoulders in skin.
    b.loft(profile({{-0.05f, 0.15f, 0.1f, 0.0f},
                    {0.15f, 0.17f, 0.11f, 0.0f},
                    {0.35f, 0.2f, 0.12f, 0.0f},
                    {0.5f, 0.2f, 0.11f, 0.0f}},
                   suit, suit, distant ? 1 : 3),
           faces(8));
    b.ellipsoid({0.0f, 0.02f, 0.66f}, {0.1f, 0.11f, 0.12f}, skin, faces(4), faces(8));
    b.ellipsoid({0.0f, 0.07f, 0.64f}, {0.105f, 0.08f, 0.11f}, hair, faces(3), faces(8));
    limb({0.08f, 0.0f, -0.02f}, {0.1f, 0.0f, -0.9f}, 0.07f, skin);
    limb({-0.08f, 0.0f, -0.02f}, {-0.12f, 0.05f, -0.88f}, 0.07f, skin);
    if (arms_out) {
        limb({0.2f, 0.0f, 0.48f}, {0.65f, -0.05f, 0.75f}, 0.05f, skin);
        limb({-0.2f, 0.0f, 0.48f}, {-0.65f, -0.05f, 0.75f}, 0.05f, skin);
    } else {
        limb({0.2f, 0.0f, 0.48f}, {0.25f, 0.05f, 1.15f}, 0.05f, skin);
        limb({-0.2f, 0.0f, 0.48f}, {-0.3f, -0.25f, 0.2f}, 0.05f, skin);
    }
    m.swim_axis_length = 1.8f;
    m.kick_hip_z = -0.02f;
    return m;
}

MeshData diver(bool distant) {
    const auto faces = [distant](int n) { return faces_round(n, distant); };
    MeshData m = swimmer(rgb(0.08f, 0.09f, 0.12f), rgb(0.08f, 0.09f, 0.12f), true, distant);
    MeshBuilder b(m);
    // Yellow tank on the back, a mask and long fins on the feet.
    b.ellipsoid({0.0f, 0.2f, 0.25f}, {0.09f, 0.09f, 0.3f}, rgb(0.95f, 0.78f, 0.1f), faces(4),
                faces(8));
    b.ellipsoid({0.0f, 0.0f, 0.76f}, {0.08f, 0.05f, 0.03f}, rgb(0.2f, 0.6f, 0.85f), faces(2),
                faces(6));
    for (float side : {1.0f, -1.0f}) {
        const float x = side * 0.11f;
        b.double_triangle({x - side * 0.06f, 0.0f, -0.86f}, {x + side * 0.06f, 0.0f, -0.86f},
                          {x, 0.0f, -1.2f}, rgb(0.1f, 0.3f, 0.8f));
    }
    m.swim_axis_length = 1.9f;
    return m;
}

// A gull gliding over the team-match maps: white body, grey swept wings with dark tips, an
// orange beak.
MeshData gull(bool distant) {
    MeshData m;
    MeshBuilder b(m);
    const Colour white = rgb(0.93f, 0.94f, 0.95f);
    const Colour grey = rgb(0.6f, 0.64f, 0.68f);
    const Colour tip = rgb(0.12f, 0.12f, 0.14f);
    b.loft(profile({{-0.45f, 0.0f, 0.0f, 0.02f},
                    {-0.3f, 0.08f, 0.06f, 0.02f},
                    {0.0f, 0.13f, 0.12f, 0.0f},
                    {0.22f, 0.1f, 0.1f, 0.03f},
                    {0.32f, 0.07f, 0.07f, 0.06f},
                    {0.4f, 0.0f, 0.0f, 0.06f}},
                   white, white, distant ? 1 : 3),
           distant ? 6 : 12);
    b.double_triangle({0.0f, 0.06f, 0.41f}, {0.02f, 0.05f, 0.37f}, {0.0f, 0.03f, 0.52f},
                      rgb(0.95f, 0.6f, 0.1f));
    for (float side : {1.0f, -1.0f}) {
        const Vec3 root_front{side * 0.1f, 0.05f, 0.12f}, root_back{side * 0.1f, 0.05f, -0.12f};
        const Vec3 elbow{side * 0.55f, 0.12f, 0.02f}, elbow_back{side * 0.55f, 0.12f, -0.2f};
        const Vec3 wing_tip{side * 0.95f, 0.06f, -0.22f};
        b.double_triangle(root_front, elbow, root_back, grey);
        b.double_triangle(root_back, elbow, elbow_back, grey);
        b.double_triangle(elbow, wing_tip, elbow_back, tip);
    }
    b.double_triangle({-0.07f, 0.02f, -0.38f}, {0.07f, 0.02f, -0.38f}, {0.0f, 0.02f, -0.58f}, grey);
    return m;
}

}  // namespace

void register_creature_meshes(MeshLibrary& library) {
    // Gulls fly high over the arena, a few pixels across: the stand-in has a quarter of the
    // body's faces.
    library.add(
        "gull", [] { return gull(false); }, [] { return gull(true); }, kDistantBodyPixels);
    library.add("shark", shark);
    library.add("dolphin", dolphin);
    library.add("beaked_whale", beaked_whale);
    library.add("fin_whale", fin_whale);
    library.add("orca", orca);
    library.add("squid", squid);
    // People in the water: far off, a few dozen pixels long.
    const Colour red_suit(0.85f, 0.15f, 0.2f, 1.0f), brown_hair(0.35f, 0.22f, 0.1f, 1.0f);
    const Colour green_suit(0.15f, 0.55f, 0.25f, 1.0f), fair_hair(0.9f, 0.8f, 0.45f, 1.0f);
    for (const bool b : {false, true}) {
        const Colour suit = b ? green_suit : red_suit, hair = b ? fair_hair : brown_hair;
        library.add(
            b ? "swimmer_b" : "swimmer", [=] { return swimmer(suit, hair, b, false); },
            [=] { return swimmer(suit, hair, b, true); }, kDistantBodyPixels);
    }
    library.add(
        "diver", [] { return diver(false); }, [] { return diver(true); }, kDistantBodyPixels);
}

}  // namespace fintide
