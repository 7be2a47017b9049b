/*
 * Turns a tree of leaves, gaps, groups and scroll views into rectangles, in two passes for each
 * root. Measuring runs from the leaves up and gives a node its minimum, preferred and maximum size
 * per axis plus a flag for wanting spare room; placing runs from the root down and divides the
 * real rectangle by those numbers. Nodes sit in one vector and refer to each other by index, so
 * the tree is built first and compute() run after; a node added later has no place until it runs
 * again. Axis 0 is horizontal, axis 1 vertical.
 */
#include "platform/gui/gui_layout.h"

#include <algorithm>
#include <glm/common.hpp>
#include <limits>

namespace fintide {

namespace {

// As a maximum, infinity needs no special case: the headroom left after subtracting a size is
// still infinite, so std::min picks the finite share.
constexpr float kUnbounded = std::numeric_limits<float>::infinity();

float lead(const Edges& e, int axis) {
    return axis == 0 ? e.left : e.top;
}
float trail(const Edges& e, int axis) {
    return axis == 0 ? e.right : e.bottom;
}
float along(const Edges& e, int axis) {
    return axis == 0 ? e.horizontal() : e.vertical();
}
// Kinds other than horizontal count as vertical, so a gap directly inside a scroll view extends
// downwards.
int main_axis(LayoutKind kind) {
    return kind == LayoutKind::horizontal ? 0 : 1;
}
bool is_group(LayoutKind kind) {
    return kind == LayoutKind::horizontal || kind == LayoutKind::vertical;
}

// Runs after a node's own sizes are set, and its order decides conflicts: a fixed size beats the
// rest, then expand, then minimum, then maximum. It keeps min <= pref <= max, which the shrinking
// in place_children relies on.
void apply_options(LayoutNode& n, int a) {
    const LayoutOptions& o = n.options;
    const std::optional<float>& size = a == 0 ? o.width : o.height;
    if (size) {
        n.min[a] = n.pref[a] = n.max[a] = std::max(0.0f, *size);
        n.stretch[a] = false;
        // A smaller minimum lets a fixed size give way when its group lacks the room.
        if (const auto& lo = a == 0 ? o.min_width : o.min_height; lo && *lo < *size) {
            n.min[a] = std::max(0.0f, *lo);
        }
        return;
    }
    if (const auto& e = a == 0 ? o.expand_width : o.expand_height; e) {
        n.stretch[a] = *e;
        n.max[a] = *e ? kUnbounded : n.pref[a];
    }
    if (const auto& lo = a == 0 ? o.min_width : o.min_height; lo) {
        n.min[a] = std::max(0.0f, *lo);
        n.pref[a] = std::max(n.pref[a], n.min[a]);
        n.max[a] = std::max(n.max[a], n.min[a]);
    }
    // Applied last, so the maximum wins over a larger minimum: min_width 80 with max_width 50
    // gives 50 for all three sizes. The stretch flag stays as it was, so an expanding node still
    // grows, but only up to this limit.
    if (const auto& hi = a == 0 ? o.max_width : o.max_height; hi) {
        n.max[a] = std::max(0.0f, *hi);
        n.pref[a] = std::min(n.pref[a], n.max[a]);
        n.min[a] = std::min(n.min[a], n.max[a]);
    }
}

// Gaps along `a` before, between and after the children: the larger facing margin.
std::vector<float> gaps(const std::vector<const LayoutNode*>& kids, int a) {
    // One entry more than there are children, so g[0] precedes the first and g[k + 1] follows
    // child k; even an empty group gets its one entry.
    std::vector<float> g(kids.size() + 1, 0.0f);
    if (kids.empty()) {
        return g;
    }
    g.front() = lead(kids.front()->margin, a);
    for (std::size_t i = 1; i < kids.size(); ++i) {
        // Facing margins overlap instead of adding up: a right margin of 4 next to a left margin
        // of 10 leaves a gap of 10.
        g[i] = std::max(trail(kids[i - 1]->margin, a), lead(kids[i]->margin, a));
    }
    g.back() = trail(kids.back()->margin, a);
    return g;
}

}  // namespace

void LayoutTree::clear() {
    m_nodes.clear();
    m_roots.clear();
}

// The returned index stays valid until clear(); a reference to a node may not, since adding
// another can move the vector's storage.
int LayoutTree::add_root(Rect rect, Edges padding, int relative_to) {
    LayoutNode n;
    n.kind = LayoutKind::vertical;
    n.padding = padding;
    m_nodes.push_back(std::move(n));
    const int i = int(m_nodes.size()) - 1;
    m_roots.push_back({i, rect, relative_to});
    return i;
}

int LayoutTree::add(int parent, LayoutNode node) {
    node.parent = parent;
    m_nodes.push_back(std::move(node));
    const int i = int(m_nodes.size()) - 1;
    if (parent >= 0) {
        // Children are kept in the order they were added, which is also their order on screen.
        m_nodes[std::size_t(parent)].children.push_back(i);
    }
    return i;
}

void LayoutTree::compute() {
    for (const Root& root : m_roots) {
        Rect rect = root.rect;
        // Roots are placed in the order they were added, so a node with a smaller index already
        // has its final rect here. Any other reference leaves the root's rect as given.
        if (root.relative_to >= 0 && root.relative_to < root.node) {
            rect.x += m_nodes[std::size_t(root.relative_to)].rect.x;
            rect.y += m_nodes[std::size_t(root.relative_to)].rect.y;
        }
        // Placing reads the sizes that measuring writes throughout the subtree, so this has to
        // come first. The root then takes its rect exactly, whatever size it measured.
        measure(root.node);
        place(root.node, rect);
    }
}

void LayoutTree::measure(int i) {
    // This reference, and the child pointers collected below, survive the recursion because
    // measuring adds no nodes.
    LayoutNode& n = m_nodes[std::size_t(i)];
    const int parent_axis = n.parent >= 0 ? main_axis(m_nodes[std::size_t(n.parent)].kind) : 1;
    switch (n.kind) {
        case LayoutKind::leaf:
            for (int a = 0; a < 2; ++a) {
                const float fixed = a == 0 ? n.fixed.x : n.fixed.y;
                // A positive fixed size replaces the natural one and switches off the style's
                // stretch; the layout options can still override both.
                if (fixed > 0.0f) {
                    n.min[a] = n.pref[a] = n.max[a] = fixed;
                    n.stretch[a] = false;
                } else {
                    n.min[a] = n.pref[a] = a == 0 ? n.natural.x : n.natural.y;
                    n.stretch[a] = n.style_stretch[a];
                    n.max[a] = n.stretch[a] ? kUnbounded : n.pref[a];
                }
                apply_options(n, a);
            }
            return;
        case LayoutKind::space:
            for (int a = 0; a < 2; ++a) {
                // The gap has no thickness across its group, so it cannot make a row taller or a
                // column wider.
                n.min[a] = n.pref[a] = n.max[a] = a == parent_axis ? std::max(0.0f, n.amount) : 0;
                n.stretch[a] = false;
            }
            return;
        case LayoutKind::flexible_space:
            for (int a = 0; a < 2; ++a) {
                n.min[a] = n.pref[a] = 0.0f;
                n.max[a] = a == parent_axis ? kUnbounded : 0.0f;
                n.stretch[a] = false;  // it takes room first, by its own rule
            }
            return;
        case LayoutKind::scroll_view: {
            // Its content is measured for its own sake; the view itself can be any size.
            for (int c : n.children) {
                measure(c);
            }
            const LayoutNode* content =
                n.children.empty() ? nullptr : &m_nodes[std::size_t(n.children[0])];
            for (int a = 0; a < 2; ++a) {
                // A vertical bar takes width and a horizontal one height, hence the opposite
                // index. Only bars that are always shown are counted, as whether the others are
                // needed depends on the final rect.
                const float bar = n.always_bar[1 - a] ? n.bar_size : 0.0f;
                n.pref[a] = (content ? content->pref[a] : 0.0f) + bar + along(n.padding, a);
                // A minimum of zero lets a crowded group squeeze the view instead of pushing out
                // its siblings; what no longer fits is reached by scrolling.
                n.min[a] = 0.0f;
                n.stretch[a] = n.style_stretch[a];
                n.max[a] = n.stretch[a] ? kUnbounded : n.pref[a];
                apply_options(n, a);
            }
            return;
        }
        case LayoutKind::horizontal:
        case LayoutKind::vertical:
            break;
    }
    std::vector<const LayoutNode*> kids;
    for (int c : n.children) {
        measure(c);
        kids.push_back(&m_nodes[std::size_t(c)]);
    }
    // Along the main axis sizes and gaps add up; across it the largest child with its margins
    // decides. In a row, children of 50 and 30 with gaps 4, 10 and 4 and padding 5 on both sides
    // prefer a width of 108.
    const int m = main_axis(n.kind);
    for (int a = 0; a < 2; ++a) {
        float lo = 0.0f, pref = 0.0f;
        bool stretch = false;
        if (a == m) {
            const std::vector<float> g = gaps(kids, a);
            for (float x : g) {
                lo += x;
                pref += x;
            }
            for (const LayoutNode* k : kids) {
                lo += k->min[a];
                pref += k->pref[a];
                // A flexible space makes the whole group want room along this axis, so that its
                // parent passes on some spare length for it to fill.
                stretch = stretch || k->stretch[a] || k->kind == LayoutKind::flexible_space;
            }
        } else {
            for (const LayoutNode* k : kids) {
                const float margins = along(k->margin, a);
                lo = std::max(lo, k->min[a] + margins);
                pref = std::max(pref, k->pref[a] + margins);
                stretch = stretch || k->stretch[a];
            }
        }
        n.min[a] = lo + along(n.padding, a);
        n.pref[a] = pref + along(n.padding, a);
        n.stretch[a] = stretch;
        n.max[a] = stretch ? kUnbounded : n.pref[a];
        apply_options(n, a);
    }
}

// Settles one node's rect, then its descendants'. Leaves and gaps need only the rect; groups and
// scroll views first take off their padding, stopping at zero when the rect is smaller than that.
void LayoutTree::place(int i, Rect rect) {
    LayoutNode& n = m_nodes[std::size_t(i)];
    n.rect = rect;
    if (is_group(n.kind)) {
        const Rect content{rect.x + n.padding.left, rect.y + n.padding.top,
                           std::max(0.0f, rect.width - n.padding.horizontal()),
                           std::max(0.0f, rect.height - n.padding.vertical())};
        place_children(n, content);
        return;
    }
    if (n.kind != LayoutKind::scroll_view) {
        return;
    }
    const Rect inner{rect.x + n.padding.left, rect.y + n.padding.top,
                     std::max(0.0f, rect.width - n.padding.horizontal()),
                     std::max(0.0f, rect.height - n.padding.vertical())};
    const int content_index = n.children.empty() ? -1 : n.children[0];
    const Vec2 want = content_index >= 0 ? Vec2{m_nodes[std::size_t(content_index)].pref[0],
                                                m_nodes[std::size_t(content_index)].pref[1]}
                                         : Vec2{0.0f};
    // A bar takes room from the other axis, which may then need its own bar.
    bool bar_v = n.always_bar[1] || want.y > inner.height;
    bool bar_h = n.always_bar[0] || want.x > inner.width - (bar_v ? n.bar_size : 0.0f);
    // The second look at the vertical bar is needed. With 100 × 100 inside, bars of 10 and content
    // of 105 × 95, the height fits at first, but the horizontal bar leaves only 90, so both bars
    // appear.
    bar_v = bar_v || want.y > inner.height - (bar_h ? n.bar_size : 0.0f);
    n.bar[0] = bar_h;
    n.bar[1] = bar_v;
    n.view = {inner.x, inner.y, std::max(0.0f, inner.width - (bar_v ? n.bar_size : 0.0f)),
              std::max(0.0f, inner.height - (bar_h ? n.bar_size : 0.0f))};
    // Content is at least as large as the view, which keeps scroll_max from going negative and
    // lets small content fill the view.
    n.content = {std::max(want.x, n.view.width), std::max(want.y, n.view.height)};
    n.scroll_max = {n.content.x - n.view.width, n.content.y - n.view.height};
    // A position left over from longer content is pulled back here, before the content is offset
    // by it.
    n.scroll = glm::clamp(n.scroll, Vec2{0.0f}, n.scroll_max);
    if (content_index >= 0) {
        const Rect content{n.view.x - n.scroll.x, n.view.y - n.scroll.y, n.content.x, n.content.y};
        place(content_index, content);
    }
}

// Sizes the children along the main axis from their preferred sizes, growing or shrinking them to
// the room left after the gaps, then sets them one after another.
void LayoutTree::place_children(LayoutNode& group, Rect content) {
    const int m = main_axis(group.kind);
    const int c = 1 - m;
    std::vector<const LayoutNode*> kids;
    for (int k : group.children) {
        kids.push_back(&m_nodes[std::size_t(k)]);
    }
    const std::vector<float> g = gaps(kids, m);
    const float start = m == 0 ? content.x : content.y;
    const float length = m == 0 ? content.width : content.height;
    float room = length;
    for (float x : g) {
        room -= x;
    }
    std::vector<float> size(kids.size());
    float sum_pref = 0.0f, sum_shrink = 0.0f;
    bool any_flexible = false;
    for (std::size_t k = 0; k < kids.size(); ++k) {
        size[k] = kids[k]->pref[m];
        sum_pref += size[k];
        sum_shrink += kids[k]->pref[m] - kids[k]->min[m];
        any_flexible = any_flexible || kids[k]->kind == LayoutKind::flexible_space;
    }
    if (room >= sum_pref) {
        float extra = room - sum_pref;
        std::vector<std::size_t> takers;
        for (std::size_t k = 0; k < kids.size(); ++k) {
            // A single flexible space claims all the spare room; stretching children then stay at
            // their preferred size.
            const bool takes =
                any_flexible ? kids[k]->kind == LayoutKind::flexible_space : kids[k]->stretch[m];
            if (takes && kids[k]->max[m] > size[k]) {
                takers.push_back(k);
            }
        }
        // Equal shares; a child that reaches its maximum drops out and the rest share again.
        while (extra > 0.01f && !takers.empty()) {
            const float share = extra / float(takers.size());
            std::vector<std::size_t> still;
            for (std::size_t k : takers) {
                const float give = std::min(share, kids[k]->max[m] - size[k]);
                size[k] += give;
                extra -= give;
                if (kids[k]->max[m] > size[k]) {
                    still.push_back(k);
                }
            }
            takers = std::move(still);
        }
    } else if (sum_shrink > 0.0f) {
        // Children give way in proportion to what they can spare. Preferred 100 and 60, both with
        // minimum 40, in a room of 120: 40 is missing out of 80 spare, so f is 0.5 and they become
        // 70 and 50. Capping f at 1 holds them at their minimum, and the row then runs past its
        // group.
        const float f = std::min(1.0f, (sum_pref - room) / sum_shrink);
        for (std::size_t k = 0; k < kids.size(); ++k) {
            size[k] -= (kids[k]->pref[m] - kids[k]->min[m]) * f;
        }
    }
    const float cross_start = c == 0 ? content.x : content.y;
    const float cross_length = c == 0 ? content.width : content.height;
    float cursor = start + g[0];
    for (std::size_t k = 0; k < kids.size(); ++k) {
        const LayoutNode& kid = *kids[k];
        const float room_across = cross_length - along(kid.margin, c);
        // Only stretching children adapt to the room across; the others keep their preferred size
        // even when it is larger than the group.
        float across = kid.stretch[c] ? std::min(room_across, kid.max[c]) : kid.pref[c];
        across = std::max(across, kid.min[c]);
        // Children line up at the leading edge across the axis, the top in a row and the left in a
        // column, and are not centred.
        const float at = cross_start + lead(kid.margin, c);
        Rect r = m == 0 ? Rect{cursor, at, size[k], across} : Rect{at, cursor, across, size[k]};
        cursor += size[k] + g[k + 1];
        place(group.children[k], r);
    }
}

}  // namespace fintide
