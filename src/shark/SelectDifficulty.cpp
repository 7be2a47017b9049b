/*
 * Shows one of three toggles as on. operations() registers the three Select methods by name, and
 * each writes all three toggles through set(), whatever they showed before.
 */
#include "shark/SelectDifficulty.h"

#include "platform/core/log.h"
#include "platform/core/object.h"
#include "platform/gui/widgets.h"

namespace fintide {

void SelectDifficulty::operations(OperationTable& table) {
    table.add("SelectEasy", &SelectDifficulty::SelectEasy);
    table.add("SelectMed", &SelectDifficulty::SelectMed);
    table.add("SelectHard", &SelectDifficulty::SelectHard);
}

// An unset reference or an object without a Toggle is logged and skipped, so the remaining toggles
// are still written.
void SelectDifficulty::set(const ObjectRef& object, bool on) {
    Toggle* toggle = object ? object->get<Toggle>() : nullptr;
    if (!toggle) {
        log::error("SelectDifficulty: a difficulty object has no toggle");
        return;
    }
    toggle->set_value(on);
}

void SelectDifficulty::SelectEasy() {
    set(easy, true);
    set(med, false);
    set(hard, false);
}

void SelectDifficulty::SelectMed() {
    set(easy, false);
    set(med, true);
    set(hard, false);
}

void SelectDifficulty::SelectHard() {
    set(med, false);
    set(easy, false);
    set(hard, true);
}

}  // namespace fintide
