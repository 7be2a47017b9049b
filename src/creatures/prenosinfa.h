#pragma once

#include <array>
#include <string>
#include <vector>

#include "platform/audio/audio.h"
#include "platform/network/network_behaviour.h"

namespace fintide {

class Label;
class Slider;
class VirtualJoystick;

// The pet of the playground: its food level falls one unit a second; at zero it is taken to
// the feeding spot and eats for ten seconds without control. Playground objects pay points
// into the player's "Kills" (taken away instead while it starves), food items feed it, and it
// rides a skateboard that every copy, late joiners included, hears about. It also replicates
// its skin, hat and pose; other players' copies glide towards the received pose.
class prenosinfa : public NetworkBehaviour {
public:
    static constexpr float kFullFood = 300.0f;   // the food bar's full scale
    static constexpr double kRewardLock = 10.0;  // seconds a paid reward stays locked

    // --- set in the scene ---
    ObjectRef player;                    // the body that is moved, replicated and smoothed
    ObjectRef joystick;                  // carries the stick's canvas (its VirtualJoystick)
    Ref<VirtualJoystick> joystick2;      // its axes' speeds are zeroed while eating
    ObjectRef skateIcon;                 // the board's buttons; hidden while eating
    ObjectRef GUIzrani;                  // eating overlay
    ObjectRef miska;                     // the bowl, shown while eating
    std::array<Ref<Label>, 3> casLabel;  // countdown, hunger message, food bar caption
    std::string ruskyFont = "DejaVuSans";
    Ref<Slider> foodSlider;
    SoundClip zraniZvuk;
    SoundClip ChramstZvuk;
    std::vector<bool> odmenaVypnuta = std::vector<bool>(9, false);  // [1..8] reward locks
    bool naSkatu = false;

    // --- state ---
    ObjectRef spawnjidlo;  // the feeding spot: the first object tagged "Respawn"
    Ref<AudioSource> audio;
    int skinn = 0, hat = 0;    // own, sent
    int skinnn = 0, hatt = 0;  // received
    Vec3 position{0.0f};
    // All zero until the first update; nothing blends towards it before then.
    Quat rotation{0.0f, 0.0f, 0.0f, 0.0f};
    float smoothing = 10.0f;  // per second
    double cas = 0.0;         // game time of the last hunger step
    float jidlo = 120.0f;
    bool konec = false;  // starving or eating: transfers become penalties
    std::string Wait = "Wait";
    bool zere = false;
    int jazyk = 0;

    void on_create() override;
    void on_start() override;
    void on_update() override { Food(); }
    void on_serialize(NetworkStream& stream) override;
    void on_trigger_enter(Collider& other) override;
    // The ball's contact (the ball forwards it; see PlaygroundBall).
    void on_collision_enter(Collider& other) override;
    void operations(OperationTable& table) override;

    void Food();
    void zrani();
    Routine Cekani();
    Routine UpdateData();
    void destroyObj(Object& other);

    void prenos(int skore);
    // Remote call "doSkore": (skore: int, player: the sender's local player).
    void doSkore(Value args);
    void odmena();
    void Skate();
    void SkateZesednout();
    void SkateRPC();
    void SkateRPCZesednout();

    // The countdown prefix for a stored language index.
    static std::string wait_prefix(int language);

private:
    bool m_has_pose = false;  // a remote copy has received its owner's pose
    // True when the remote call being run comes from the pet's owner (or there is no view).
    bool sent_by_owner(const char* call) const;
    void set_texts();
    void reward(std::size_t lock, const std::string& unlock);
    void unlock(std::size_t entry) { odmenaVypnuta.at(entry) = false; }
    void odmenaZapnuta1() { unlock(1); }
    void odmenaZapnuta2() { unlock(2); }
    void odmenaZapnuta3() { unlock(3); }
    void odmenaZapnuta4() { unlock(4); }
    void odmenaZapnuta5() { unlock(5); }
    void odmenaZapnuta6() { unlock(6); }
    void odmenaZapnuta7() { unlock(7); }
    void odmenaZapnuta8() { unlock(8); }
    void set_slider();
    void move_to_feeding_spot();
    void set_joystick(float vertical, float horizontal);
    void play(const SoundClip& clip);
};

}  // namespace fintide
