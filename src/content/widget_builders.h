#pragma once

#include <string>

#include "values/value.h"

namespace fintide {

class Button;
class Engine;
class Label;
class Object;

// Screen widgets on new objects `name` under `parent`, placed as the widget kit places them
// (anchor, offset and size in reference pixels). Bind a button to operations afterwards.
Label& make_label(Engine& engine, Object& parent, const std::string& name, Vec3 anchor, Vec3 offset,
                  Vec3 size, int font_size, const std::string& text);
Button& make_button(Engine& engine, Object& parent, const std::string& name,
                    const std::string& caption, Vec3 anchor, Vec3 offset, Vec3 size);
// Gives a menu button its click; the hunt's own buttons (attack, jump) have their sounds.
Button& with_click(Button& button);

}  // namespace fintide
