/*
 * Adds a box to a mesh as six quads of one colour over eight corner positions.
 */
#include "content/meshes/box_shape.h"

#include "platform/render/mesh.h"

namespace fintide {

// Needs `lo` below `hi` on each axis; swapping one axis mirrors the box and turns its faces
// inward.
void add_box(MeshBuilder& b, Vec3 lo, Vec3 hi, glm::vec4 colour) {
    // Corners 0 to 3 go round the low-z face; 4 to 7 repeat them at high z.
    const Vec3 p[8] = {{lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, hi.y, lo.z},
                       {lo.x, hi.y, lo.z}, {lo.x, lo.y, hi.z}, {hi.x, lo.y, hi.z},
                       {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z}};
    b.quad(p[0], p[3], p[2], p[1], colour);  // -z
    b.quad(p[4], p[5], p[6], p[7], colour);  // +z
    b.quad(p[0], p[4], p[7], p[3], colour);  // -x
    b.quad(p[1], p[2], p[6], p[5], colour);  // +x
    b.quad(p[3], p[7], p[6], p[2], colour);  // +y
    b.quad(p[0], p[1], p[5], p[4], colour);  // -y
}

}  // namespace fintide
