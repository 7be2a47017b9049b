#include "platform/physics/spatial_grid.h"

#include <cmath>

namespace fintide {

namespace {
// Cell coordinates are clamped here; far-out or non-finite bounds share the edge cells,
// which costs speed, never a missed overlap.
constexpr float kCoordLimit = static_cast<float>(1 << 22);
}  // namespace

std::int32_t SpatialGrid::coord(float v) const {
    const float c = std::floor(v * m_inv_cell);
    if (!(c >= -kCoordLimit)) {
        return -static_cast<std::int32_t>(kCoordLimit);
    }
    if (!(c <= kCoordLimit)) {
        return static_cast<std::int32_t>(kCoordLimit);
    }
    return static_cast<std::int32_t>(c);
}

std::int64_t SpatialGrid::cell_count(const Bounds& b) const {
    const Cell lo = cell_of(b.min);
    const Cell hi = cell_of(b.max);
    const auto span = [](std::int32_t l, std::int32_t h) {
        return h >= l ? static_cast<std::int64_t>(h) - l + 1 : 0;
    };
    const std::int64_t nx = span(lo.x, hi.x);
    const std::int64_t ny = span(lo.y, hi.y);
    const std::int64_t nz = span(lo.z, hi.z);
    // Each span is at most 2^23 + 1, so cap before multiplying the third.
    const std::int64_t xy = nx * ny;
    return xy > max_cells_per_item ? xy : xy * nz;
}

std::uint32_t SpatialGrid::bucket(Cell c) const {
    std::uint32_t h = static_cast<std::uint32_t>(c.x) * 73856093u;
    h ^= static_cast<std::uint32_t>(c.y) * 19349663u;
    h ^= static_cast<std::uint32_t>(c.z) * 83492791u;
    h ^= h >> 15;
    h *= 0x2c1b3c6du;
    h ^= h >> 12;
    return h & m_mask;
}

void SpatialGrid::build(float cell_size, const std::vector<Bounds>& bounds) {
    m_inv_cell = 1.0f / (cell_size > 1e-3f ? cell_size : 1e-3f);
    m_bounds = bounds;
    const auto n = static_cast<std::uint32_t>(bounds.size());
    m_large_flag.assign(n, 0);
    m_large.clear();

    std::size_t total = 0;
    for (std::uint32_t i = 0; i < n; ++i) {
        const std::int64_t cells = cell_count(bounds[i]);
        if (cells > max_cells_per_item) {
            m_large_flag[i] = 1;
            m_large.push_back(i);
        } else {
            total += static_cast<std::size_t>(cells);
        }
    }
    std::uint32_t size = 64;
    while (size < total) {
        size <<= 1;
    }
    m_mask = size - 1;
    m_starts.assign(size + 1, 0);

    // Counting sort by bucket: count, prefix-sum, place. Linear in the cells filed.
    const auto for_each_cell = [&](std::uint32_t i, auto&& fn) {
        const Cell lo = cell_of(m_bounds[i].min);
        const Cell hi = cell_of(m_bounds[i].max);
        for (std::int32_t x = lo.x; x <= hi.x; ++x) {
            for (std::int32_t y = lo.y; y <= hi.y; ++y) {
                for (std::int32_t z = lo.z; z <= hi.z; ++z) {
                    fn(Cell{x, y, z});
                }
            }
        }
    };
    for (std::uint32_t i = 0; i < n; ++i) {
        if (!m_large_flag[i]) {
            for_each_cell(i, [&](Cell c) { ++m_starts[bucket(c) + 1]; });
        }
    }
    for (std::uint32_t b = 0; b < size; ++b) {
        m_starts[b + 1] += m_starts[b];
    }
    m_entries.resize(total);
    m_cursor.assign(m_starts.begin(), m_starts.end() - 1);
    for (std::uint32_t i = 0; i < n; ++i) {
        if (!m_large_flag[i]) {
            for_each_cell(i, [&](Cell c) { m_entries[m_cursor[bucket(c)]++] = {c, i}; });
        }
    }
}

}  // namespace fintide
