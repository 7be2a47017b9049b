#include "shark/zralok.h"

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
#include "platform/render/quality.h"
#include "shark/advert_rotation.h"
#include "shark/bite.h"
#include "shark/blood_hit.h"
#include "shark/hud_panels.h"
#include "shark/hunger.h"
#include "shark/hunt_level.h"
#include "shark/hunt_task.h"
#include "shark/jidlo.h"
#include "shark/lunge.h"
#include "shark/map_quality.h"
#include "shark/prenosinfa2.h"
#include "shark/rating_prompt.h"

namespace fintide {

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
    init_rating_prompt(prefs);
    level = prefs.get_int(pref::kLevel);
    if (prefs.get_int(pref::kSingle) == 0) {
        reklamy = find_advert_networks(engine());
        Object* session = engine().find_with_tag("MP");
        MP = session ? session->get_ref<RoomMultiplayerMenu>() : Ref<RoomMultiplayerMenu>();
    }
    cisloQuality = engine().service<QualitySettings>().level();
    graphics_setup();
    hlad = kHungerFull;
    invoke("zacatek", kPeopleFirstSeconds);
    showAd();
    set_tail_beat(object(), kSwimTailBeat);
    if (life) {
        life->set_text("LIFE: " + std::to_string(zivoty));
    }
    reshuffle(poleCisel, 0);
    reshuffle(poleCiselLIDI, 1);
    controller = object().get<CharacterMover>();
    if (prefs.get_int(pref::kSingle) == 1) {
        novyUkol();
    }
    if (levelLabel) {
        levelLabel->set_text(level_caption(prefs.get_int(pref::kLevel)));
    }
}

