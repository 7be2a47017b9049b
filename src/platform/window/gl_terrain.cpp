#include "platform/window/gl_terrain.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>
#include <vector>

#include "platform/physics/collider.h"
#include "platform/render/terrain_lod.h"

namespace fintide {

namespace {

constexpr int kCellsPerChunk = 16;
constexpr float kTargetCells = 160.0f;  // across the longer side
constexpr float kSpotSpacing = 4.0f;    // metres between candidate detail spots
constexpr float kMinCell = 1.0f;        // metres
// Further than this from the camera a chunk is drawn with cells twice as wide, and twice that
// again beyond twice the distance: far off, under fog, they are a few pixels each, and a
// software rasterizer pays for every vertex and every triangle's edge. A chunk whose coarser
// cells stray from its finest by less than kMaxErrorPixels on screen takes them from half
// those distances: on gentle ground nothing shows of it, as the coarser facets wear the mean
// colour of the finer ones they cover.
constexpr float kLevelDistance = 90.0f;  // metres, at least
constexpr float kLevelCells = 24.0f;     // cells of the finest level, at least
constexpr float kMaxErrorPixels = 1.0f;
constexpr float kSkirtDrop = 1.0f;  // metres below the lowest point of an edge's stretch
constexpr int kCoarsest = 4;        // cells of the coarsest level's

// Repeatable noise in [0, 1) from a grid position. Different salts give separate values for the
// same cell, so reusing one would tie two properties together. The arithmetic is unsigned because
// signed overflow is undefined, and 24 bits are kept because a float holds them exactly, so the
// result cannot round up to 1.
float hash01(int x, int z, unsigned salt) {
    unsigned h = static_cast<unsigned>(x) * 73856093u ^ static_cast<unsigned>(z) * 19349663u ^
                 salt * 83492791u;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    return float(h & 0xffffffu) / float(0x1000000);
}

// Broad patches across the ground, so a plain lawn or yard is not one flat colour.
float patches(float x, float z) {
    // The waves add up to 0.65 either way around 0.5, so the raw sum can span -0.15 to 1.15 and
    // needs the clamp.
    return std::clamp(0.5f + 0.3f * std::sin(x * 0.11f + z * 0.07f) +
                          0.2f * std::sin(z * 0.23f - x * 0.05f + 1.3f) +
                          0.15f * std::sin((x + z) * 0.41f),
                      0.0f, 1.0f);
}

// Picks one colour for a triangle from its middle point. `steep` is 0 for level ground and 1 for a
// vertical face; `lo` and `hi` are the height range of the whole terrain, not of the chunk, so
// neighbouring chunks agree.
glm::vec3 ground_colour(const std::string& surface, Vec3 at, float water_level, float steep,
                        float lo, float hi, float jitter) {
    const float y = at.y;
    const glm::vec3 sand(0.78f, 0.71f, 0.52f);
    const glm::vec3 dark_sand(0.6f, 0.55f, 0.4f);
    const glm::vec3 grass(0.3f, 0.52f, 0.22f);
    const glm::vec3 rock(0.46f, 0.44f, 0.41f);
    const glm::vec3 seagrass(0.42f, 0.52f, 0.32f);
    glm::vec3 c;
    if (surface == "grass") {
        c = glm::mix(glm::vec3(0.3f, 0.5f, 0.2f), glm::vec3(0.42f, 0.6f, 0.26f),
                     patches(at.x, at.z));
    } else if (surface == "arena") {
        // Trodden earth with dry grass at the edges of the paths.
        const float p = patches(at.x, at.z);
        // Bare earth up to p = 0.35 and full dry grass from p = 0.75, with a blend between.
        c = glm::mix(glm::vec3(0.55f, 0.47f, 0.35f), glm::vec3(0.46f, 0.52f, 0.3f),
                     std::clamp((p - 0.35f) * 2.5f, 0.0f, 1.0f));
    } else if (surface == "island") {
        if (y > water_level + 1.5f) {
            c = grass;
        } else if (y > water_level - 1.5f) {
            c = sand * 1.1f;
        } else {
            // The divisor is at least 1 so that a bed level with the water does not divide by
            // zero. With the water at 0 and lo = -20, a point at -10 is an even mix.
            c = glm::mix(dark_sand, sand,
                         std::clamp((y - lo) / std::max(water_level - lo, 1.0f), 0.0f, 1.0f));
        }
    } else {
        // The 0.5 m floor keeps level ground from dividing by zero and stops tiny bumps from using
        // the full colour range: with 0.1 m of relief, t stays at or below 0.2.
        const float t = std::clamp((y - lo) / std::max(hi - lo, 0.5f), 0.0f, 1.0f);
        // Seagrass gathers in the hollows; the crests are bleached lighter.
        c = t < 0.25f ? glm::mix(seagrass, dark_sand, t / 0.25f) : glm::mix(dark_sand, sand, t);
    }
    // Rock starts where the normal's y falls below 0.7, a slope of about 46 degrees, and takes
    // over fully near 68 degrees.
    if (steep > 0.3f) {
        c = glm::mix(c, rock, std::min((steep - 0.3f) * 3.0f, 1.0f));
    }
    return c * (0.96f + 0.08f * jitter);
}

}  // namespace

GlTerrain::GlTerrain(const TerrainCollider& collider, const std::string& surface,
                     float water_level) {
    m_origin = collider.world_center();
    m_size = collider.size;
    const float longest = std::max({m_size.x, m_size.z, 1.0f});
    // Small grounds (an arena, a lawn) would get cells a hand across: no shape they have is
    // that fine, and a software rasterizer pays for every vertex.
    const float cell = std::max(longest / kTargetCells, kMinCell);
    const int nx = std::max(1, int(std::ceil(m_size.x / cell)));
    const int nz = std::max(1, int(std::ceil(m_size.z / cell)));
    const float dx = m_size.x / float(nx), dz = m_size.z / float(nz);

    std::vector<float> heights(std::size_t(nx + 1) * std::size_t(nz + 1));
    float lo = 1e9f, hi = -1e9f;
    for (int j = 0; j <= nz; ++j) {
        for (int i = 0; i <= nx; ++i) {
            float y = collider.height_at(m_origin.x + float(i) * dx, m_origin.z + float(j) * dz);
            if (!std::isfinite(y)) {
                y = m_origin.y;  // a broken height function flattens, never poisons the mesh
            }
            heights[std::size_t(j) * std::size_t(nx + 1) + std::size_t(i)] = y;
            lo = std::min(lo, y);
            hi = std::max(hi, y);
        }
    }
    auto point = [&](int i, int j) {
        return Vec3(m_origin.x + float(i) * dx,
                    heights[std::size_t(j) * std::size_t(nx + 1) + std::size_t(i)],
                    m_origin.z + float(j) * dz);
    };

    // Sized once: growing it vertex by vertex copied the whole mesh over and over.
    std::vector<float> vertices;
    std::size_t vertex_count = 0;
    for (int cz = 0; cz < nz; cz += kCellsPerChunk) {
        for (int cx = 0; cx < nx; cx += kCellsPerChunk) {
            const int w = std::min(kCellsPerChunk, nx - cx), h = std::min(kCellsPerChunk, nz - cz);
            for (int level = 0; level < kLevels; ++level) {
                const int step = 1 << level;
                const std::size_t columns = std::size_t((w + step - 1) / step),
                                  rows = std::size_t((h + step - 1) / step);
                // Two triangles a cell, and two a skirt's quad on each of the edge's cells.
                vertex_count += 6 * columns * rows + 6 * 2 * (columns + rows);
            }
        }
    }
    vertices.reserve(vertex_count * 10);
    auto emit = [&](Vec3 p, Vec3 n, glm::vec3 col) {
        vertices.insert(vertices.end(), {p.x, p.y, p.z, n.x, n.y, n.z, col.r, col.g, col.b, 1.0f});
    };
    auto facing = [](Vec3 a, Vec3 b, Vec3 c) {
        Vec3 n = glm::cross(b - a, c - a);
        n = glm::length(n) > 0 ? glm::normalize(n) : Vec3(0, 1, 0);
        return n.y < 0 ? -n : n;
    };
    auto facet_colour = [&](Vec3 a, Vec3 b, Vec3 c, float jitter) {
        return ground_colour(surface, (a + b + c) / 3.0f, water_level, 1.0f - facing(a, b, c).y, lo,
                             hi, jitter);
    };
    // The finest facets' colours, each cell split along its diagonal from (i, j): worked out
    // once, as every level wears them.
    std::vector<glm::vec3> fine(std::size_t(nx) * std::size_t(nz) * 2);
    for (int v = 0; v < nz; ++v) {
        for (int u = 0; u < nx; ++u) {
            const Vec3 a = point(u, v), c = point(u + 1, v + 1);
            const std::size_t k = (std::size_t(v) * std::size_t(nx) + std::size_t(u)) * 2;
            fine[k] = facet_colour(a, c, point(u + 1, v), hash01(u, v, 1));
            fine[k + 1] = facet_colour(a, point(u, v + 1), c, hash01(u, v, 2));
        }
    }
    auto fine_colour = [&](int u, int v, bool upper) {
        return fine[(std::size_t(v) * std::size_t(nx) + std::size_t(u)) * 2 + (upper ? 1 : 0)];
    };
    auto emit_triangle = [&](Vec3 a, Vec3 b, Vec3 c, glm::vec3 col) {
        const Vec3 n = facing(a, b, c);
        for (const Vec3& p : {a, b, c}) {
            emit(p, n, col);
        }
    };
    m_chunks_x = (nx + kCellsPerChunk - 1) / kCellsPerChunk;
    m_level_distance = std::max(kLevelDistance, kLevelCells * cell);
    for (int cz = 0; cz < nz; cz += kCellsPerChunk) {
        for (int cx = 0; cx < nx; cx += kCellsPerChunk) {
            const int ix = std::min(cx + kCellsPerChunk, nx),
                      jz = std::min(cz + kCellsPerChunk, nz);
            Chunk chunk;
            chunk.lo = Vec3(1e9f);
            chunk.hi = Vec3(-1e9f);
            for (int j = cz; j <= jz; ++j) {
                for (int i = cx; i <= ix; ++i) {
                    chunk.lo = glm::min(chunk.lo, point(i, j));
                    chunk.hi = glm::max(chunk.hi, point(i, j));
                }
            }
            for (int level = 1; level < kLevels; ++level) {
                chunk.error[std::size_t(level)] = coarse_error(
                    [&](int i, int j) { return point(i, j).y; }, cx, cz, ix, jz, 1 << level);
            }
            for (int level = 0; level < kLevels; ++level) {
                // Cells of `step` × `step`, their heights sampled at the corners.
                const int step = 1 << level;
                Lod& lod = chunk.levels[std::size_t(level)];
                lod.first = GLint(vertices.size() / 10);
                for (int j = cz; j < jz; j += step) {
                    for (int i = cx; i < ix; i += step) {
                        const int i1 = std::min(i + step, ix), j1 = std::min(j + step, jz);
                        const Vec3 a = point(i, j), b = point(i1, j), c = point(i1, j1),
                                   d = point(i, j1);
                        emit_triangle(a, c, b,
                                      coarse_facet_colour(fine_colour, i, j, i1, j1, false));
                        emit_triangle(a, d, c,
                                      coarse_facet_colour(fine_colour, i, j, i1, j1, true));
                    }
                }
                lod.surface = GLsizei(vertices.size() / 10) - lod.first;
                // A skirt along each side, facing out and hanging below the edge: where the
                // neighbour is drawn coarser or finer, their edges part and the two skirts
                // fill the crack. A coarser edge runs straight between heights this one also
                // has, at most every kCoarsest cells, so a skirt reaches low enough where it
                // hangs below the lowest of them. The sides run so that each quad faces away
                // from the chunk: -Z's edge, +X's, +Z's, then -X's.
                for (int side = 0; side < 4; ++side) {
                    lod.sides[std::size_t(side)] = GLsizei(vertices.size() / 10) - lod.first;
                    // Along X at row j (sides 0, 2) or along Z at column i (1, 3), through the
                    // surface's own edge points.
                    const bool along_x = side % 2 == 0;
                    const int from = along_x ? cx : cz, to = along_x ? ix : jz;
                    const int across = side == 0 ? cz : side == 1 ? ix : side == 2 ? jz : cx;
                    auto at = [&](int c) { return along_x ? point(c, across) : point(across, c); };
                    std::vector<int> stops;
                    for (int c = from; c < to; c += step) {
                        stops.push_back(c);
                    }
                    stops.push_back(to);
                    if (side >= 2) {
                        std::reverse(stops.begin(), stops.end());
                    }
                    for (std::size_t n = 0; n + 1 < stops.size(); ++n) {
                        const int a = std::min(stops[n], stops[n + 1]),
                                  b = std::max(stops[n], stops[n + 1]);
                        const int w0 = from + (a - from) / kCoarsest * kCoarsest;
                        const int w1 =
                            std::min(from + (b - from + kCoarsest - 1) / kCoarsest * kCoarsest, to);
                        float low = 1e9f;
                        for (int c = w0; c <= w1; ++c) {
                            low = std::min(low, at(c).y);
                        }
                        const Vec3 p0 = at(stops[n]), p1 = at(stops[n + 1]);
                        const Vec3 q0(p0.x, low - kSkirtDrop, p0.z),
                            q1(p1.x, low - kSkirtDrop, p1.z);
                        const glm::vec3 col = ground_colour(surface, (p0 + p1) * 0.5f, water_level,
                                                            0.0f, lo, hi, 0.5f);
                        for (const Vec3& p : {p0, p1, q1, p0, q1, q0}) {
                            emit(p, Vec3(0, 1, 0), col);
                        }
                    }
                }
                lod.sides[4] = GLsizei(vertices.size() / 10) - lod.first;
            }
            // Detail spots of this chunk's area, on a jittered grid.
            chunk.first_spot = m_spots.size();
            const int sx0 = int(std::floor((chunk.lo.x - m_origin.x) / kSpotSpacing));
            const int sx1 = int(std::floor((chunk.hi.x - m_origin.x) / kSpotSpacing));
            const int sz0 = int(std::floor((chunk.lo.z - m_origin.z) / kSpotSpacing));
            const int sz1 = int(std::floor((chunk.hi.z - m_origin.z) / kSpotSpacing));
            for (int sz = sz0; sz < sz1; ++sz) {
                for (int sx = sx0; sx < sx1; ++sx) {
                    if (hash01(sx, sz, 3) > 0.5f) {
                        continue;
                    }
                    DetailSpot s;
                    const float x = m_origin.x + (float(sx) + hash01(sx, sz, 4)) * kSpotSpacing;
                    const float z = m_origin.z + (float(sz) + hash01(sx, sz, 5)) * kSpotSpacing;
                    const float y = collider.height_at(x, z);
                    if (!std::isfinite(y) || y > water_level - 1.5f) {
                        continue;  // no weed on dry land or in the surf
                    }
                    s.rock = hash01(sx, sz, 6) < 0.22f;
                    s.position = Vec3(x, y, z);
                    s.scale =
                        s.rock ? 0.3f + 0.6f * hash01(sx, sz, 7) : 0.6f + 0.8f * hash01(sx, sz, 7);
                    s.yaw = 6.2831853f * hash01(sx, sz, 8);
                    s.rank = hash01(sx, sz, 9);
                    m_spots.push_back(s);
                }
            }
            chunk.spot_count = m_spots.size() - chunk.first_spot;
            m_chunks.push_back(chunk);
        }
    }

    assert(vertices.size() == vertex_count * 10);
    glGenVertexArrays(1, &m_vao);
    glGenBuffers(1, &m_vbo);
    glBindVertexArray(m_vao);
    glBindBuffer(GL_ARRAY_BUFFER, m_vbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(float)), vertices.data(),
                 GL_STATIC_DRAW);
    const GLsizei stride = 10 * sizeof(float);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, (void*)0);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, (void*)(3 * sizeof(float)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, (void*)(6 * sizeof(float)));
    glBindVertexArray(0);
}

