/*
 * Runs the shark: movement, lunges and jumps, hunger, bites, tasks, levels, pause and adverts. A
 * lunge or jump sets skokk, and only while it is set does touching prey count as a bite; enough
 * bites kill, a kill lowers currentCounter, and at zero level_up clears the prey and novyUkol sets
 * the next task. Timed states are ended by delayed calls by name. Hunger and tasks belong to
 * single-player, while an online kill pays points instead. The level is kept both in `level` and
 * in the preferences, and starving lowers only the stored one.
 */
#include "shark/zralok.h"

#include <algorithm>

#include "frontend/AdsNetwork0.h"
#include "frontend/AdsNetwork1.h"
#include "frontend/AdsNetwork2.h"
#include "match/RoomMultiplayerMenu.h"
#include "platform/core/application.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/gui/widgets.h"
#include "platform/input/input.h"
#include "platform/input/virtual_joystick.h"
#include "platform/physics/character_mover.h"
#include "platform/physics/collider.h"
#include "platform/prefs/pref_keys.h"
#include "platform/prefs/prefs.h"
#include "platform/render/blood_overlay.h"
#include "platform/render/camera.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/quality.h"
#include "platform/render/terrain.h"
#include "platform/spline/spline_follower.h"
#include "shark/jidlo.h"
#include "shark/shark_score.h"

