// Scenery and effects. These are white or near white: their material colour tints them, as
// the maps and templates set it.
#include <cmath>

#include "content/meshes/meshes.h"
#include "platform/core/vec_math.h"
#include "platform/render/mesh.h"

namespace fintide {

namespace {

using Colour = glm::vec4;

// A cheap, repeatable hash for jitter, so every run builds the same rock.
float jitter(int i, int salt) {
    const unsigned h =
        static_cast<unsigned>(i) * 2654435761u ^ static_cast<unsigned>(salt) * 40503u;
    return float((h >> 8) & 0xffffu) / 65535.0f;
}

// A lumpy boulder: a coarse sphere whose rings are pushed in and out.
MeshData rock() {
    MeshData m;
    MeshBuilder b(m);
    constexpr int kRings = 5;
    constexpr int kSegments = 7;
    Vec3 grid[kRings + 1][kSegments];
    for (int r = 0; r <= kRings; ++r) {
        const float phi = 3.14159265f * float(r) / float(kRings);
        for (int s = 0; s < kSegments; ++s) {
            const float a = kTwoPi * float(s) / float(kSegments);
            const float k = 0.75f + 0.4f * jitter(r * kSegments + s, 7);
            // Flattened and sunk a little, so it sits in the sand rather than on it.
            grid[r][s] = Vec3(std::sin(phi) * std::cos(a) * k, std::cos(phi) * 0.65f * k - 0.15f,
                              std::sin(phi) * std::sin(a) * k);
        }
    }
    for (int r = 0; r < kRings; ++r) {
        for (int s = 0; s < kSegments; ++s) {
            const int t = (s + 1) % kSegments;
            const float shade = 0.85f + 0.15f * jitter(r * 31 + s, 3);
            const Colour c(shade, shade, shade * 0.97f, 1.0f);
            b.triangle(grid[r][s], grid[r][t], grid[r + 1][t], c);
            b.triangle(grid[r][s], grid[r + 1][t], grid[r + 1][s], c);
        }
    }
    return m;
}

// Kelp: a few tall blades from one root, bending as they rise (in half the steps far off).
MeshData weed(bool distant) {
    MeshData m;
    MeshBuilder b(m);
    constexpr int kBlades = 5;
    const int steps = distant ? 2 : 4;
    for (int i = 0; i < kBlades; ++i) {
        const float a = kTwoPi * float(i) / float(kBlades) + jitter(i, 11);
        const float height = 1.6f + 1.2f * jitter(i, 5);
        const Vec3 dir(std::cos(a), 0.0f, std::sin(a));
        const Vec3 across(-dir.z, 0.0f, dir.x);
        for (int s = 0; s < steps; ++s) {
            auto at = [&](int k) {
                const float t = float(k) / float(steps);
                return dir * (0.1f + 0.35f * t * t) + Vec3(0.0f, height * t, 0.0f);
            };
            const float w0 = 0.12f * (1.0f - 0.6f * float(s) / float(steps));
            const float w1 = 0.12f * (1.0f - 0.6f * float(s + 1) / float(steps));
            const float shade = 0.75f + 0.25f * float(s) / float(steps);
            const Colour c(shade, shade, shade, 1.0f);
            const Vec3 p0 = at(s), p1 = at(s + 1);
            b.double_triangle(p0 - across * w0, p0 + across * w0, p1 + across * w1, c);
            b.double_triangle(p0 - across * w0, p1 + across * w1, p1 - across * w1, c);
        }
    }
    return m;
}

// A well-mixed hash: unlike jitter(), its values for one `i` and different salts are
// unrelated, so they can be the three coordinates of a point.
float mixed(int i, int salt) {
    unsigned h = static_cast<unsigned>(i) * 0x9e3779b1u + static_cast<unsigned>(salt) * 0x85ebca6bu;
    h ^= h >> 16;
    h *= 0x7feb352du;
    h ^= h >> 15;
    h *= 0x846ca68bu;
    h ^= h >> 16;
    return float(h & 0xffffffu) / float(0xffffff);
}

// A clump of grass: a dozen thin blades leaning out from one root, darker at the foot.
MeshData grass_tuft() {
    MeshData m;
    MeshBuilder b(m);
    for (int i = 0; i < 12; ++i) {
        const float a = kTwoPi * mixed(i, 21);
        const float lean = 0.1f + 0.25f * mixed(i, 22);
        const float height = 0.25f + 0.3f * mixed(i, 23);
        const Vec3 root(0.12f * std::cos(a) * mixed(i, 24), 0.0f,
                        0.12f * std::sin(a) * mixed(i, 24));
        const Vec3 across(-std::sin(a) * 0.025f, 0.0f, std::cos(a) * 0.025f);
        const Vec3 tip = root + Vec3(std::cos(a) * lean, height, std::sin(a) * lean);
        b.double_triangle(root - across, root + across, tip, Colour(0.8f + 0.4f * mixed(i, 25)));
    }
    return m;
}

// A cloud of blood: many small puffs, dense in the middle and thinning outwards, so as it
// swells and fades it reads as a spreading haze of drops rather than one blob. The renderer
// softens each puff's rim.
MeshData blood_cloud() {
    MeshData m;
    MeshBuilder b(m);
    for (int i = 0; i < 26; ++i) {
        const float reach = 0.2f + 1.1f * mixed(i, 5);
        const Vec3 dir(mixed(i, 1) - 0.5f, (mixed(i, 2) - 0.5f) * 0.7f, mixed(i, 3) - 0.5f);
        const Vec3 c = glm::length(dir) > 1e-3f ? glm::normalize(dir) * reach : Vec3(0.0f);
        const float r = (0.5f - 0.2f * reach) * (0.7f + 0.6f * mixed(i, 4));
        // Each puff thin, so where they overlap the cloud is dense and at its edge it is haze.
        const float shade = 0.75f + 0.35f * mixed(i, 6);
        b.ellipsoid(c, Vec3(r, r * 0.85f, r), Colour(shade, shade, shade, 0.4f), 4, 8);
    }
    return m;
}

// What is left of a meal: a few torn chunks and a bone.
MeshData remains() {
    MeshData m;
    MeshBuilder b(m);
    for (int i = 0; i < 4; ++i) {
        const Vec3 c((jitter(i, 8) - 0.5f) * 0.8f, 0.1f * jitter(i, 9),
                     (jitter(i, 10) - 0.5f) * 0.8f);
        b.ellipsoid(c, Vec3(0.18f, 0.12f, 0.25f) * (0.7f + 0.6f * jitter(i, 12)), Colour(1.0f), 2,
                    5);
    }
    b.ellipsoid({0.0f, 0.05f, 0.0f}, {0.04f, 0.04f, 0.45f}, Colour(2.0f, 2.0f, 1.8f, 1.0f), 2, 5);
    return m;
}

// A float on the surface with a short mast; the band is left white against its tint.
MeshData buoy() {
    MeshData m;
    MeshBuilder b(m);
    b.ellipsoid({0.0f, 0.0f, 0.0f}, {0.5f, 0.45f, 0.5f}, Colour(1.0f), 5, 10);
    b.ellipsoid({0.0f, 0.0f, 0.0f}, {0.52f, 0.1f, 0.52f}, Colour(3.0f, 3.0f, 3.0f, 1.0f), 2, 10);
    b.ellipsoid({0.0f, 0.9f, 0.0f}, {0.05f, 0.5f, 0.05f}, Colour(0.6f, 0.6f, 0.6f, 1.0f), 2, 5);
    return m;
}

// A flat round button facing +Z.
MeshData button_round() {
    MeshData m;
    MeshBuilder b(m);
    std::vector<MeshBuilder::Section> s(2);
    s[0] = {-0.05f, 0.5f, 0.5f, 0.0f, Colour(0.8f), Colour(0.8f)};
    s[1] = {0.05f, 0.5f, 0.5f, 0.0f, Colour(1.0f), Colour(1.0f)};
    b.loft(s, 16);
    return m;
}

}  // namespace

void register_scenery_meshes(MeshLibrary& library) {
    library.add("rock", rock);
    // A blade's bend shows in two steps once the clump is a few dozen pixels tall.
    library.add(
        "weed", [] { return weed(false); }, [] { return weed(true); }, 40.0f);
    library.add("grass_tuft", grass_tuft);
    library.add("blood_cloud", blood_cloud);
    library.add("remains", remains);
    library.add("buoy", buoy);
    library.add("button_round", button_round);
}

}  // namespace fintide
