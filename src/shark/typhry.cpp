/*
 * Activates the content that matches the stored mode and deactivates the other; any value but 1
 * counts as online.
 */
#include "shark/typhry.h"

#include "platform/core/engine.h"
#include "platform/prefs/pref_keys.h"
#include "platform/prefs/prefs.h"

namespace fintide {

void typhry::on_create() {
    const bool single = engine().service<Prefs>().get_int(pref::kSingle) == 1;
    if (MPObjekty[0]) {
        MPObjekty[0]->set_active(!single);
    }
    if (MPObjekty[1]) {
        MPObjekty[1]->set_active(single);
    }
}

}  // namespace fintide
