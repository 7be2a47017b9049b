#include "app/pet_bot.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "app/autopilot.h"
#include "app/bot_screen.h"
#include "content/playground_map.h"
#include "creatures/prenosinfa.h"
#include "match/RoomMultiplayerMenu.h"
#include "match/room_captions.h"
#include "platform/core/engine.h"
#include "platform/gui/gui.h"
#include "platform/input/input.h"

namespace fintide {

namespace {

constexpr float kReached = 1.2f;         // close enough to count as touched
constexpr double kGiveUp = 25.0;         // seconds before a target out of reach is dropped
constexpr double kPetActionEvery = 1.0;  // seconds between presses, as a player's thumb

// The things worth walking to, in the order the bot tours them.
const char* const kTour[] = {"Pisk1",
                             "trigger_skluzavka1",
                             "gnome 1",
                             "kolotoc",
                             "Pisk2",
                             "trigger_skluzavka2",
                             "ball",
                             "trampolina",
                             "gnome 2",
                             "trigger_skluzavka3",
                             "skateboard",
                             "gnome 3",
                             "trigger_skluzavka4"};

}  // namespace

bool PetBot::plays(const std::string& scene) {
    return scene == kPlaygroundScene;
}

void PetBot::feed(Engine& engine) {
    Input* input = engine.find_service<Input>();
    Object* session = engine.find_with_tag("MP");
    RoomMultiplayerMenu* room = session ? session->get<RoomMultiplayerMenu>() : nullptr;
    if (!input || !room) {
        return;
    }
    Object* pet = room->Player.get();
    const double now = engine.game_time();
    if (!pet) {
        input->set_axis("Horizontal", 0.0f);
        input->set_axis("Vertical", 0.0f);
        Gui* gui = engine.find_service<Gui>();
        if (gui && now >= m_next_action) {
            press_caption(*gui, room_caption::kJoin);
            m_next_action = now + kPetActionEvery;
        }
        return;
    }
    walk(engine, *pet);
}

Object* PetBot::pick(Engine& engine, Object& pet) {
    // Food first when it is hungry and some is about: it is what a player would do.
    prenosinfa* p = pet.get<prenosinfa>();
    if (p && p->jidlo < 60.0f) {
        Object* best = nullptr;
        float best_d = 1e9f;
        for (Object* item : engine.find_all_with_tag("multiItem")) {
            const float d = glm::length(flat(item->position() - pet.position()));
            if (d < best_d) {
                best_d = d;
                best = item;
            }
        }
        if (best) {
            return best;
        }
    }
    if (m_target.empty()) {
        m_target = kTour[m_round % std::size(kTour)];
        m_target_since = engine.game_time();
    }
    return engine.find(m_target);
}

void PetBot::walk(Engine& engine, Object& pet) {
    Input& input = engine.service<Input>();
    const double now = engine.game_time();
    prenosinfa* p = pet.get<prenosinfa>();
    if (p && p->zere) {
        input.set_axis("Horizontal", 0.0f);
        input.set_axis("Vertical", 0.0f);
        m_target.clear();  // after the meal, start from the bowl afresh
        return;
    }
    Object* target = pick(engine, pet);
    if (!target || now - m_target_since > kGiveUp) {
        m_target.clear();
        ++m_round;
        return;
    }
    const Vec3 to = flat(target->position() - pet.position());
    const float distance = glm::length(to);
    if (distance < kReached) {
        ++m_visits;  // the skateboard gets it on by itself
        m_target.clear();
        ++m_round;
        return;
    }
    // A ride lasts a lap of the tour; then it gets off by the button, as a player would.
    if (p && p->naSkatu && m_round % std::size(kTour) == 0 && now >= m_next_action) {
        press_widget(engine, "get off");
        m_next_action = now + kPetActionEvery;
    }
    const float angle = steer_toward(pet, target->position()).angle;
    input.set_axis("Horizontal", std::clamp(angle / 25.0f, -1.0f, 1.0f));
    input.set_axis("Vertical", std::clamp(1.0f - std::abs(angle) / 90.0f, 0.2f, 1.0f));
}

}  // namespace fintide