namespace fintide {

namespace {
// Prey words by kind index: the word for a count of 1, then the one for other counts.
constexpr const char* kPreyWords[6][2] = {
    {" BEAKED WHALE", " BEAKED WHALES"}, {" DOLPHIN", " DOLPHINS"}, {" FIN WHALE", " FIN WHALES"},
    {" ORCA", " ORCAS"},                 {" SQUID", " SQUIDS"},     {" HUMAN", " PEOPLE"},
};

// Unset references are skipped, so a scene may leave slots empty.
void show(const ObjectRef& object, bool visible) {
    if (object) {
        object->set_active(visible);
    }
}
}  // namespace

// The names given to invoke in this class must match the ones registered here, and "Damage" is the
// message a jidlo sends up to the shark.
void zralok::operations(OperationTable& table) {
    table.add("attack", &zralok::attack);
    table.add("attack2", &zralok::attack2);
    table.add("skok", &zralok::skok);
    table.add("skok2", &zralok::skok2);
    table.add("pauza", &zralok::pauza);
    table.add("tomenu", &zralok::tomenu);
    table.add("rate", &zralok::rate);
    table.add("showAd", &zralok::showAd);
    table.add("ReklamaFalse", &zralok::ReklamaFalse);
    table.add("Damage", &zralok::Damage);
    table.add("novyUkol", &zralok::novyUkol);
    table.add("updateLabel", &zralok::updateLabel);
    table.add("zacatek", &zralok::zacatek);
    table.add("backCooldown", &zralok::backCooldown);
}

bool zralok::single_player() const {
    return engine().service<Prefs>().get_int(pref::kSingle) == 1;
}

void zralok::on_start() {
    Prefs& prefs = engine().service<Prefs>();
    // Written once. level_up calls rate while kShowToast is 0 and the level is above kRemindValue,
    // so with 5 the first call comes on reaching level 6.
    if (!prefs.has_key(pref::kShowToast)) {
        prefs.set_int(pref::kShowToast, 0);
        prefs.set_int(pref::kRemindValue, 5);
    }
    level = prefs.get_int(pref::kLevel);
    // The room must be found before graphics_setup, which takes the online quality objects and
    // terrain from it.
    if (prefs.get_int(pref::kSingle) == 0) {
        reklamy[0] = engine().find_with_tag("adsnet0") ? engine().find_with_tag("adsnet0")->ref()
                                                        : ObjectRef();
        reklamy[1] = engine().find_with_tag("adsnet1") ? engine().find_with_tag("adsnet1")->ref()
                                                        : ObjectRef();
        reklamy[2] = engine().find_with_tag("adsnet2") ? engine().find_with_tag("adsnet2")->ref()
                                                        : ObjectRef();
        Object* session = engine().find_with_tag("MP");
        MP = session ? session->get_ref<RoomMultiplayerMenu>() : Ref<RoomMultiplayerMenu>();
    }
    cisloQuality = engine().service<QualitySettings>().level();
    graphics_setup();
    hlad = 100.0f;
    // Clears `first` only after two seconds, so the novyUkol call further down still sees its
    // starting value.
    invoke("zacatek", 2.0);
    showAd();
    set_animation_speed(3.0f);
    if (life) {
        life->set_text("LIFE: " + std::to_string(zivoty));
    }
    // Both shuffles must precede novyUkol, which takes its paths from the copies they fill.
    reshuffle(poleCisel, 0);
    reshuffle(poleCiselLIDI, 1);
    controller = object().get<CharacterMover>();
    if (prefs.get_int(pref::kSingle) == 1) {
        novyUkol();
    }
    if (levelLabel) {
        levelLabel->set_text("LEVEL: " + std::to_string(prefs.get_int(pref::kLevel)));
    }
}

void zralok::graphics_setup() {
    // Online, the quality objects and the terrain are the room session's.
    std::array<ObjectRef, 2> quality = Quality;
    Ref<Terrain> terrain = teren;
    if (!single_player()) {
        RoomMultiplayerMenu* room = MP.get();
        if (!room) {
            return;
        }
        quality = room->Quality;
        terrain = room->teren;
    }
    const bool island = engine().scene_name() == "island scene";
    // Away from the island one of two quality objects is shown, [0] at level 3 and [1] at 4 and 5;
    // other levels leave the scene as it is.
    if (!island) {
        if (cisloQuality == 3) {
            show(quality[0], true);
            show(quality[1], false);
        } else if (cisloQuality == 4 || cisloQuality == 5) {
            show(quality[0], false);
            show(quality[1], true);
        }
        return;
    }
    // The island instead trades view distance and terrain detail for speed; level 5 leaves the
    // camera's far clip alone.
    Camera* camera = Camera::main(engine());
    if (cisloQuality == 3) {
        if (camera) {
            camera->far_clip = 150.0f;
        }
        show(quality[0], false);
        if (terrain) {
            terrain->detail_distance = 40.0f;
            terrain->detail_density = 0.15f;
        }
    } else if (cisloQuality == 4) {
        if (camera) {
            camera->far_clip = 200.0f;
        }
        if (terrain) {
            terrain->detail_distance = 60.0f;
            terrain->detail_density = 0.5f;
        }
    } else if (cisloQuality == 5) {
        if (terrain) {
            terrain->detail_distance = 70.0f;
            terrain->detail_density = 1.0f;
        }
    }
}

void zralok::set_animation_speed(float speed) {
    // Walks the shark and everything under it with a stack of its own; the order does not matter,
    // as each Animation gets the same speed.
    std::vector<Object*> stack{&object()};
    while (!stack.empty()) {
        Object* o = stack.back();
        stack.pop_back();
        for (const auto& c : o->components()) {
            if (auto* animation = dynamic_cast<Animation*>(c.get())) {
                animation->speed = speed;
            }
        }
        stack.insert(stack.end(), o->children().begin(), o->children().end());
    }
}

void zralok::on_update() {
    if (Input* input = engine().find_service<Input>()) {
        if (input->key_down("space")) {
            attack();
        }
        if (input->key_down("j")) {  // the JUMP button's key (a gamepad's B)
            skok();
        }
        // Escape is also a gamepad's start and a phone's back key. Online the room's own
        // pause window takes it; a starved shark stays on its game-over panel.
        if (input->key_down("escape") && single_player() && !dead) {
            pauza();
        }
    }
    if (controller) {
        // skokk is set by lunges as well as jumps, so a lunge begun on the ground also leaves it.
        if (controller->is_grounded() && skokk) {
            moveDirection.y = jumpSpeed;
        }
        // Gravity changes the speed and the speed changes the position, so the frame time enters
        // twice.
        moveDirection.y -= gravity * engine().delta_time();
        controller->move(moveDirection * engine().delta_time());
    }
    hunger_and_blood();
}

void zralok::hunger_and_blood() {
    const double now = engine().game_time();
    // One point goes every two seconds or so, which makes a full 100 last a little over 200
    // seconds without a meal.
    if (now - cas > 2.0 && !dead && single_player()) {
        if (foodSlider) {
            foodSlider->set_value(hlad / 100.0f);
        }
        cas = now;
        hlad -= 1.0f;
        // A meal can lift hunger above 100, and it is trimmed only here: 98 plus 10 is 108, the
        // next tick makes it 107, then 100.
        if (hlad >= 101.0f) {
            hlad = 100.0f;
        } else if (hlad <= 0.0f) {
            starve();
        }
    }
    // Lunging or jumping during the cooldown after a kill puts blood on the screen, at most once
    // per damageDelay.
    if (now > lastDamageTime + damageDelay && skokk && jidloCooldown) {
        Damage(10);
        lastDamageTime = now;
    }
}

void zralok::starve() {
    hlad = 0.0f;
    dead = true;
    showAd();
    show(pauseObj[3], false);
    show(pauseObj[2], true);
    // Stops game time; `dead` in turn keeps attack and the escape key from acting on the game-over
    // panel.
    engine().set_time_scale(0.0f);
    show(pauseObj[1], false);
    show(ovladani[0], false);
    show(ovladani[1], false);
    Prefs& prefs = engine().service<Prefs>();
    // Only the stored level drops, never below 0: 5 becomes 3 and 1 becomes 0. `level` must keep
    // the run's value, because RunStats takes the difference as the levels lost.
    const int lowered = prefs.get_int(pref::kLevel) - 2;
    prefs.set_int(pref::kLevel, lowered >= 1 ? lowered : 0);
    log::info("the shark starved at level {}", level);
}

void zralok::Damage(int amount) {
    BloodOverlay& overlay = engine().service<BloodOverlay>();
    HP -= static_cast<float>(amount) + 15.0f;
    overlay.amount += std::clamp(static_cast<float>(amount) * damageBloodAmount / HP, 0.0f, 1.0f);
    overlay.minimum = maxBloodIndication * (100.0f - HP) / 100.0f;
    // Full again after each hit, so hits never add up; they only colour the overlay. An amount of
    // 10 takes HP to 75 and sets the minimum to a quarter of maxBloodIndication.
    HP = 100.0f;
}

// ---- lunges ----------------------------------------------------------------------------

void zralok::attack() {
    // Paused or starved, the game stands still: no lunge waits to go off on resume.
    if (attackk || pauzaBool || dead) {
        return;
    }
    if (!klipy.empty()) {
        if (auto* source = object().get<AudioSource>()) {
            source->play_one_shot(klipy[engine().random().range_int(0, int(klipy.size()))]);
        }
    }
    // attackk marks the lunge for LungeAim and blocks a second one; skokk lets bites count and
    // lets prey hit back. attack2 clears both after a second.
    attackk = true;
    skokk = true;
    if (joystick) {
        joystick->axisY.speed = 30.0f;
    }
    invoke("attack2", 1.0);
    set_animation_speed(8.0f);
}

void zralok::attack2() {
    skokk = false;
    if (joystick) {
        joystick->axisY.speed = 8.5f;
    }
    attackk = false;
    // attack2 can also be called directly, and a call still waiting would then cut the next lunge
    // short.
    cancel_invoke("attack2");
    set_animation_speed(3.0f);
}

void zralok::skok() {
    // Covers lunges too, so no jump starts in the middle of one.
    if (skokk) {
        return;
    }
    // The upper bound is exclusive, so this is 0 or 1 and about half the jumps have a sound.
    if (engine().random().range_int(0, 2) == 0 && !klipy.empty()) {
        if (auto* source = object().get<AudioSource>()) {
            source->play_one_shot(klipy[engine().random().range_int(0, int(klipy.size()))]);
        }
    }
    skokk = true;
    // For these two seconds touching prey bites it just as in a lunge.
    invoke("skok2", 2.0);
}

void zralok::skok2() { skokk = false; }

// ---- pause and menus -------------------------------------------------------------------

void zralok::pauza() {
    // Cleared on use, so the next toggle, such as the resume, brings no second advert.
    if (reklama2) {
        showAd();
        reklama2 = false;
    }
    pauzaBool = !pauzaBool;
    // The two branches mirror each other: whatever pausing hides or stops, resuming has to bring
    // back, the time scale included.
    if (pauzaBool) {
        show(pauseObj[3], false);
        show(pauseObj[0], true);
        show(pauseObj[1], false);
        show(ovladani[0], false);
        show(ovladani[1], false);
        engine().set_time_scale(0.0f);
    } else {
        show(pauseObj[3], true);
        show(pauseObj[0], false);
        show(pauseObj[1], true);
        show(ovladani[0], true);
        show(ovladani[1], true);
        engine().set_time_scale(1.0f);
    }
}

void zralok::tomenu() { engine().load_scene("menu"); }

void zralok::rate() {
    Application& app = engine().service<Application>();
    const std::string page = app.setting("store.page");
    if (page.empty()) {
        log::warn("rate: no store page set (settings key store.page)");
        return;
    }
    app.open_url(page);
}

// ---- adverts ---------------------------------------------------------------------------

void zralok::showAd() {
    // Holds off further adverts for five seconds, until ReklamaFalse runs, however many callers
    // ask.
    if (Reklama) {
        return;
    }
    Reklama = true;
    Prefs& prefs = engine().service<Prefs>();
    const int a = prefs.get_int(pref::kAdvert);
    if (a == 2) {
        if (auto* ads = reklamy[2] ? reklamy[2]->get<AdsNetwork2>() : nullptr) {
            ads->ShowCachedAd();
        }
    } else if (a == 1) {
        if (auto* ads = reklamy[1] ? reklamy[1]->get<AdsNetwork1>() : nullptr) {
            ads->ShowAd();
        }
    } else if (a == 0) {
        if (auto* ads = reklamy[0] ? reklamy[0]->get<AdsNetwork0>() : nullptr) {
            ads->showAddFullScreen();
        }
    }
    // Steps through 0, 1, 2 and back to 0. It is stored, so the turn carries over between runs,
    // and it moves on even when the network's object is absent.
    prefs.set_int(pref::kAdvert, a + 1 >= 3 ? 0 : a + 1);
    invoke("ReklamaFalse", 5.0);
}

void zralok::ReklamaFalse() { Reklama = false; }

// ---- tasks and levels ------------------------------------------------------------------

void zralok::reshuffle(std::vector<int>& texts, int lidii) {
    const int n = static_cast<int>(texts.size());
    for (int i = 0; i < n; ++i) {
        // Drawing only from the places not yet settled makes every order equally likely. The
        // caller's list is shuffled in place and then copied.
        const int j = engine().random().range_int(i, n);
        std::swap(texts[i], texts[j]);
    }
    (lidii == 1 ? novypoleLIDI : novypole) = texts;
}

void zralok::novyUkol() {
    // Upper bounds are exclusive: the number is 1 to 5 and the kind 0 to 4. Kind 5, people, comes
    // only with number 5.
    vylosovanyCislo = engine().random().range_int(1, 6);
    vylosovanyRyba = engine().random().range_int(0, 5);
    if (first) {
        vylosovanyCislo = 5;
    }
    Object* parent = zvirata.get();
    auto spawn_on = [&](const Template& kind, const Ref<Spline>& path) {
        // Prey goes under zvirata, whose children are what level_up clears and what the arrow and
        // the bite display search.
        Object* prey = engine().spawn(kind, std::nullopt, std::nullopt, parent);
        if (!prey) {
            return;
        }
        if (auto* follower = prey->get<SplineFollower>()) {
            follower->set_spline(path);
        }
    };
    if (vylosovanyCislo == 5) {
        // One swimmer for each path in shuffled order, up to the shorter of the two lists, so no
        // path is used twice unless the list repeats it.
        for (std::size_t i = 0; i < splinyProLidi.size() && i < novypoleLIDI.size(); ++i) {
            if (lidiPlavci.empty()) {
                break;
            }
            const Template& kind =
                lidiPlavci[engine().random().range_int(0, int(lidiPlavci.size()))];
            spawn_on(kind, splinyProLidi[novypoleLIDI[i]]);
        }
        currentCounter = 5;
        vylosovanyRyba = 5;
    } else {
        const int c = vylosovanyCislo;
        // Twice the prey asked for, so the player has a choice: a task of 3 spawns up to 6. With c
        // at most 4 here, novypole needs at least 8 entries.
        for (int i = 0; i < 2 * c; ++i) {
            if (vylosovanyRyba < int(ryby.size()) && novypole[i] < int(spliny.size())) {
                spawn_on(ryby[vylosovanyRyba], spliny[novypole[i]]);
            }
        }
        currentCounter = c;
    }
    updateLabel();
}

void zralok::updateLabel() {
    // Keeps the index inside kPreyWords, which has six kinds.
    if (vylosovanyRyba < 0 || vylosovanyRyba > 5 || !ukolLabel) {
        return;
    }
    // Only a count of 1 is singular: "KILL 0 ORCAS", not "KILL 0 ORCA".
    const char* word = kPreyWords[vylosovanyRyba][currentCounter == 1 ? 0 : 1];
    ukolLabel->set_text("KILL " + std::to_string(currentCounter) + word);
}

void zralok::zacatek() { first = false; }
void zralok::backCooldown() { jidloCooldown = false; }

void zralok::on_trigger_enter(Collider& other) {
    // Without a lunge or jump the shark swims through prey without biting.
    if (!other.object().compare_tag("jidlo") || !skokk) {
        return;
    }
    bite(other.object());
}

void zralok::bite(Object& prey) {
    jidlo* p = prey.get<jidlo>();
    if (!p) {
        log::error("{} is tagged jidlo but has no jidlo behaviour", prey.name());
        return;
    }
    Random& random = engine().random();
    // A life of 100 goes 75, 50, 25, 0, -25, and only a value below 0 is a kill, so it takes five
    // bites; blood may appear from the second on.
    if (p->zivoty >= 0) {
        p->zivoty -= 25;
        if (p->zivoty <= 50) {
            const Vec3 at = prey.position();
            const Quat none{1.0f, 0.0f, 0.0f, 0.0f};
            if (random.range_int(0, 2) == 0) {
                engine().spawn(blood, at + Vec3(2.0f, 0.0f, 2.0f), none);
            }
            if (random.range_int(0, 2) == 0) {
                engine().spawn(blood, at + Vec3(1.0f, 0.0f, 1.0f), none);
            }
        }
    }
    AudioSource* sound = prey.get<AudioSource>();
    if (sound) {
        sound->play();
    }
    // Prey brought below 0 during the cooldown survives for now. A later bite, once the cooldown
    // is over, skips the subtraction above and finishes it.
    if (p->zivoty >= 0 || jidloCooldown) {
        return;
    }
    if (single_player()) {
        // Allows one kill in three seconds, however many prey the shark touches.
        jidloCooldown = true;
        invoke("backCooldown", 3.0);
        if (sound) {
            sound->play();
        }
        p->vypni();
        currentCounter -= 1;
        hlad += 10.0f;
        if (currentCounter == 0) {
            level_up();
        }
        // Comes after level_up, which has by then put the next task's count in place, so the line
        // shows the new task and not zero.
        updateLabel();
    } else {
        if (sound) {
            sound->play();
        }
        p->vypniMP();
        // The online score transfer sits beside this behaviour on the shark.
        if (auto* transfer = object().get<SharkScoreTransfer>()) {
            // Between 20 and 49 points, as the upper bound is exclusive.
            transfer->prenos(random.range_int(20, 50));
        } else {
            log::error("online shark \"{}\" has no prenosinfa2", object().name());
        }
        jidloCooldown = true;
        invoke("backCooldown", 3.0);
    }
}

void zralok::level_up() {
    Prefs& prefs = engine().service<Prefs>();
    level += 1;
    // Stored at once, because starve works from the stored level.
    prefs.set_int(pref::kLevel, level);
    if (levelLabel) {
        levelLabel->set_text("LEVEL: " + std::to_string(level));
    }
    reshuffle(poleCisel, 0);
    reshuffle(poleCiselLIDI, 1);
    if (zvirata) {
        // Copy: destroy() only marks, but keep the loop independent of the child list.
        const std::vector<Object*> prey = zvirata->children();
        for (Object* child : prey) {
            engine().destroy(*child);
        }
    }
    // Must follow the clearing: the new prey gets the same parent and would be destroyed with the
    // old.
    novyUkol();
    if (prefs.get_int(pref::kShowToast) == 0 && prefs.get_int(pref::kRemindValue) < level) {
        rate();
    }
}

}  // namespace fintide
