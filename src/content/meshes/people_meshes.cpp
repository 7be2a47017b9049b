// The team-match people and what they hold. The figure stands on y = 0 facing +Z, 1.85 m
// tall, the gun held across the chest at the point where the avatar carries its weapons; its
// legs stride with its pace (the renderer swings what lies below the hip). Colours are baked
// in, so the material is left white.
#include <cmath>

#include "content/meshes/box_shape.h"
#include "content/meshes/meshes.h"
#include "platform/render/mesh.h"

namespace fintide {

namespace {

using Colour = glm::vec4;

constexpr Colour rgb(float r, float g, float b) {
    return {r, g, b, 1.0f};
}

constexpr float kHipY = 0.95f;

MeshData shooter_figure() {
    MeshData m;
    MeshBuilder b(m);
    const Colour skin = rgb(0.86f, 0.67f, 0.52f);
    const Colour jacket = rgb(0.36f, 0.42f, 0.3f);
    const Colour trousers = rgb(0.3f, 0.31f, 0.27f);
    const Colour vest = rgb(0.22f, 0.25f, 0.2f);
    const Colour boots = rgb(0.14f, 0.12f, 0.1f);
    const Colour helmet = rgb(0.28f, 0.33f, 0.24f);
    for (float side : {1.0f, -1.0f}) {
        const Vec3 hip(side * 0.11f, kHipY, 0.0f), knee(side * 0.12f, 0.52f, 0.03f),
            ankle(side * 0.12f, 0.1f, 0.0f);
        b.limb(hip, knee, 0.085f, 0.07f, trousers);
        b.limb(knee, ankle, 0.07f, 0.055f, trousers);
        b.ellipsoid({side * 0.12f, 0.06f, 0.05f}, {0.07f, 0.06f, 0.13f}, boots, 3, 8);
    }
    b.ellipsoid({0.0f, 1.0f, 0.0f}, {0.19f, 0.12f, 0.13f}, trousers, 4, 10);
    b.ellipsoid({0.0f, 1.12f, 0.0f}, {0.18f, 0.16f, 0.12f}, jacket, 4, 10);
    b.ellipsoid({0.0f, 1.32f, 0.0f}, {0.23f, 0.2f, 0.14f}, jacket, 5, 12);
    // A vest over the chest and a belt: the trim that reads as kit rather than a sack.
    b.ellipsoid({0.0f, 1.3f, 0.01f}, {0.2f, 0.17f, 0.15f}, vest, 4, 10);
    b.ellipsoid({0.0f, 1.0f, 0.0f}, {0.195f, 0.035f, 0.135f}, boots, 2, 10);
    b.limb({0.0f, 1.48f, 0.0f}, {0.0f, 1.6f, 0.01f}, 0.055f, 0.05f, skin);
    b.ellipsoid({0.0f, 1.71f, 0.015f}, {0.105f, 0.125f, 0.115f}, skin, 5, 10);
    b.ellipsoid({0.0f, 1.77f, 0.0f}, {0.125f, 0.085f, 0.135f}, helmet, 4, 10);
    for (float side : {1.0f, -1.0f}) {
        b.ellipsoid({side * 0.04f, 1.72f, 0.118f}, Vec3(0.014f), rgb(0.08f, 0.07f, 0.07f), 2, 5);
    }
    // Arms bringing the gun up across the chest: the right hand on the grip, the left under
    // the barrel.
    const Vec3 right_shoulder(0.24f, 1.42f, 0.0f), right_elbow(0.32f, 1.16f, 0.1f),
        right_hand(0.33f, 1.1f, 0.3f);
    const Vec3 left_shoulder(-0.24f, 1.42f, 0.0f), left_elbow(-0.12f, 1.16f, 0.3f),
        left_hand(0.3f, 1.14f, 0.56f);
    b.limb(right_shoulder, right_elbow, 0.065f, 0.055f, jacket);
    b.limb(right_elbow, right_hand, 0.055f, 0.045f, jacket);
    b.limb(left_shoulder, left_elbow, 0.065f, 0.055f, jacket);
    b.limb(left_elbow, left_hand, 0.055f, 0.045f, jacket);
    b.ellipsoid(right_hand, Vec3(0.045f), skin, 3, 6);
    b.ellipsoid(left_hand, Vec3(0.045f), skin, 3, 6);
    m.stride_hip_y = kHipY;
    return m;
}

// What the team colour paints on the figure, white so the material colour shows: a vest
// over the chest, a band round the helmet and one on each upper arm.
MeshData shooter_team_marks() {
    MeshData m;
    MeshBuilder b(m);
    const Colour white(1.0f);
    b.ellipsoid({0.0f, 1.3f, 0.012f}, {0.236f, 0.15f, 0.165f}, white, 4, 12);
    b.ellipsoid({0.0f, 1.765f, 0.0f}, {0.134f, 0.03f, 0.144f}, white, 2, 12);
    for (float side : {1.0f, -1.0f}) {
        b.limb({side * 0.255f, 1.37f, 0.013f}, {side * 0.27f, 1.3f, 0.04f}, 0.07f, 0.065f, white, 8);
    }
    return m;
}

// A compact rifle along +Z, its grip at the origin.
MeshData gun() {
    MeshData m;
    MeshBuilder b(m);
    const Colour metal = rgb(0.13f, 0.13f, 0.14f);
    const Colour grip = rgb(0.24f, 0.18f, 0.12f);
    add_box(b, {-0.035f, -0.02f, -0.12f}, {0.035f, 0.07f, 0.3f}, metal);
    add_box(b, {-0.03f, -0.01f, -0.38f}, {0.03f, 0.05f, -0.12f}, grip);      // stock
    add_box(b, {-0.025f, -0.15f, -0.04f}, {0.025f, -0.02f, 0.02f}, grip);    // grip
    add_box(b, {-0.022f, -0.17f, 0.08f}, {0.022f, -0.02f, 0.15f}, metal);    // magazine
    add_box(b, {-0.012f, 0.07f, 0.1f}, {0.012f, 0.1f, 0.2f}, metal);         // sight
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
    library.add("shooter_figure", shooter_figure);
    library.add("shooter_team_marks", shooter_team_marks);
    library.add("gun", gun);
    library.add("machete", machete);
}

}  // namespace fintide
