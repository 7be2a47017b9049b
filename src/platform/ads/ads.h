#pragma once

#include <string>

#include "platform/core/engine_system.h"
#include "platform/gui/modal_layer.h"

namespace fintide {

class Engine;

// The three advert networks behind one small interface, as the game calls them. The house
// placeholder serves all three: in a window it opens a full-screen card with a close button,
// except over an online room; headless it only records what was shown in the trace. An open
// card is the Gui's modal layer: its ✕ closes it, and nothing under it takes the pointer.
class Ads : public EngineSystem, public ModalLayer {
public:
    explicit Ads(Engine& engine) : m_engine(engine) {}

    // Network 0.
    void network0_initialize();
    void network0_preload_fullscreen();
    void network0_show_fullscreen();

    // Network 1.
    bool network1_supported() const { return true; }
    bool network1_initialized() const { return m_network1_initialized; }
    void network1_initialize(const std::string& game_id);
    bool network1_ready() const { return m_network1_initialized; }
    void network1_show();

    // Network 2.
    void network2_cache_fullscreen(const std::string& placement);
    void network2_show_fullscreen(const std::string& placement);

    // The card (window version): open after a show, until closed by the player.
    bool card_open() const { return m_card_open; }
    int card_network() const { return m_card_network; }
    void close_card();
    // Escape, Return or the gamepad's A button (which arrives as space) close an open card
    // as its ✕ does.
    void begin_frame(Engine& engine) override;
    // A release on the ✕ closes the card.
    void modal_pointer_up(Vec3 p, int width, int height) override;
    // Headless runs record only; the card never opens.
    bool present_cards = false;

    int shown_count() const { return m_shown; }

private:
    void show(int network, const std::string& placement);

    Engine& m_engine;
    bool m_network0_loaded = false;
    bool m_network1_initialized = false;
    bool m_network2_cached = false;
    bool m_card_open = false;
    int m_card_network = -1;
    int m_shown = 0;
};

}  // namespace fintide
