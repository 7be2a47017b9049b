#include "shark/rating_prompt.h"

#include <string>

#include "platform/core/application.h"
#include "platform/core/log.h"
#include "platform/prefs/pref_keys.h"
#include "platform/prefs/prefs.h"

namespace fintide {

void init_rating_prompt(Prefs& prefs) {
    if (!prefs.has_key(pref::kShowToast)) {
        prefs.set_int(pref::kShowToast, 0);
        prefs.set_int(pref::kRemindValue, kFirstRatingLevel);
    }
}

bool rating_prompt_due(Prefs& prefs, int level) {
    return prefs.get_int(pref::kShowToast) == 0 && prefs.get_int(pref::kRemindValue) < level;
}

void open_store_page(Application& app) {
    const std::string page = app.setting("store.page");
    if (page.empty()) {
        log::warn("rate: no store page set (settings key store.page)");
        return;
    }
    app.open_url(page);
}

}  // namespace fintide