GlTerrain::~GlTerrain() {
    glDeleteBuffers(1, &m_vbo);
    glDeleteVertexArrays(1, &m_vao);
}

float GlTerrain::distance_in_view(const Chunk& chunk, Vec3 camera, float far,
                                  const Frustum& frustum) const {
    const float distance = glm::length(glm::clamp(camera, chunk.lo, chunk.hi) - camera);
    if (distance > far || !frustum.box_visible(chunk.lo, chunk.hi)) {
        return -1.0f;
    }
    return distance;
}

// Nearest chunks first, so that a hill hides what lies behind it before that is shaded.
int GlTerrain::level_for(const Chunk& chunk, float distance, float focal) const {
    const int finest = std::min(int(distance / m_level_distance), kLevels - 1);
    const int coarsest = std::min(int(distance / (m_level_distance * 0.5f)), kLevels - 1);
    for (int level = coarsest; level > finest; --level) {
        if (chunk.error[std::size_t(level)] * focal <= kMaxErrorPixels * distance) {
            return level;
        }
    }
    return finest;
}

int GlTerrain::draw(const Frustum& frustum, Vec3 camera, float far, float focal, float reach,
                    const std::function<void()>& beyond) const {
    glBindVertexArray(m_vao);
    std::vector<int> levels(m_chunks.size(), -1);
    std::vector<std::pair<float, std::size_t>> order;
    for (std::size_t k = 0; k < m_chunks.size(); ++k) {
        const float distance = distance_in_view(m_chunks[k], camera, far, frustum);
        if (distance >= 0.0f) {
            levels[k] = level_for(m_chunks[k], distance, focal);
            order.emplace_back(distance, k);
        }
    }
    std::sort(order.begin(), order.end());
    const int columns = m_chunks_x, rows = int(m_chunks.size()) / std::max(columns, 1);
    auto level_at = [&](int x, int z, int own) {
        // Off the edge or out of view: nothing there to part from.
        if (x < 0 || z < 0 || x >= columns || z >= rows) {
            return own;
        }
        const int l = levels[std::size_t(z * columns + x)];
        return l < 0 ? own : l;
    };
    int triangles = 0;
    bool passed = false;
    for (const auto& [distance, k] : order) {
        // The skirt hangs at most kSkirtDrop below the box the distance was measured to.
        if (!passed && distance - kSkirtDrop > reach) {
            passed = true;
            if (beyond) {
                beyond();
            }
        }
        const int level = levels[k];
        const int x = int(k) % columns, z = int(k) / columns;
        // Skirts only where the neighbour is drawn at another level: the same level shares
        // every edge point. Runs of sides that lie next to each other go in one draw.
        const std::array<bool, 4> parts = {
            level_at(x, z - 1, level) != level, level_at(x + 1, z, level) != level,
            level_at(x, z + 1, level) != level, level_at(x - 1, z, level) != level};
        const Lod& lod = m_chunks[k].levels[std::size_t(level)];
        GLsizei start = 0, end = lod.surface;
        auto flush = [&] {
            if (end > start) {
                glDrawArrays(GL_TRIANGLES, lod.first + start, end - start);
                triangles += (end - start) / 3;
            }
        };
        for (std::size_t side = 0; side < 4; ++side) {
            if (!parts[side]) {
                continue;
            }
            if (lod.sides[side] != end) {
                flush();
                start = lod.sides[side];
            }
            end = lod.sides[side + 1];
        }
        flush();
    }
    return triangles;
}

}  // namespace fintide
