#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/gui/draw_list.h"
#include "platform/gui/gui_style.h"

namespace fintide {

// Per-control sizing in a layout group, pixels. A fixed width or height wins over everything
// and stops the control from stretching, except that a smaller min lets it shrink that far
// when the group lacks room; min/max bound it; expand overrides the style's stretch flag.
struct LayoutOptions {
    // Initialized so that designated initializers ({.width = 150}) leave the rest unset quietly.
    std::optional<float> width{}, height{};
    std::optional<float> min_width{}, max_width{};
    std::optional<float> min_height{}, max_height{};
    std::optional<bool> expand_width{}, expand_height{};
};

enum class LayoutKind : std::uint8_t {
    leaf,            // a control with a natural size
    space,           // a fixed gap along the parent's axis
    flexible_space,  // takes spare room along the parent's axis before anything else does
    horizontal,
    vertical,
    scroll_view,  // one child: its content, a vertical group, seen through a viewport
};

struct LayoutNode {
    LayoutKind kind = LayoutKind::leaf;
    int parent = -1;
    std::vector<int> children;
    Edges margin;
    Edges padding;
    LayoutOptions options;
    float amount = 0.0f;  // space: its length
    Vec2 natural{0.0f};   // leaf: content plus padding
    Vec2 fixed{0.0f};     // the style's fixed size; 0 for none
    bool style_stretch[2] = {true, false};
    // Scroll views.
    Vec2 scroll{0.0f};                    // requested position; clamped when placed
    bool always_bar[2] = {false, false};  // [0] horizontal bar, [1] vertical bar
    float bar_size = 12.0f;

    // Computed by measure: index 0 is x (width), 1 is y (height).
    float min[2] = {0, 0}, pref[2] = {0, 0}, max[2] = {0, 0};
    bool stretch[2] = {false, false};
    // Computed by place, screen pixels.
    Rect rect;
    Rect view;  // scroll view: the viewport, without its bars
    bool bar[2] = {false, false};
    Vec2 content{0.0f};     // scroll view: content size
    Vec2 scroll_max{0.0f};  // scroll view: largest scroll position
};

// The group tree of one GUI pass and its two-step layout: measure bottom-up (minimum,
// preferred and maximum sizes, stretch flags), then place top-down. Along a group's axis a
// child gets its preferred size; spare room goes to flexible spaces if the group has any,
// otherwise in equal shares to stretching children (up to their maximum); missing room is
// taken from children that can shrink (scroll views, groups holding them), in proportion.
// Across the axis a stretching child fills the group, others keep their preferred size.
// Neighbours are apart by the larger of their facing margins.
class LayoutTree {
public:
    void clear();
    // A vertical group that fills `rect`: an area, a window's inside, the screen. With
    // `relative_to`, `rect` is relative to that node's top-left, which must belong to a root
    // added earlier (an area inside a scroll view).
    int add_root(Rect rect, Edges padding, int relative_to = -1);
    int add(int parent, LayoutNode node);
    LayoutNode& operator[](int i) { return m_nodes[std::size_t(i)]; }
    const LayoutNode& operator[](int i) const { return m_nodes[std::size_t(i)]; }
    int size() const { return int(m_nodes.size()); }
    // Measures and places every root. Call once, after the last node was added.
    void compute();

private:
    void measure(int i);
    void place(int i, Rect rect);
    void place_children(LayoutNode& group, Rect content);

    std::vector<LayoutNode> m_nodes;
    struct Root {
        int node;
        Rect rect;
        int relative_to;
    };
    std::vector<Root> m_roots;
};

}  // namespace fintide
