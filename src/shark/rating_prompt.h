#pragma once

namespace fintide {

class Application;
class Prefs;

// Past a level the game opens the store page to ask for a rating, on every level up until the
// player has rated (pref::kShowToast 1).
constexpr int kFirstRatingLevel = 5;  // pref::kRemindValue of a first run

// A first run's prompt settings; an install that has them keeps them.
void init_rating_prompt(Prefs& prefs);
// True when reaching `level` should ask for a rating.
bool rating_prompt_due(Prefs& prefs, int level);
// Opens the settings' store page (key store.page); without one it logs the fix and does nothing.
void open_store_page(Application& app);

}  // namespace fintide
