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

}  // namespace fintide
