#include "platform/ads/ads.h"

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/gui/gui.h"
#include "platform/gui/screen_layout.h"
#include "platform/input/input.h"
#include "platform/network/network.h"

namespace fintide {

namespace {
constexpr const char* kDefaultPlacement = "default";
}

// The house placeholder has its card at hand at once, so every show shows, loaded or not;
// the load calls are kept only to mirror the game's calls in the debug log.

void Ads::network0_initialize() {
    log::debug("ads: network 0 initialized");
}

void Ads::network0_preload_fullscreen() {
    m_network0_loaded = true;
    log::debug("ads: network 0 full-screen advert preloaded");
}

void Ads::network0_show_fullscreen() {
    show(0, "fullscreen");
}

void Ads::network1_initialize(const std::string& game_id) {
    if (game_id.empty()) {
        log::warn("ads: network 1 initialized without a game id; set ads.game_id in the settings");
    }
    m_network1_initialized = true;
    log::debug("ads: network 1 initialized with game id \"{}\"", game_id);
}

void Ads::network1_show() {
    show(1, kDefaultPlacement);
}

void Ads::network2_cache_fullscreen(const std::string& placement) {
    m_network2_cached = true;
    log::debug("ads: network 2 cached \"{}\"", placement.empty() ? kDefaultPlacement : placement);
}

void Ads::network2_show_fullscreen(const std::string& placement) {
    show(2, placement.empty() ? kDefaultPlacement : placement);
}

void Ads::begin_frame(Engine& engine) {
    Input* input = engine.find_service<Input>();
    if (!m_card_open || !input) {
        return;
    }
    for (const char* key : {"escape", "return", "space"}) {
        if (input->key_down(key)) {
            close_card();
            // The key closed the card: it must not also pause the game or lunge.
            input->consume(key);
            return;
        }
    }
}

void Ads::modal_pointer_up(Vec3 p, int width, int height) {
    if (ad_close_rect(width, height).contains(p)) {
        close_card();
    }
}

void Ads::close_card() {
    m_card_open = false;
    m_card_network = -1;
    if (Gui* gui = m_engine.find_service<Gui>()) {
        gui->close_modal(*this);
    }
}

void Ads::show(int network, const std::string& placement) {
    ++m_shown;
    // Not over an online room: its round goes on without the player, and the modal card would
    // hold his controls while the others hunt.
    const Network* online = m_engine.find_service<Network>();
    const bool card = present_cards && !(online && online->in_room());
    m_engine.trace().emit("advert",
                          {{"network", network}, {"placement", placement}, {"card", card}});
    log::debug("ads: network {} shows \"{}\"", network, placement);
    if (card) {
        m_card_open = true;
        m_card_network = network;
        // The card is modal: the lobby or the room's screens under it take no clicks.
        if (Gui* gui = m_engine.find_service<Gui>()) {
            gui->open_modal(*this);
        }
    }
}

}  // namespace fintide
