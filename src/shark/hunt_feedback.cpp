#include "shark/hunt_feedback.h"

#include <algorithm>

#include "platform/core/engine.h"
#include "platform/gui/screen_layout.h"
#include "platform/gui/widgets.h"
#include "platform/physics/collider.h"
#include "platform/render/camera.h"
#include "platform/render/renderer.h"
#include "shark/jidlo.h"
#include "shark/zralok.h"

namespace fintide {

namespace {

void show(Widget* w, bool visible) {
    if (w && w->object().active_self() != visible) {
        w->object().set_active(visible);
    }
}
}  // namespace

void HuntFeedback::on_start() {
    if (const Label* t = task.get()) {
        // Taken before any pulse, because the swell is added to this size and not to the current
        // one. Without a task line it stays 0, which turns the pulse off.
        m_task_size = t->font_size;
    }
}

void HuntFeedback::play(const SoundClip& clip) {
    if (auto* source = object().get<AudioSource>()) {
        source->play_one_shot(clip);
    }
}

// Where the teeth go in: a puff of blood and a few bubbles thrown out of the water.
void HuntFeedback::burst_at(Vec3 at) {
    Renderer* renderer = engine().find_service<Renderer>();
    if (!renderer || !renderer->draws_effects()) {
        return;
    }
    Spray blood;
    blood.at = at;
    blood.count = 14;
    blood.speed = 2.5f;
    blood.lifetime = 0.9f;
    blood.size = 0.16f;
    blood.colour = {0.72f, 0.05f, 0.05f, 0.85f};
    renderer->spray(blood);
    Spray bubbles = blood;
    bubbles.count = 10;
    bubbles.speed = 3.5f;
    bubbles.lifetime = 1.2f;
    bubbles.size = 0.06f;
    bubbles.colour = {0.85f, 0.95f, 1.0f, 0.6f};
    renderer->spray(bubbles);
}

// Puts a widget's middle on the screen point of `world`, `rise` reference pixels higher.
void HuntFeedback::place_over(Label& label, Vec3 world, float rise) {
    const Camera* camera = Camera::main(engine());
    const Renderer* renderer = engine().find_service<Renderer>();
    if (!camera || !renderer) {
        return;
    }
    const float w = float(renderer->screen_width()), h = float(renderer->screen_height());
    const float k = ui_scale(w, h);
    // The projection gives real pixels; dividing by k turns them into the reference pixels that
    // the label's size and offset use.
    const Vec3 p = camera->world_to_screen(world, w, h);
    // Kept inside the screen, so a pop-up at its edge is still read whole.
    const float x = std::clamp(p.x / k, label.size.x * 0.5f, w / k - label.size.x * 0.5f);
    const float y = std::clamp(p.y / k - rise, 120.0f, h / k - label.size.y);
    label.anchor = {0.0f, 0.0f, 0.0f};
    label.offset = {x - label.size.x * 0.5f, y - label.size.y * 0.5f, 0.0f};
}

void HuntFeedback::on_late_update() {
    const Object* body = shark.get();
    const zralok* z = body ? body->get<zralok>() : nullptr;
    if (!z) {
        return;
    }
    const double now = engine().game_time();

    // Bites: a task prey whose life fell since the last frame.
    if (const Object* prey_parent = zvirata.get()) {
        std::unordered_map<const Object*, int> life;
        for (const Object* prey : prey_parent->children()) {
            const jidlo* p = prey->get<jidlo>();
            if (!p) {
                continue;
            }
            life[prey] = p->zivoty;
            m_full.try_emplace(prey, std::max(p->zivoty, 1));
            auto before = m_life.find(prey);
            if (before != m_life.end() && p->zivoty < before->second) {
                m_bitten = const_cast<Object*>(prey)->ref();
                m_bitten_at = now;
                burst_at(prey->position());
            }
        }
        std::erase_if(m_full, [&](const auto& e) { return !life.contains(e.first); });
        m_life = std::move(life);
    }

    // Kills and level-ups, as the task line counts them.
    bool killed = false, levelled = false;
    if (m_counter >= 0) {
        levelled = z->level > m_level;
        killed = levelled || z->currentCounter < m_counter;
    }
    m_counter = z->currentCounter;
    m_level = z->level;
    if (killed) {
        m_killed_at = now;
        play(eat);
    }
    if (levelled) {
        m_levelled_at = now;
        play(level_up);
    }

    // The prey's bar, over it while it is being bitten.
    const Object* bitten = m_bitten.get();
    const jidlo* food = bitten ? bitten->get<jidlo>() : nullptr;
    const bool bar_on = food && !food->done && now - m_bitten_at < bar_seconds;
    if (ProgressBar* bar = prey_bar.get()) {
        if (bar_on) {
            auto full = m_full.find(bitten);
            const float whole = full != m_full.end() ? float(full->second) : 100.0f;
            bar->set_value(std::max(0.0f, float(food->zivoty)) / whole);
            const Camera* camera = Camera::main(engine());
            const Renderer* renderer = engine().find_service<Renderer>();
            if (camera && renderer) {
                const float w = float(renderer->screen_width());
                const float h = float(renderer->screen_height());
                const float k = ui_scale(w, h);
                const Vec3 p = camera->world_to_screen(bitten->position(), w, h);
                bar->anchor = {0.0f, 0.0f, 0.0f};
                bar->offset = {std::clamp(p.x / k, 60.0f, w / k - 60.0f) - bar->size.x * 0.5f,
                               std::clamp(p.y / k - 60.0f, 120.0f, h / k - 40.0f), 0.0f};
            }
        }
        show(bar, bar_on);
    }

    // "+10" rising from the shark and fading.
    const double since_kill = now - m_killed_at;
    if (Label* up = popup.get()) {
        const bool on = since_kill < popup_seconds;
        if (on) {
            const float t = float(since_kill / popup_seconds);
            place_over(*up, body->position(), 40.0f + 60.0f * t);
            up->color.a = 1.0f - t * t;
        }
        show(up, on);
    }
    // The task line swells at a kill and settles back.
    if (Label* line = task.get(); line && m_task_size > 0) {
        const double pulse = 0.5;
        const float swell = since_kill < pulse ? float(1.0 - since_kill / pulse) : 0.0f;
        line->font_size = m_task_size + int(8.0f * swell);
    }
    if (Label* b = banner.get()) {
        show(b, now - m_levelled_at < banner_seconds);
    }
}

}  // namespace fintide
