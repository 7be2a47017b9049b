#pragma once

#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "values/value.h"

namespace fintide {

// The retained widget kit. Widgets are components on scene objects, anchored to the screen:
// `anchor` is a point in [0, 1]² of the screen (0, 0 top left); `offset` goes from that point
// to the widget's top-left corner and `size` is its extent, both in reference pixels of a
// 1280×720 screen, scaled uniformly by min(width / 1280, height / 720). Hidden with their object.
class Widget : public Component {
public:
    Vec3 anchor{0.5f, 0.5f, 0.0f};
    Vec3 offset{0.0f};
    Vec3 size{160.0f, 48.0f, 0.0f};
    glm::vec4 color{1.0f};
    int depth = 0;  // larger draws later (on top)
};

class Label : public Widget {
public:
    const std::string& text() const { return m_text; }
    // Traces the new text when it changes.
    void set_text(const std::string& text);
    std::string font = "DejaVuSans";
    int font_size = 28;
    enum class Align : std::uint8_t { left, center, right } align = Align::left;

private:
    std::string m_text;
};

class Slider : public Widget {
public:
    float min = 0.0f;
    float max = 1.0f;
    int steps = 0;  // 0: continuous; n: snaps to n + 1 positions from min to max
    float value() const { return m_value; }
    void set_value(float v);  // clamped and snapped

private:
    float m_value = 0.0f;
};

// Shows `value` as a filled fraction; values above 1 show full, below 0 empty.
class ProgressBar : public Widget {
public:
    float value = 0.0f;  // write it through set_value() to have the change traced
    void set_value(float v);
    float fill() const;
};

class Toggle : public Widget {
public:
    bool value() const { return m_value; }
    void set_value(bool v);
    std::string caption;

private:
    bool m_value = false;
};

class Sprite : public Widget {
public:
    std::string image;  // a procedural image's name
};

// A button bound to operations by name: pressing it calls each binding's operation on the
// behaviours of its target object (with its argument, if any), and plays the sound source on
// its object, if it has one (the menus' click).
class Button : public Widget {
public:
    struct Binding {
        ObjectRef target;
        std::string operation;
        Value argument;
    };
    std::string caption;
    bool interactable = true;
    std::vector<Binding> on_click;

    void bind(ObjectRef target, std::string operation, Value argument = {}) {
        on_click.push_back({std::move(target), std::move(operation), std::move(argument)});
    }
    // Does nothing when the button is hidden, disabled or not interactable.
    bool press();
};

}  // namespace fintide
