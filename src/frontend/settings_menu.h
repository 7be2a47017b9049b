#pragma once

#include <string>
#include <vector>

#include "platform/core/behaviour.h"
#include "platform/core/ref.h"

namespace fintide {

// The menu's settings screen: master, music and effects volume, the three graphics levels by
// name, the language, full screen and its resolution, and the online name. Every choice is
// stored at once and applied at start-up; the graphics level goes through the menu's own
// quality slider, so it is stored as the slider always stored it.
class SettingsMenu : public Behaviour {
public:
    bool open = false;
    std::vector<ObjectRef> hidden;  // the menu's own panels, hidden while the screen is open
    float step = 0.1f;              // a volume button's change

    void operations(OperationTable& table) override;
    void on_start() override;
    void on_gui() override;

    void Open();
    void Close();
    // Applies the stored volumes to the sound back end.
    static void apply_volumes(Engine& engine);

private:
    void volume_row(const char* caption, const char* key);
    void graphics_row();
    void language_row();
    void screen_rows();
    void name_row();
};

}  // namespace fintide
