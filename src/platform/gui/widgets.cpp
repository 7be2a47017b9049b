#include "platform/gui/widgets.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/audio.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"

namespace fintide {

void Label::set_text(const std::string& text) {
    if (text == m_text) {
        return;
    }
    m_text = text;
    engine().trace().emit("label", {{"object", object().name()}, {"text", m_text}});
}

void Slider::set_value(float v) {
    // std::clamp would let NaN through; infinities are refused too rather than clamped.
    if (!std::isfinite(v)) {
        log::error("slider {}: value is not a number; kept {}", object().name(), m_value);
        return;
    }
    // min may be larger than max for a reversed slider, but std::clamp needs its bounds in order.
    const float lo = std::min(min, max);
    const float hi = std::max(min, max);
    v = std::clamp(v, lo, hi);
    // From 0 to 10 with 4 steps, 6 becomes 0.6 × 4 = 2.4, rounds to 2 and gives 5. Equal bounds
    // would divide by zero.
    if (steps > 0 && hi > lo) {
        const float t = std::round((v - lo) / (hi - lo) * static_cast<float>(steps)) /
                        static_cast<float>(steps);
        v = std::clamp(lo + t * (hi - lo), lo, hi);
    }
    m_value = v;
}

void ProgressBar::set_value(float v) {
    if (v == value) {
        return;
    }
    value = v;
    // Four decimals: a float's binary tail is noise in a trace.
    engine().trace().emit(
        "bar", {{"object", object().name()}, {"value", std::round(double(v) * 1e4) / 1e4}});
}

float ProgressBar::fill() const {
    // The stored value is left unclamped: 1.3 stays 1.3 and fills 1.
    return std::isnan(value) ? 0.0f : std::clamp(value, 0.0f, 1.0f);
}

void Toggle::set_value(bool v) {
    if (v == m_value) {
        return;
    }
    m_value = v;
    engine().trace().emit("toggle", {{"object", object().name()}, {"value", v}});
}

// True means the press was accepted, even if bindings were skipped.
bool Button::press() {
    if (!interactable || !is_active_and_enabled()) {
        return false;
    }
    engine().trace().emit("button", {{"object", object().name()}});
    if (auto* tick = object().get<AudioSource>()) {
        tick->play();  // before the bindings, which may leave the scene
    }
    // A copy: an operation may rebind this button or destroy its targets.
    const std::vector<Binding> bindings = on_click;
    for (const Binding& binding : bindings) {
        Object* target = binding.target.get();
        if (!target || target->is_destroyed()) {
            log::error("button {}: the target of \"{}\" is gone; that binding was skipped",
                       object().name(), binding.operation);
            // One lost target doesn't stop the remaining bindings.
            continue;
        }
        target->send_message(binding.operation, binding.argument, MessageOptions::require_receiver);
    }
    return true;
}

}  // namespace fintide