void zralok::graphics_setup() {
    // Online, the quality objects and the terrain are the room session's.
    if (single_player()) {
        apply_map_quality(engine(), cisloQuality, Quality, teren.get());
    } else if (RoomMultiplayerMenu* room = MP.get()) {
        apply_map_quality(engine(), cisloQuality, room->Quality, room->teren.get());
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
    if (hunger_tick_due(cas, now) && !dead && single_player()) {
        if (foodSlider) {
            foodSlider->set_value(hlad / kHungerFull);
        }
        if (tick_hunger(hlad, cas, now)) {
            starve();
        }
    }
    if (now > lastDamageTime + damageDelay && skokk && jidloCooldown) {
        Damage(kMealSplashHit);
        lastDamageTime = now;
    }
}

void zralok::starve() {
    hlad = 0.0f;
    dead = true;
    showAd();
    show_panel(pauseObj, kGameOverPanel, true);
    engine().set_time_scale(0.0f);
    show_play_controls(pauseObj, ovladani, false);
    Prefs& prefs = engine().service<Prefs>();
    prefs.set_int(pref::kLevel, level_after_starving(prefs.get_int(pref::kLevel)));
    log::info("the shark starved at level {}", level);
}

void zralok::Damage(int amount) {
    show_blood_hit(engine().service<BloodOverlay>(), HP, amount, damageBloodAmount,
                   maxBloodIndication);
}

// ---- lunges ----------------------------------------------------------------------------

void zralok::attack() {
    // Paused or starved, the game stands still: no lunge waits to go off on resume.
    if (attackk || pauzaBool || dead) {
        return;
    }
    play_lunge_sound(object(), klipy, engine().random());
    attackk = true;
    skokk = true;
    set_lunge_pace(object(), joystick.get(), true);
    invoke("attack2", kLungeSeconds);
}

void zralok::attack2() {
    skokk = false;
    attackk = false;
    set_lunge_pace(object(), joystick.get(), false);
    cancel_invoke("attack2");
}

void zralok::skok() {
    if (skokk) {
        return;
    }
    // Half the jumps, on a coin toss, are heard.
    if (engine().random().range_int(0, 2) == 0) {
        play_lunge_sound(object(), klipy, engine().random());
    }
    skokk = true;
    invoke("skok2", kJumpSeconds);
}

void zralok::skok2() {
    skokk = false;
}

// ---- pause and menus -------------------------------------------------------------------

void zralok::pauza() {
    if (reklama2) {
        showAd();
        reklama2 = false;
    }
    pauzaBool = !pauzaBool;
    show_panel(pauseObj, kPausePanel, pauzaBool);
    show_play_controls(pauseObj, ovladani, !pauzaBool);
    engine().set_time_scale(pauzaBool ? 0.0f : 1.0f);
}

void zralok::tomenu() {
    engine().load_scene("menu");
}

void zralok::rate() {
    open_store_page(engine().service<Application>());
}

// ---- adverts ---------------------------------------------------------------------------

void zralok::showAd() {
    if (Reklama) {
        return;
    }
    Reklama = true;
    Prefs& prefs = engine().service<Prefs>();
    prefs.set_int(pref::kAdvert, show_advert(prefs.get_int(pref::kAdvert), reklamy));
    invoke("ReklamaFalse", kAdvertGapSeconds);
}

void zralok::ReklamaFalse() {
    Reklama = false;
}

// ---- tasks and levels ------------------------------------------------------------------

void zralok::reshuffle(std::vector<int>& texts, int lidii) {
    shuffle_paths(texts, engine().random());
    (lidii == 1 ? novypoleLIDI : novypole) = texts;
}

void zralok::novyUkol() {
    const HuntTask task = draw_hunt_task(engine().random(), first);
    vylosovanyCislo = task.draw;
    vylosovanyRyba = task.kind;
    if (vylosovanyCislo == kPeopleTask) {
        spawn_people_task(engine(), zvirata.get(), lidiPlavci, splinyProLidi, novypoleLIDI);
        currentCounter = kPeopleToEat;
    } else {
        spawn_animal_task(engine(), zvirata.get(), ryby, vylosovanyRyba, vylosovanyCislo, spliny,
                          novypole);
        currentCounter = vylosovanyCislo;
    }
    updateLabel();
}

void zralok::updateLabel() {
    if (!is_task_kind(vylosovanyRyba) || !ukolLabel) {
        return;
    }
    ukolLabel->set_text(task_caption(vylosovanyRyba, currentCounter));
}

void zralok::zacatek() {
    first = false;
}
void zralok::backCooldown() {
    jidloCooldown = false;
}

void zralok::on_trigger_enter(Collider& other) {
    if (!other.object().compare_tag("jidlo") || !skokk) {
        return;
    }
    // The teeth meet the prey where it is nearest the mouth's middle.
    const auto* mouth = object().get<SphereCollider>();
    bite(other.object(), other.closest_point(mouth ? mouth->world_center() : object().position()));
}

void zralok::bite(Object& prey, Vec3 bitten_at) {
    jidlo* food = prey.get<jidlo>();
    if (!food) {
        log::error("{} is tagged jidlo but has no jidlo behaviour", prey.name());
        return;
    }
    bite_prey(engine(), prey, *food, blood, bitten_at);
    AudioSource* sound = prey.get<AudioSource>();
    if (sound) {
        sound->play();
    }
    if (is_eaten(*food) && !jidloCooldown) {
        eat(prey, *food);
    }
}

void zralok::eat(Object& prey, jidlo& food) {
    AudioSource* sound = prey.get<AudioSource>();
    if (single_player()) {
        jidloCooldown = true;
        invoke("backCooldown", kMealGraceSeconds);
        if (sound) {
            sound->play();
        }
        food.vypni();
        currentCounter -= 1;
        hlad += kHungerPerMeal;
        if (currentCounter == 0) {
            level_up();
        }
        updateLabel();
        return;
    }
    if (sound) {
        sound->play();
    }
    food.vypniMP();
    // The online score transfer sits beside this behaviour on the shark.
    if (auto* transfer = object().get<prenosinfa2>()) {
        transfer->prenos(engine().random().range_int(kMealPointsMin, kMealPointsEnd));
    } else {
        log::error("online shark \"{}\" has no prenosinfa2", object().name());
    }
    jidloCooldown = true;
    invoke("backCooldown", kMealGraceSeconds);
}

void zralok::level_up() {
    Prefs& prefs = engine().service<Prefs>();
    level += 1;
    prefs.set_int(pref::kLevel, level);
    if (levelLabel) {
        levelLabel->set_text(level_caption(level));
    }
    reshuffle(poleCisel, 0);
    reshuffle(poleCiselLIDI, 1);
    if (zvirata) {
        clear_task(engine(), *zvirata);
    }
    novyUkol();
    if (rating_prompt_due(prefs, level)) {
        rate();
    }
}

}  // namespace fintide
