#pragma once

#include <cmath>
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

    // Takes `bounds` (item i's bounds at i); hands back the previous build's buffer in it,
    // cleared, for the caller to refill next time without allocating.
    void build(float cell_size, std::vector<Bounds>& bounds);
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
    // Cell coordinates are clamped; far-out or non-finite bounds share the edge cells,
    // which costs speed, never a missed overlap.
    static constexpr float coord_limit = static_cast<float>(1 << 22);

    std::int32_t coord(float v) const {
        const float c = std::floor(v * m_inv_cell);
        if (!(c >= -coord_limit)) {
            return -static_cast<std::int32_t>(coord_limit);
        }
        if (!(c <= coord_limit)) {
            return static_cast<std::int32_t>(coord_limit);
        }
        return static_cast<std::int32_t>(c);
    }
    Cell cell_of(Vec3 p) const { return {coord(p.x), coord(p.y), coord(p.z)}; }
    std::int64_t cell_count(const Bounds& b) const {
        const Cell lo = cell_of(b.min);
        const Cell hi = cell_of(b.max);
        const auto span = [](std::int32_t l, std::int32_t h) {
            return h >= l ? static_cast<std::int64_t>(h) - l + 1 : 0;
        };
        // Each span is at most 2^23 + 1: stop before a third factor could overflow.
        const std::int64_t xy = span(lo.x, hi.x) * span(lo.y, hi.y);
        return xy > max_cells_per_item ? xy : xy * span(lo.z, hi.z);
    }
    std::uint32_t bucket(Cell c) const {
        std::uint32_t h = static_cast<std::uint32_t>(c.x) * 73856093u;
        h ^= static_cast<std::uint32_t>(c.y) * 19349663u;
        h ^= static_cast<std::uint32_t>(c.z) * 83492791u;
        h ^= h >> 15;
        h *= 0x2c1b3c6du;
        h ^= h >> 12;
        return h & m_mask;
    }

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
