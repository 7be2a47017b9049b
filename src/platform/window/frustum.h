/*
 * Culls by testing bounds against the six sides of a camera's view: from() derives the planes once
 * per matrix, and both tests then work in the space that matrix takes as input, giving up at the
 * first plane that has the bounds wholly behind it.
 */
#pragma once

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

namespace fintide {

// The six planes of a view-projection matrix, normals pointing inwards, for culling.
struct Frustum {
    glm::vec4 planes[6];

    static Frustum from(const glm::mat4& m) {
        Frustum f;
        // glm indexes by column first, so a row is gathered across all four columns.
        const glm::vec4 row0(m[0][0], m[1][0], m[2][0], m[3][0]);
        const glm::vec4 row1(m[0][1], m[1][1], m[2][1], m[3][1]);
        const glm::vec4 row2(m[0][2], m[1][2], m[2][2], m[3][2]);
        const glm::vec4 row3(m[0][3], m[1][3], m[2][3], m[3][3]);
        f.planes[0] = row3 + row0;
        f.planes[1] = row3 - row0;
        f.planes[2] = row3 + row1;
        f.planes[3] = row3 - row1;
        f.planes[4] = row3 + row2;
        f.planes[5] = row3 - row2;
        for (glm::vec4& p : f.planes) {
            // Unit normals turn the dot product into a true distance, which sphere_visible
            // compares with a radius.
            p /= glm::length(glm::vec3(p));
        }
        return f;
    }
    bool sphere_visible(glm::vec3 c, float r) const {
        for (const glm::vec4& p : planes) {
            if (glm::dot(glm::vec3(p), c) + p.w < -r) {
                return false;
            }
        }
        return true;
    }
    bool box_visible(glm::vec3 lo, glm::vec3 hi) const {
        for (const glm::vec4& p : planes) {
            // The box corner furthest along the plane's normal.
            const glm::vec3 v(p.x >= 0 ? hi.x : lo.x, p.y >= 0 ? hi.y : lo.y,
                              p.z >= 0 ? hi.z : lo.z);
            if (glm::dot(glm::vec3(p), v) + p.w < 0) {
                return false;
            }
        }
        return true;
    }
};

}  // namespace fintide
