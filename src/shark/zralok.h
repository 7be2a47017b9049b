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

// The player's shark: vertical motion and lunges, the hunger clock, blood hits, pause,
// per-map graphics, and the hunting tasks and levels of single player.
class zralok : public Behaviour {
public:
    CharacterMover* controller = nullptr;
    float gravity = 2.0f;
    Vec3 moveDirection{0.0f};
    std::array<ObjectRef, 2> ovladani;
    // [0] pause panel, [1] and [3] in-game overlays, [2] game-over panel.
    std::array<ObjectRef, 4> pauseObj;
    bool Reklama = false;
    std::array<ObjectRef, 3> reklamy;
    bool pauzaBool = false;
    bool reklama2 = true;
    int zivoty = 100;
    float hlad = 100.0f;
    Ref<Label> life;
    float jumpSpeed = 0.8f;
    bool skokk = false;
    double cas = 0.0;
    Template blood;
    bool jidloCooldown = false;
    std::vector<SoundClip> klipy;
    Ref<Label> ukolLabel;
    Ref<Label> levelLabel;
    int level = 1;
    std::vector<Template> ryby;  // the five animal kinds, in prey word order
    int vylosovanyCislo = 0;
    int vylosovanyRyba = 0;
    std::vector<Ref<Spline>> spliny;         // animal paths, at least 12
    std::vector<Ref<Spline>> splinyProLidi;  // people paths, exactly 8
    std::vector<int> poleCisel{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    std::vector<int> novypole = poleCisel;
    std::vector<int> poleCiselLIDI{0, 1, 2, 3, 4, 5, 6, 7};
    std::vector<int> novypoleLIDI = poleCiselLIDI;
    int currentCounter = 0;
    ObjectRef zvirata;
    std::vector<Template> lidiPlavci;
    bool first = true;
    Ref<VirtualJoystick> joystick;
    bool attackk = false;
    float damageDelay = 1.0f;
    double lastDamageTime = 0.0;
    float HP = 100.0f;
    float damageBloodAmount = 3.0f;
    float maxBloodIndication = 0.5f;
    bool dead = false;
    int cisloQuality = 3;
    std::array<ObjectRef, 2> Quality;
    Ref<ProgressBar> foodSlider;
    Ref<Terrain> teren;
    Ref<RoomMultiplayerMenu> MP;  // online: the room session, for Quality and teren

    void on_start() override;
    void on_update() override;
    void on_trigger_enter(Collider& other) override;
    void operations(OperationTable& table) override;

    void attack();
    void attack2();
    void skok();
    void skok2();
    void pauza();
    void tomenu();
    void rate();
    void showAd();
    void ReklamaFalse();
    void Damage(int amount);
    void reshuffle(std::vector<int>& texts, int lidii);
    void novyUkol();
    void updateLabel();
    void zacatek();
    void backCooldown();

private:
    bool single_player() const;
    void set_animation_speed(float speed);
    void graphics_setup();
    void hunger_and_blood();
    void starve();
    void bite(Object& prey);
    void level_up();
};

}  // namespace fintide
