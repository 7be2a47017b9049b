#pragma once

#include <array>
#include <string>
#include <string_view>

namespace fintide {

class Engine;
class Gui;
struct ControlRecord;

// What the bots read off the screen and press there, as a player does: the GUI's controls of
// the last pass by the caption they show, pressed through Gui::press, and the scene's widget
// buttons by name, pressed through Button::press, as the scenario runner's inputs are. A
// caption in the game's four languages is found in whichever language the screen shows.
using Captions = std::array<std::string, 4>;

// An enabled button of the last pass, in view, showing `caption`.
bool button_shows(const Gui& gui, std::string_view caption);
// The one of `captions` a button of the last pass shows (enabled, in view), or null.
const std::string* shown_caption(const Gui& gui, const Captions& captions);
// Presses the button that shows one of `captions`; false when none does.
bool press_caption(Gui& gui, const Captions& captions);
// How many buttons of the last pass show one of `captions`: the rows of a list.
int buttons_showing(const Gui& gui, const Captions& captions);
// A label of the last pass, in view, with exactly this text.
bool label_shows(const Gui& gui, std::string_view text);
// The text field to the right of the label that shows one of `captions`, on its row; null
// when there is none.
const ControlRecord* field_beside(const Gui& gui, const Captions& captions);
// Presses the scene's widget button `object_name`; false when it is not on the screen.
bool press_widget(Engine& engine, const std::string& object_name);

}  // namespace fintide
