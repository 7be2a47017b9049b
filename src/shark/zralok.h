#pragma once

#include <array>
#include <vector>

#include "platform/audio/audio.h"
#include "platform/core/behaviour.h"
#include "platform/core/registry.h"

namespace fintide {

class CharacterMover;
class Label;
class ProgressBar;
class RoomMultiplayerMenu;
class Spline;
class Terrain;
class VirtualJoystick;
class jidlo;

// The player's shark. It keeps the fields and operations the scenes, the other behaviours and
// the tests know by name, and hands each job to a unit beside it: lunge.h (attack, skok),
// hunger.h and blood_hit.h (the hunger clock and the blood on the screen), bite.h (eating
// prey), hunt_task.h and hunt_level.h (single player's tasks and levels), rating_prompt.h,
// advert_rotation.h, hud_panels.h (pause and game over) and map_quality.h.
class zralok : public Behaviour {
public:
    // ---- motion ----
    CharacterMover* controller = nullptr;  // the shark's own, found on start
    float gravity = 2.0f;                  // units per second², pulling down
    Vec3 moveDirection{0.0f};              // units per second; only y is used
    float jumpSpeed = 0.8f;                // units per second up, lunging off the floor
    Ref<VirtualJoystick> joystick;         // its axisY speed is the forward speed
    bool skokk = false;                    // lunging or jumping: prey touched now is bitten
    bool attackk = false;                  // a lunge runs (attack until attack2)
    std::vector<SoundClip> klipy;          // lunge and jump sounds, one drawn each time

    // ---- screens ----
    std::array<ObjectRef, 2> ovladani;  // on-screen controls: [0] joystick, [1] buttons
    // [0] pause panel, [1] and [3] in-game overlays, [2] game-over panel.
    std::array<ObjectRef, 4> pauseObj;
    bool pauzaBool = false;       // paused
    Ref<Label> life;              // the "LIFE:" caption
    Ref<ProgressBar> foodSlider;  // hunger bar, 0..1

    // ---- adverts ----
    std::array<ObjectRef, 3> reklamy;  // the advert networks 0..2 (online maps only)
    bool Reklama = false;              // an advert showed within kAdvertGapSeconds
    bool reklama2 = true;              // the first pause of a run still shows an advert

    // ---- hunger and blood ----
    int zivoty = 100;                 // the LIFE caption's number
    float hlad = 100.0f;              // hunger, 0..kHungerFull; -1 per tick, +10 per meal
    double cas = 0.0;                 // game time of the last hunger tick
    bool dead = false;                // starved: the game-over panel is up
    Template blood;                   // the blood cloud a bitten prey leaves
    bool jidloCooldown = false;       // a meal's grace (kMealGraceSeconds) runs
    float damageDelay = 1.0f;         // seconds between two splashes while the grace runs
    double lastDamageTime = 0.0;      // game time of the last splash
    float HP = 100.0f;                // life a hit is measured against; kFullLife between hits
    float damageBloodAmount = 3.0f;   // flash per point of hit per point of life
    float maxBloodIndication = 0.5f;  // lasting tint with no life left, 0..1

    // ---- tasks and levels (single player) ----
    Ref<Label> ukolLabel;              // task caption, "KILL 3 ORCAS"
    Ref<Label> levelLabel;             // "LEVEL: 3"
    int level = 1;                     // hunting level, stored as pref::kLevel
    std::vector<Template> ryby;        // the five animal kinds, in prey word order
    std::vector<Template> lidiPlavci;  // swimmer kinds of a people task
    int vylosovanyCislo = 0;           // the task's draw, 1..5; kPeopleTask makes a people task
    int vylosovanyRyba = 0;            // the task's prey kind: 0..4 an animal of ryby, kPeopleKind
    int currentCounter = 0;            // prey left to eat in the task
    std::vector<Ref<Spline>> spliny;   // animal paths, at least 12
    std::vector<Ref<Spline>> splinyProLidi;  // people paths, exactly 8
    // Path indices, and their order for the running task (shuffled at each level).
    std::vector<int> poleCisel{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    std::vector<int> novypole = poleCisel;
    std::vector<int> poleCiselLIDI{0, 1, 2, 3, 4, 5, 6, 7};
    std::vector<int> novypoleLIDI = poleCiselLIDI;
    ObjectRef zvirata;  // parent of the task's prey
    bool first = true;  // the run's first kPeopleFirstSeconds: tasks are people tasks

    // ---- graphics ----
    int cisloQuality = 3;              // quality level, kGoodQuality..kFantasticQuality
    std::array<ObjectRef, 2> Quality;  // scenery sets: [0] Good, [1] the better levels
    Ref<Terrain> teren;                // its detail follows the quality on the island
    Ref<RoomMultiplayerMenu> MP;       // online: the room session, for Quality and teren

    void on_start() override;
    void on_update() override;
    void on_trigger_enter(Collider& other) override;
    void operations(OperationTable& table) override;

    // Operations, by name too (buttons, deferred calls).
    void attack();   // lunge
    void attack2();  // the lunge ends
    void skok();     // jump
    void skok2();    // the jump ends
    void pauza();    // pause or resume
    void tomenu();   // back to the menu scene
    void rate();     // open the store page
    void showAd();   // the next advert of the rotation, unless one just showed
    void ReklamaFalse();
    void Damage(int amount);  // blood on the screen for a hit of `amount`
    // Shuffles a path order into novypoleLIDI (`lidii` 1) or novypole.
    void reshuffle(std::vector<int>& texts, int lidii);
    void novyUkol();      // draws and spawns a new task
    void updateLabel();   // the task caption
    void zacatek();       // the run's first seconds are over
    void backCooldown();  // a meal's grace ends

private:
    bool single_player() const;
    void graphics_setup();
    void hunger_and_blood();
    void starve();
    void bite(Object& prey, Vec3 bitten_at);
    void eat(Object& prey, jidlo& food);
    void level_up();
};

}  // namespace fintide
