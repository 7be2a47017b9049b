/*
 * Files each item under the hash buckets of the cells its bounds touch, in one flat array that
 * lookups read by bucket range. build() first sets large items aside and totals the cells of the
 * rest, then sizes the table, counts per bucket and places the entries. A build replaces the
 * previous one whole, so item indices hold only until the next.
 */
#include "platform/physics/spatial_grid.h"

namespace fintide {

void SpatialGrid::build(float cell_size, std::vector<Bounds>& bounds) {
    m_inv_cell = 1.0f / (cell_size > 1e-3f ? cell_size : 1e-3f);
    m_bounds.swap(bounds);
    bounds.clear();
    const auto n = static_cast<std::uint32_t>(m_bounds.size());
    m_large_flag.assign(n, 0);
    m_large.clear();

    std::size_t total = 0;
    for (std::uint32_t i = 0; i < n; ++i) {
        const std::int64_t cells = cell_count(m_bounds[i]);
        if (cells > max_cells_per_item) {
            m_large_flag[i] = 1;
            m_large.push_back(i);
        } else {
            total += static_cast<std::size_t>(cells);
        }
    }
    // A power of two, so bucket() can mask instead of divide: 100 cells give 128 buckets.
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
    // Bucket counts 2, 0, 3 become starts 0, 2, 2, 5.
    for (std::uint32_t b = 0; b < size; ++b) {
        m_starts[b + 1] += m_starts[b];
    }
    m_entries.resize(total);
    // Write positions advance in this copy, leaving m_starts as the final ranges.
    m_cursor.assign(m_starts.begin(), m_starts.end() - 1);
    for (std::uint32_t i = 0; i < n; ++i) {
        if (!m_large_flag[i]) {
            for_each_cell(i, [&](Cell c) { m_entries[m_cursor[bucket(c)]++] = {c, i}; });
        }
    }
}

}  // namespace fintide
