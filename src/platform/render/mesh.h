#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <glm/vec4.hpp>

#include "values/value.h"

namespace fintide {

// What a bone is to the poses the renderer blends: each named role moves its own way.
enum class BoneRole : std::uint8_t {
    body,  // the root: never turned by a pose
    hips,
    chest,
    head,
    upper_arm_right,
    forearm_right,
    upper_arm_left,
    forearm_left,
    thigh_right,
    shin_right,
    thigh_left,
    shin_left,
    jaw,
};

// One bone of a mesh's own small skeleton: it turns about `pivot` (in the mesh's rest pose)
// after its parent has turned. Parents come before their children.
struct Bone {
    BoneRole role = BoneRole::body;
    int parent = -1;
    Vec3 pivot{0.0f};
};

// A triangle mesh in the object's local space: +Z forward (the nose), +Y up, 1 unit a metre.
// Flat pieces repeat vertices per face so each face keeps its own normal and colour; lofted
// bodies share theirs, so they shade smoothly.
struct MeshData {
    std::vector<Vec3> positions, normals;
    std::vector<glm::vec4> colors;       // multiplied by the material colour when drawn
    std::vector<std::uint32_t> indices;  // triangles, counter-clockwise seen from outside
    // Nose-to-tail length over which the swim sway grows, from 0 at the nose (the largest z)
    // to full at the tail; 0 for meshes that never bend.
    float swim_axis_length = 0.0f;
    // A swimmer's legs behind `kick_hip_z` flutter up and down with the body's beat, left
    // against right (told apart by where a vertex lies); 0: no such legs.
    float kick_hip_z = 0.0f;
    // A rigged mesh: the bone each vertex follows (one entry per position) and the skeleton.
    // Empty: the mesh is one rigid piece.
    std::vector<std::uint8_t> bones;
    std::vector<Bone> skeleton;
    static constexpr std::size_t kMaxBones = 16;

    // Every array has one entry per position, indices are whole in-range triangles, and
    // every bone named exists, each parent before its child.
    bool valid() const;
    // Marks the vertices from `first` on as following `bone`.
    void assign_bone(std::size_t first, std::uint8_t bone);
    std::size_t triangle_count() const { return indices.size() / 3; }
    float max_z() const;  // the nose; 0 for an empty mesh
};

// Appends pieces to a MeshData: flat faces, and smooth lofted bodies.
class MeshBuilder {
public:
    explicit MeshBuilder(MeshData& out) : m_out(out) {}

    void triangle(Vec3 a, Vec3 b, Vec3 c, glm::vec4 color);
    void quad(Vec3 a, Vec3 b, Vec3 c, Vec3 d, glm::vec4 color);  // a b c d counter-clockwise
    // A thin surface seen from both sides (fins, flukes, leaves).
    void double_triangle(Vec3 a, Vec3 b, Vec3 c, glm::vec4 color);

    // One cross-section of a lofted body: an ellipse centred at (x_offset, y_offset, z).
    struct Section {
        float z;
        float half_width;
        float half_height;
        float y_offset = 0.0f;
        glm::vec4 color{1.0f};
        glm::vec4 belly{1.0f};  // colour of the underside, blended into `color` on the flanks
        float x_offset = 0.0f;
    };
    // A closed, smooth-shaded body through the sections (ordered by z, nose last), `segments`
    // around, the two ends capped. Sections of zero size are allowed (a pointed tip).
    void loft(const std::vector<Section>& sections, int segments);
    // An ellipsoid made of `rings` × `segments` faces.
    void ellipsoid(Vec3 center, Vec3 radii, glm::vec4 color, int rings, int segments);
    // A smooth limb from `from` to `to`, radius `r_from` tapering to `r_to`, ends rounded.
    void limb(Vec3 from, Vec3 to, float r_from, float r_to, glm::vec4 color, int segments = 8);

private:
    MeshData& m_out;
};

// A capsule along local Z, white so the material colour shows: the renderer's stand-in for
// meshes nobody registered.
MeshData capsule_mesh(float radius, float length);

// The procedural meshes by name. The game registers the builders; the first find() of a name
// builds it and keeps it. Used from the main thread only.
class MeshLibrary {
public:
    using Builder = std::function<MeshData()>;

    // Replaces any mesh of the same name; bumps revision() so renderers re-upload.
    void add(const std::string& name, Builder builder);
    // ... with a coarser stand-in that renderers draw where the mesh is small on screen,
    // under `pixels` in the radius of the sphere round it: the same outline, colours,
    // skeleton and swim axes with fewer faces.
    void add(const std::string& name, Builder builder, Builder distant, float pixels);
    bool has(const std::string& name) const { return m_builders.contains(name); }
    // The screen radius below which `name`'s stand-in is drawn; 0: it has none.
    float distant_pixels(const std::string& name) const;
    // The name the stand-in is registered (and found) under.
    static std::string distant_name(const std::string& name) { return name + " (distant)"; }
    // nullptr for unknown names and for builders that return an invalid mesh (logged once).
    const MeshData* find(const std::string& name);
    std::vector<std::string> names() const;
    std::uint64_t revision() const { return m_revision; }

private:
    void put(const std::string& name, Builder builder);
    std::map<std::string, Builder> m_builders;
    std::map<std::string, MeshData> m_built;
    std::map<std::string, bool> m_broken;
    std::map<std::string, float> m_distant_pixels;
    std::uint64_t m_revision = 0;
};

}  // namespace fintide
