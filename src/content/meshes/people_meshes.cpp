// The team-match people and what they hold. The figure stands on y = 0 facing +Z, 1.85 m
// tall, the gun held across the chest at the point where the avatar carries its weapons; it
// is rigged (hips, chest, head, arms and legs in two parts each), and the renderer poses it
// as it stands, walks, runs, aims, throws and lies dead. Colours are baked in, so the
// material is left white.
#include <cmath>
#include <vector>

#include "content/meshes/box_shape.h"
#include "content/meshes/colour.h"
#include "content/meshes/distant_faces.h"
#include "content/meshes/meshes.h"
#include "platform/render/mesh.h"

namespace fintide {

namespace {

constexpr float kHipY = 0.95f;

// The figure's bones, by number.
enum FigureBone : std::uint8_t {
    kBody,
    kHips,
    kChest,
    kHead,
    kUpperArmRight,
    kForearmRight,
    kUpperArmLeft,
    kForearmLeft,
    kThighRight,
    kShinRight,
    kThighLeft,
    kShinLeft,
};

const Vec3 kRightShoulder(0.24f, 1.42f, 0.0f), kRightElbow(0.32f, 1.16f, 0.1f),
    kRightHand(0.33f, 1.1f, 0.3f);
const Vec3 kLeftShoulder(-0.24f, 1.42f, 0.0f), kLeftElbow(-0.12f, 1.16f, 0.3f),
    kLeftHand(0.3f, 1.14f, 0.56f);
Vec3 hip(float side) {
    return {side * 0.11f, kHipY, 0.0f};
}
Vec3 knee(float side) {
    return {side * 0.12f, 0.52f, 0.03f};
}

std::vector<Bone> figure_skeleton() {
    return {
        {BoneRole::body, -1, Vec3(0.0f)},
        {BoneRole::hips, kBody, {0.0f, kHipY, 0.0f}},
        {BoneRole::chest, kHips, {0.0f, 1.05f, 0.0f}},
        {BoneRole::head, kChest, {0.0f, 1.5f, 0.0f}},
        {BoneRole::upper_arm_right, kChest, kRightShoulder},
        {BoneRole::forearm_right, kUpperArmRight, kRightElbow},
        {BoneRole::upper_arm_left, kChest, kLeftShoulder},
        {BoneRole::forearm_left, kUpperArmLeft, kLeftElbow},
        {BoneRole::thigh_right, kHips, hip(1.0f)},
        {BoneRole::shin_right, kThighRight, knee(1.0f)},
        {BoneRole::thigh_left, kHips, hip(-1.0f)},
        {BoneRole::shin_left, kThighLeft, knee(-1.0f)},
    };
}

// Builds with `b` into `m`, marking what each step adds as following `bone`.
template <class F>
void part(MeshData& m, std::uint8_t bone, F&& build) {
    const std::size_t first = m.positions.size();
    build();
    m.assign_bone(first, bone);
}

MeshData shooter_figure(bool distant) {
    const auto faces = [distant](int n) { return faces_round(n, distant); };
    MeshData m;
    MeshBuilder b(m);
    const Colour skin = rgb(0.86f, 0.67f, 0.52f);
    const Colour jacket = rgb(0.36f, 0.42f, 0.3f);
    const Colour trousers = rgb(0.3f, 0.31f, 0.27f);
    const Colour vest = rgb(0.22f, 0.25f, 0.2f);
    const Colour boots = rgb(0.14f, 0.12f, 0.1f);
    const Colour helmet = rgb(0.28f, 0.33f, 0.24f);
    for (float side : {1.0f, -1.0f}) {
        const bool right = side > 0.0f;
        const Vec3 ankle(side * 0.12f, 0.1f, 0.0f);
        part(m, right ? kThighRight : kThighLeft,
             [&] { b.limb(hip(side), knee(side), 0.085f, 0.07f, trousers, faces(8)); });
        part(m, right ? kShinRight : kShinLeft, [&] {
            b.limb(knee(side), ankle, 0.07f, 0.055f, trousers, faces(8));
            b.ellipsoid({side * 0.12f, 0.06f, 0.05f}, {0.07f, 0.06f, 0.13f}, boots, faces(3),
                        faces(8));
        });
    }
    part(m, kHips, [&] {
        b.ellipsoid({0.0f, 1.0f, 0.0f}, {0.19f, 0.12f, 0.13f}, trousers, faces(4), faces(10));
        b.ellipsoid({0.0f, 1.0f, 0.0f}, {0.195f, 0.035f, 0.135f}, boots, faces(2),
                    faces(10));  // the belt
    });
    part(m, kChest, [&] {
        b.ellipsoid({0.0f, 1.12f, 0.0f}, {0.18f, 0.16f, 0.12f}, jacket, faces(4), faces(10));
        b.ellipsoid({0.0f, 1.32f, 0.0f}, {0.23f, 0.2f, 0.14f}, jacket, faces(5), faces(12));
        // A vest over the chest: the trim that reads as kit rather than a sack.
        b.ellipsoid({0.0f, 1.3f, 0.01f}, {0.2f, 0.17f, 0.15f}, vest, faces(4), faces(10));
    });
    part(m, kHead, [&] {
        b.limb({0.0f, 1.48f, 0.0f}, {0.0f, 1.6f, 0.01f}, 0.055f, 0.05f, skin, faces(8));
        b.ellipsoid({0.0f, 1.71f, 0.015f}, {0.105f, 0.125f, 0.115f}, skin, faces(5), faces(10));
        b.ellipsoid({0.0f, 1.77f, 0.0f}, {0.125f, 0.085f, 0.135f}, helmet, faces(4), faces(10));
        for (float side : {1.0f, -1.0f}) {
            b.ellipsoid({side * 0.04f, 1.72f, 0.118f}, Vec3(0.014f), rgb(0.08f, 0.07f, 0.07f),
                        faces(2), faces(5));
        }
    });
    // Arms bringing the gun up across the chest: the right hand on the grip, the left under
    // the barrel.
    part(m, kUpperArmRight,
         [&] { b.limb(kRightShoulder, kRightElbow, 0.065f, 0.055f, jacket, faces(8)); });
    part(m, kForearmRight, [&] {
        b.limb(kRightElbow, kRightHand, 0.055f, 0.045f, jacket, faces(8));
        b.ellipsoid(kRightHand, Vec3(0.045f), skin, faces(3), faces(6));
    });
    part(m, kUpperArmLeft,
         [&] { b.limb(kLeftShoulder, kLeftElbow, 0.065f, 0.055f, jacket, faces(8)); });
    part(m, kForearmLeft, [&] {
        b.limb(kLeftElbow, kLeftHand, 0.055f, 0.045f, jacket, faces(8));
        b.ellipsoid(kLeftHand, Vec3(0.045f), skin, faces(3), faces(6));
    });
    m.skeleton = figure_skeleton();
    return m;
}

// What the team colour paints on the figure, white so the material colour shows: a vest
// over the chest, a band round the helmet and one on each upper arm. Rigged as the figure.
MeshData shooter_team_marks(bool distant) {
    const auto faces = [distant](int n) { return faces_round(n, distant); };
    MeshData m;
    MeshBuilder b(m);
    const Colour white(1.0f);
    part(m, kChest, [&] {
        b.ellipsoid({0.0f, 1.3f, 0.012f}, {0.236f, 0.15f, 0.165f}, white, faces(4), faces(12));
    });
    part(m, kHead, [&] {
        b.ellipsoid({0.0f, 1.765f, 0.0f}, {0.134f, 0.03f, 0.144f}, white, faces(2), faces(12));
    });
    for (float side : {1.0f, -1.0f}) {
        part(m, side > 0.0f ? kUpperArmRight : kUpperArmLeft, [&] {
            b.limb({side * 0.255f, 1.37f, 0.013f}, {side * 0.27f, 1.3f, 0.04f}, 0.07f, 0.065f,
                   white, faces(8));
        });
    }
    m.skeleton = figure_skeleton();
    return m;
}

// A compact rifle along +Z, its grip at the origin.
MeshData gun() {
    MeshData m;
    MeshBuilder b(m);
    const Colour metal = rgb(0.13f, 0.13f, 0.14f);
    const Colour grip = rgb(0.24f, 0.18f, 0.12f);
    add_box(b, {-0.035f, -0.02f, -0.12f}, {0.035f, 0.07f, 0.3f}, metal);
    add_box(b, {-0.03f, -0.01f, -0.38f}, {0.03f, 0.05f, -0.12f}, grip);           // stock
    add_box(b, {-0.025f, -0.15f, -0.04f}, {0.025f, -0.02f, 0.02f}, grip);         // grip
    add_box(b, {-0.022f, -0.17f, 0.08f}, {0.022f, -0.02f, 0.15f}, metal);         // magazine
    add_box(b, {-0.012f, 0.07f, 0.1f}, {0.012f, 0.1f, 0.2f}, metal);              // sight
    b.limb({0.0f, 0.03f, 0.3f}, {0.0f, 0.03f, 0.58f}, 0.016f, 0.014f, metal, 6);  // barrel
    return m;
}

// A machete along +Z: a dark handle at the origin and a long pale blade widening to its tip.
MeshData machete() {
    MeshData m;
    MeshBuilder b(m);
    const Colour steel = rgb(0.82f, 0.84f, 0.88f);
    add_box(b, {-0.018f, -0.025f, -0.16f}, {0.018f, 0.025f, 0.0f}, rgb(0.15f, 0.1f, 0.07f));
    add_box(b, {-0.03f, -0.04f, 0.0f}, {0.03f, 0.04f, 0.02f}, rgb(0.3f, 0.3f, 0.32f));
    const float t = 0.006f;
    const Vec3 a(0.0f, -0.03f, 0.02f), c(0.0f, 0.02f, 0.02f), tip(0.0f, 0.06f, 0.55f),
        belly(0.0f, -0.05f, 0.46f);
    for (float side : {t, -t}) {
        const Vec3 o(side, 0.0f, 0.0f);
        b.double_triangle(a + o, belly + o, tip + o, steel);
        b.double_triangle(a + o, tip + o, c + o, steel);
    }
    return m;
}

}  // namespace

void register_people_meshes(MeshLibrary& library) {
    library.add(
        "shooter_figure", [] { return shooter_figure(false); }, [] { return shooter_figure(true); },
        kDistantBodyPixels);
    library.add(
        "shooter_team_marks", [] { return shooter_team_marks(false); },
        [] { return shooter_team_marks(true); }, kDistantBodyPixels);
    library.add("gun", gun);
    library.add("machete", machete);
}

}  // namespace fintide
