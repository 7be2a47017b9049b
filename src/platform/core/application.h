#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace fintide {

class Engine;

// What the game asks of the application around it: settings, the data folder, opening an
// address, quitting. Headless runs record opened addresses in the trace instead of opening.
class Application {
public:
    explicit Application(Engine& engine) : m_engine(engine) {}
    virtual ~Application() = default;

    // Settings by key ("store.page", "ads.game_id", ...); "" when unset.
    std::string setting(const std::string& key) const;
    void set_setting(const std::string& key, const std::string& value) { m_settings[key] = value; }

    std::filesystem::path data_dir;

    // Traced, then handed to the back end's opener when url_allowed lets it through (anything
    // else is refused and logged), so no back end can open what the policy refuses.
    void open_url(const std::string& url);
    // Keeps the display from dimming or sleeping while the game runs (window back ends).
    virtual void keep_screen_on() {}
    // The display's full-screen resolutions as "WIDTHxHEIGHT", smallest first; without a
    // display, the common ones of the phones and monitors the game is played on.
    virtual std::vector<std::string> resolutions() const;
    // Enters full screen at a resolution of resolutions() ("" keeps the desktop's), or leaves
    // it. Without a window there is nothing to change.
    virtual void set_fullscreen(bool /*on*/, const std::string& /*resolution*/) {}
    void quit() { m_quit = true; }
    bool quit_requested() const { return m_quit; }

protected:
    // Shows an address that passed the policy; headless has nothing to show it in.
    virtual void launch_url(const std::string& /*url*/) {}

    Engine& m_engine;

private:
    std::map<std::string, std::string> m_settings;
    bool m_quit = false;
};

}  // namespace fintide
