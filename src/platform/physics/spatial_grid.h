#pragma once

#include <cstdint>
#include <vector>

#include "platform/physics/collider.h"

namespace fintide {

// A uniform grid of cubic cells over bounds, stored as a hash table of cells rebuilt in one
// linear pass. Items are indices into the bounds given to build(). Items that would span
// more than `max_cells_per_item` cells are not filed; they are listed by large().
class SpatialGrid {
public:
    static constexpr std::int64_t max_cells_per_item = 512;

    void build(float cell_size, const std::vector<Bounds>& bounds);
    std::size_t item_count() const { return m_bounds.size(); }
    const Bounds& bounds(std::uint32_t item) const { return m_bounds[item]; }
    bool is_large(std::uint32_t item) const { return m_large_flag[item] != 0; }
    const std::vector<std::uint32_t>& large() const { return m_large; }

    // Calls fn(item) once for every filed (not large) item whose bounds overlap `query`.
    template <class Fn>
    void for_each_overlap(const Bounds& query, Fn&& fn) const;

private:
    struct Cell {
        std::int32_t x;
        std::int32_t y;
        std::int32_t z;
        bool operator==(const Cell&) const = default;
    };
    struct Entry {
        Cell cell;
        std::uint32_t item;
    };
    std::int32_t coord(float v) const;
    Cell cell_of(Vec3 p) const { return {coord(p.x), coord(p.y), coord(p.z)}; }
    std::int64_t cell_count(const Bounds& b) const;
    std::uint32_t bucket(Cell c) const;

    float m_inv_cell = 1.0f;
    std::uint32_t m_mask = 0;
    std::vector<Bounds> m_bounds;
    std::vector<std::uint8_t> m_large_flag;
    std::vector<std::uint32_t> m_large;
    std::vector<Entry> m_entries;         // grouped by bucket
    std::vector<std::uint32_t> m_starts;  // bucket b holds m_entries[m_starts[b], m_starts[b + 1])
    std::vector<std::uint32_t> m_cursor;
};

template <class Fn>
void SpatialGrid::for_each_overlap(const Bounds& query, Fn&& fn) const {
    if (m_starts.empty()) {
        return;
    }
    if (cell_count(query) > max_cells_per_item) {
        // A query wider than the grid is worth walking: every item, once.
        for (std::uint32_t i = 0; i < m_bounds.size(); ++i) {
            if (!m_large_flag[i] && m_bounds[i].overlaps(query)) {
                fn(i);
            }
        }
        return;
    }
    const Cell lo = cell_of(query.min);
    const Cell hi = cell_of(query.max);
    for (std::int32_t x = lo.x; x <= hi.x; ++x) {
        for (std::int32_t y = lo.y; y <= hi.y; ++y) {
            for (std::int32_t z = lo.z; z <= hi.z; ++z) {
                const Cell cell{x, y, z};
                const std::uint32_t b = bucket(cell);
                for (std::uint32_t e = m_starts[b]; e < m_starts[b + 1]; ++e) {
                    const Entry& entry = m_entries[e];
                    if (!(entry.cell == cell)) {
                        continue;
                    }
                    const Bounds& ib = m_bounds[entry.item];
                    // An item sits in every cell it touches; report it only from the cell
                    // holding the low corner of the overlap, which both cover once.
                    if (ib.overlaps(query) && cell_of(glm::max(ib.min, query.min)) == cell) {
                        fn(entry.item);
                    }
                }
            }
        }
    }
}

}  // namespace fintide
