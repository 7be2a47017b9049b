#pragma once

#include <array>
#include <string>
#include <unordered_map>

#include "platform/core/behaviour.h"
#include "platform/core/ref.h"
#include "platform/prefs/pref_keys.h"

namespace fintide {

class Label;
class zralok;

// Teaches a new player the hunt, one line at a time, each until he has done it: how to swim
// and bite with the device he is using (keys, gamepad or touch, switching when he switches),
// to lunge into prey, and to eat to stay alive. What he has done is stored, so a returning
// player is not taught again. In the four languages of the stored "language".
class Hints : public Behaviour {
public:
    enum class Step : std::uint8_t { swim, bite, eat, done };

    ObjectRef shark;
    ObjectRef zvirata;  // the parent of the task's prey
    Ref<Label> line;    // the hint's label; hidden when there is nothing to teach

    void on_start() override;
    void on_update() override;

    Step step() const;
    // The text of a step for a device and a language (0 to 3; others read as English).
    static std::string text(Step step, int device, int language);

    static constexpr const char* kSwam = pref::kHintSwam;
    static constexpr const char* kBit = pref::kHintBit;
    static constexpr const char* kAte = pref::kHintAte;

private:
    void learn(const char* key);

    Vec3 m_start{0.0f};
    int m_counter = -1, m_level = -1;
    std::unordered_map<const Object*, int> m_life;  // task prey's life in the last frame
};

}  // namespace fintide
