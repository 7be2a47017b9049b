#include "platform/render/terrain_lod.h"

#include <algorithm>
#include <cmath>

namespace fintide {

float coarse_error(const std::function<float(int, int)>& height, int i0, int j0, int i1, int j1,
                   int step) {
    float error = 0.0f;
    step = std::max(step, 1);
    for (int j = j0; j < j1; j += step) {
        for (int i = i0; i < i1; i += step) {
            const int ie = std::min(i + step, i1), je = std::min(j + step, j1);
            const float a = height(i, j), b = height(ie, j), c = height(ie, je), d = height(i, je);
            for (int v = j; v <= je; ++v) {
                for (int u = i; u <= ie; ++u) {
                    const float fu = float(u - i) / float(ie - i),
                                fv = float(v - j) / float(je - j);
                    const float flat = fu >= fv ? a + fu * (b - a) + fv * (c - b)
                                                : a + fv * (d - a) + fu * (c - d);
                    error = std::max(error, std::abs(height(u, v) - flat));
                }
            }
        }
    }
    return error;
}

glm::vec3 coarse_facet_colour(const std::function<glm::vec3(int, int, bool)>& colour, int i0,
                              int j0, int i1, int j1, bool upper) {
    glm::vec3 sum(0.0f);
    int count = 0;
    const float du = 1.0f / float(std::max(i1 - i0, 1)), dv = 1.0f / float(std::max(j1 - j0, 1));
    for (int v = j0; v < j1; ++v) {
        for (int u = i0; u < i1; ++u) {
            // Across the coarse cell, the fine facets' middles lie a third and two thirds
            // into their cell.
            const float fu = float(u - i0) * du, fv = float(v - j0) * dv;
            for (const bool fine_upper : {false, true}) {
                const float mu = fu + du * (fine_upper ? 1.0f : 2.0f) / 3.0f,
                            mv = fv + dv * (fine_upper ? 2.0f : 1.0f) / 3.0f;
                if ((mv > mu) == upper) {
                    sum += colour(u, v, fine_upper);
                    ++count;
                }
            }
        }
    }
    return count ? sum / float(count) : colour(i0, j0, upper);
}

}  // namespace fintide
