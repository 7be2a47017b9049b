#pragma once

#include <glm/vec3.hpp>
#include <vector>
#include "platform/window/gl_api.h"

#include "platform/render/mesh.h"

namespace fintide {

// A mesh on the GPU: one interleaved buffer (position, normal, colour, bone) and its indices.
class GpuMesh {
public:
    explicit GpuMesh(const MeshData& mesh);
    ~GpuMesh();
    GpuMesh(const GpuMesh&) = delete;
    GpuMesh& operator=(const GpuMesh&) = delete;

    // Binds its arrays; with `instances` set, attributes 3 and 4 come from that buffer
    // (vec4 position and scale, float yaw; 5 floats per instance), and with `tinted` also
    // attribute 5 (vec4 colour; 9 floats per instance).
    void draw() const;
    void draw(GLsizei first_index, GLsizei count) const;  // those indices only
    void draw_instanced(GLuint instances, GLsizei count, bool tinted = false) const;

    float radius() const { return m_radius; }  // of the sphere about the origin holding it
    float nose_z() const { return m_nose_z; }
    float swim_length() const { return m_swim_length; }
    float kick_hip_z() const { return m_kick_hip_z; }
    const std::vector<Bone>& skeleton() const { return m_skeleton; }
    GLsizei triangles() const { return m_count / 3; }

private:
    GLuint m_vao = 0, m_vbo = 0, m_ibo = 0, m_instanced_vao = 0;
    GLuint m_instanced_for = 0;
    bool m_instanced_tinted = false;
    GLsizei m_count = 0;
    float m_radius = 0, m_nose_z = 0, m_swim_length = 0, m_kick_hip_z = 0;
    std::vector<Bone> m_skeleton;
    void bind_vertex_layout() const;
};

}  // namespace fintide
