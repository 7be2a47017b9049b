#include "platform/window/gl_mesh.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace fintide {

GpuMesh::GpuMesh(const MeshData& mesh) {
    std::vector<float> interleaved;
    interleaved.reserve(mesh.positions.size() * 11);
    for (std::size_t i = 0; i < mesh.positions.size(); ++i) {
        const Vec3 p = mesh.positions[i], n = mesh.normals[i];
        const glm::vec4 c = mesh.colors[i];
        const float bone = i < mesh.bones.size() ? float(mesh.bones[i]) : 0.0f;
        interleaved.insert(interleaved.end(),
                           {p.x, p.y, p.z, n.x, n.y, n.z, c.r, c.g, c.b, c.a, bone});
        m_radius = std::max(m_radius, glm::length(p));
    }
    m_nose_z = mesh.max_z();
    m_swim_length = mesh.swim_axis_length;
    m_kick_hip_z = mesh.kick_hip_z;
    m_skeleton = mesh.skeleton;
    m_count = GLsizei(mesh.indices.size());
    glGenVertexArrays(1, &m_vao);
    glGenBuffers(1, &m_vbo);
    glGenBuffers(1, &m_ibo);
    glBindVertexArray(m_vao);
    glBindBuffer(GL_ARRAY_BUFFER, m_vbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(interleaved.size() * sizeof(float)),
                 interleaved.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(mesh.indices.size() * sizeof(std::uint32_t)),
                 mesh.indices.data(), GL_STATIC_DRAW);
    bind_vertex_layout();
    glBindVertexArray(0);
}

void GpuMesh::bind_vertex_layout() const {
    glBindBuffer(GL_ARRAY_BUFFER, m_vbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_ibo);
    const GLsizei stride = 11 * sizeof(float);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, (void*)0);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, (void*)(3 * sizeof(float)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, (void*)(6 * sizeof(float)));
    glEnableVertexAttribArray(6);
    glVertexAttribPointer(6, 1, GL_FLOAT, GL_FALSE, stride, (void*)(10 * sizeof(float)));
}

GpuMesh::~GpuMesh() {
    glDeleteBuffers(1, &m_vbo);
    glDeleteBuffers(1, &m_ibo);
    glDeleteVertexArrays(1, &m_vao);
    if (m_instanced_vao) {
        glDeleteVertexArrays(1, &m_instanced_vao);
    }
}

void GpuMesh::draw() const {
    glBindVertexArray(m_vao);
    glDrawElements(GL_TRIANGLES, m_count, GL_UNSIGNED_INT, nullptr);
}

void GpuMesh::draw(GLsizei first_index, GLsizei count) const {
    first_index = std::clamp(first_index, GLsizei(0), m_count);
    count = std::clamp(count, GLsizei(0), m_count - first_index);
    glBindVertexArray(m_vao);
    glDrawElements(GL_TRIANGLES, count, GL_UNSIGNED_INT,
                   reinterpret_cast<const void*>(std::size_t(first_index) * sizeof(std::uint32_t)));
}

void GpuMesh::draw_instanced(GLuint instances, GLsizei count, bool tinted) const {
    auto& self = const_cast<GpuMesh&>(*this);  // the instanced layout is a cache of drawing
    // Refilling the same buffer keeps the layout valid; only another buffer or stride calls for a
    // new one.
    if (!m_instanced_vao || m_instanced_for != instances || m_instanced_tinted != tinted) {
        const GLsizei stride = GLsizei((tinted ? 9 : 5) * sizeof(float));
        if (!m_instanced_vao) {
            glGenVertexArrays(1, &self.m_instanced_vao);
        }
        glBindVertexArray(m_instanced_vao);
        bind_vertex_layout();
        glBindBuffer(GL_ARRAY_BUFFER, instances);
        glEnableVertexAttribArray(3);
        glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride, (void*)0);
        // Advances once per instance instead of once per vertex.
        glVertexAttribDivisor(3, 1);
        glEnableVertexAttribArray(4);
        glVertexAttribPointer(4, 1, GL_FLOAT, GL_FALSE, stride, (void*)(4 * sizeof(float)));
        glVertexAttribDivisor(4, 1);
        if (tinted) {
            glEnableVertexAttribArray(5);
            glVertexAttribPointer(5, 4, GL_FLOAT, GL_FALSE, stride, (void*)(5 * sizeof(float)));
            glVertexAttribDivisor(5, 1);
        } else {
            // The array may still be enabled from an earlier tinted draw.
            glDisableVertexAttribArray(5);
        }
        self.m_instanced_for = instances;
        self.m_instanced_tinted = tinted;
    }
    glBindVertexArray(m_instanced_vao);
    glDrawElementsInstanced(GL_TRIANGLES, m_count, GL_UNSIGNED_INT, nullptr, count);
}

}  // namespace fintide
