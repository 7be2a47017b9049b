/*
 * Greys and fades the meshes and stops the animations of a whole object tree, and later puts the
 * saved values back. The component on the root holds those values: apply() fills them through the
 * recursive save_and_fade(), and restore() writes them back and empties them.
 */
#include "platform/network/away_look.h"

#include "platform/core/object.h"
#include "platform/render/mesh_renderer.h"

namespace fintide {

void AwayLook::apply(Object& root) {
    AwayLook* look = root.get<AwayLook>();
    if (!look) {
        look = &root.add<AwayLook>();
    }
    // A second pass would save the grey colours and zero speeds as the originals, and restore()
    // could not bring the real ones back.
    if (look->m_away) {
        return;
    }
    look->m_away = true;
    look->m_colors.clear();
    look->m_speeds.clear();
    look->save_and_fade(root);
}

void AwayLook::save_and_fade(Object& object) {
    for (const auto& component : object.components()) {
        if (auto* mesh = dynamic_cast<MeshRenderer*>(component.get())) {
            m_colors.push_back(
                {Ref<MeshRenderer>(object.weak_from_this(), mesh), mesh->material.color});
            const glm::vec4 c = mesh->material.color;
            // Colour (0.9, 0.3, 0.3) with alpha 1 becomes grey 0.5 with alpha 0.35.
            const float grey = (c.r + c.g + c.b) / 3.0f;
            mesh->material.color = {grey, grey, grey, c.a * kFade};
        } else if (auto* clip = dynamic_cast<Animation*>(component.get())) {
            m_speeds.push_back({Ref<Animation>(object.weak_from_this(), clip), clip->speed});
            clip->speed = 0.0f;
        }
    }
    for (Object* child : object.children()) {
        save_and_fade(*child);
    }
}

void AwayLook::restore(Object& root) {
    AwayLook* look = root.get<AwayLook>();
    if (!look || !look->m_away) {
        return;
    }
    look->m_away = false;
    for (const SavedColor& s : look->m_colors) {
        // Components that no longer resolve are skipped.
        if (MeshRenderer* mesh = s.renderer.get()) {
            mesh->material.color = s.color;
        }
    }
    for (const SavedSpeed& s : look->m_speeds) {
        if (Animation* clip = s.animation.get()) {
            clip->speed = s.speed;
        }
    }
    look->m_colors.clear();
    look->m_speeds.clear();
}

}  // namespace fintide
