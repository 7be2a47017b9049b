#include "creatures/prenosinfa.h"

#include <algorithm>
#include <limits>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/gui/widgets.h"
#include "platform/input/virtual_joystick.h"
#include "platform/physics/collider.h"
#include "platform/prefs/pref_keys.h"
#include "platform/prefs/prefs.h"
#include "platform/render/mesh_renderer.h"
#include "shark/score_transfer.h"
#include "values/engine_error.h"

namespace fintide {

namespace {

struct Texts {
    const char* hunger;   // label 1; null: unchanged
    const char* caption;  // label 2; null: unchanged
    const char* wait;
};
// By the stored language index, as every other screen: 2 Spanish, 3 Portuguese.
const Texts kTexts[4] = {
    {"Your kitten is hungry. Wait until your kitten is fed.", nullptr, "Wait:"},
    {"Ваш котенок голоден. Подождите, прежде чем проглотить.", "питание", "Подождите:"},
    {"Su gatito tiene hambre. Esperar antes de que devoran.", "comida", "Espere:"},
    {"O seu gatinho está com fome. Esperar antes de devorar.", "comida", "Esperar:"},
};

// The field lock indexes odmenaVypnuta, and unlock names the operation that reward schedules to
// open it again, so the two must belong together.
struct NamedReward {
    const char* name;
    std::size_t lock;
    const char* unlock;
};
// The last two entries share lock 8: a reward from "kolotoc" also blocks "trampolina" until the
// lock opens.
const NamedReward kNamedRewards[] = {
    {"Pisk1", 2, "odmenaZapnuta2"},
    {"Pisk2", 3, "odmenaZapnuta3"},
    {"trigger_skluzavka1", 4, "odmenaZapnuta4"},
    {"trigger_skluzavka2", 5, "odmenaZapnuta5"},
    {"trigger_skluzavka3", 6, "odmenaZapnuta6"},
    {"trigger_skluzavka4", 7, "odmenaZapnuta7"},
    {"kolotoc", 8, "odmenaZapnuta8"},
    {"trampolina", 8, "odmenaZapnuta8"},
};

// Throws instead of returning null, so a caller stops at the first unset reference; whatever it
// changed before that stays changed.
template <class T>
T& need(const Ref<T>& ref, const char* what) {
    T* t = ref.get();
    if (!t) {
        throw EngineError(std::string("prenosinfa: ") + what + " is not set");
    }
    return *t;
}

Object& need(const ObjectRef& ref, const char* what) {
    Object* o = ref.get();
    if (!o) {
        throw EngineError(std::string("prenosinfa: ") + what + " is not set");
    }
    return *o;
}

}  // namespace

// These strings must match the ones used elsewhere: invoke is given "zrani" and the odmenaZapnuta
// names, and the rpc calls are given the SkateRPC names. Calls that arrive over the network are
// added with add_remote.
void prenosinfa::operations(OperationTable& table) {
    table.add("Food", &prenosinfa::Food);
    table.add("zrani", &prenosinfa::zrani);
    table.add("Cekani", &prenosinfa::Cekani);
    table.add("UpdateData", &prenosinfa::UpdateData);
    table.add("prenos", &prenosinfa::prenos);
    table.add_remote("doSkore", &prenosinfa::doSkore);
    table.add("odmena", &prenosinfa::odmena);
    table.add("Skate", &prenosinfa::Skate);
    table.add("SkateZesednout", &prenosinfa::SkateZesednout);
    table.add_remote("SkateRPC", &prenosinfa::SkateRPC);
    table.add_remote("SkateRPCZesednout", &prenosinfa::SkateRPCZesednout);
    table.add("odmenaZapnuta1", &prenosinfa::odmenaZapnuta1);
    table.add("odmenaZapnuta2", &prenosinfa::odmenaZapnuta2);
    table.add("odmenaZapnuta3", &prenosinfa::odmenaZapnuta3);
    table.add("odmenaZapnuta4", &prenosinfa::odmenaZapnuta4);
    table.add("odmenaZapnuta5", &prenosinfa::odmenaZapnuta5);
    table.add("odmenaZapnuta6", &prenosinfa::odmenaZapnuta6);
    table.add("odmenaZapnuta7", &prenosinfa::odmenaZapnuta7);
    table.add("odmenaZapnuta8", &prenosinfa::odmenaZapnuta8);
}

void prenosinfa::on_create() {
    jidlo = 120.0f;
    if (Prefs* prefs = engine().find_service<Prefs>()) {
        skinn = prefs->get_int(pref::kSkin);
        hat = prefs->get_int(pref::kCepice);
    }
    // Only a copy owned by another player follows received poses. The owner's pet writes its pose
    // and never reads one, so the glide would have no target.
    NetworkView* view = network_view();
    if (view && !view->is_mine()) {
        start_routine(UpdateData(), "UpdateData");
    }
}

void prenosinfa::on_start() {
    audio = object().get_ref<AudioSource>();
    // Locks run from 1 to 8 and are used directly as indexes, hence nine slots with slot 0 left
    // over.
    if (odmenaVypnuta.size() < 9) {
        odmenaVypnuta.resize(9, false);
    }
    for (std::size_t i = 1; i <= 8; ++i) {
        odmenaVypnuta[i] = false;
    }
    Prefs* prefs = engine().find_service<Prefs>();
    jazyk = prefs ? prefs->get_int(pref::kLanguage) : 0;
    set_texts();
    Object* spot = engine().find_with_tag("Respawn");
    spawnjidlo = spot ? spot->ref() : ObjectRef();
}

std::string prenosinfa::wait_prefix(int language) {
    return language >= 0 && language < 4 ? kTexts[language].wait : "Wait";
}

void prenosinfa::set_texts() {
    Wait = wait_prefix(jazyk);
    if (jazyk < 0 || jazyk > 3) {
        return;  // the scene's texts and fonts stay
    }
    const Texts& t = kTexts[jazyk];
    // All three labels must be set for each of the four languages, even where the caption's text
    // is left alone.
    Label& countdown = need(casLabel[0], "casLabel[0]");
    Label& hunger = need(casLabel[1], "casLabel[1]");
    Label& caption = need(casLabel[2], "casLabel[2]");
    if (jazyk == 1) {
        countdown.font = hunger.font = caption.font = ruskyFont;
        countdown.font_size = 22;
        hunger.font_size = 22;
        caption.font_size = 25;
    }
    if (t.caption) {
        caption.set_text(t.caption);
    }
    hunger.set_text(t.hunger);
}

void prenosinfa::set_slider() {
    need(foodSlider, "foodSlider").set_value(jidlo / kFullFood);
}

// Takes at most one point per call, and only when more than a second of game time has passed since
// cas, so it can be called every frame and a long gap still costs one point. Going from 1 to 0
// sets konec, which stops further draining until Cekani clears it.
void prenosinfa::Food() {
    const double now = engine().game_time();
    if (!(now - cas > 1.0) || konec) {
        return;
    }
    jidlo -= 1.0f;
    set_slider();
    if (jidlo <= 0.0f) {
        jidlo = 0.0f;
        konec = true;
        // The pet gets off before the meal because Cekani later sets the forward speed outright. A
        // dismount after that, on the same stick, would divide it by the board's factor: 1.3 / 3
        // is about 0.43.
        if (naSkatu) {
            SkateZesednout();
        }
        invoke("zrani", 0.3);
    }
    cas = now;
}

void prenosinfa::move_to_feeding_spot() {
    Object& body = need(player, "player");
    Object& spot = need(spawnjidlo, "the feeding spot (an object tagged \"Respawn\")");
    // The random whole-unit shift spreads arriving pets along x.
    const int r = engine().random().range_int(-2, 3);
    body.set_position(spot.local_position() + Vec3(float(r), 0.0f, 0.0f));
}

void prenosinfa::set_joystick(float vertical, float horizontal) {
    VirtualJoystick& stick = need(joystick2, "joystick2");
    stick.axisY.speed = vertical;
    stick.axisX.speed = horizontal;
}

void prenosinfa::play(const SoundClip& clip) {
    if (AudioSource* source = audio.get()) {
        source->play_one_shot(clip);
    }
}

// Begins the meal; Cekani later reverses the stick, icon, panel and bowl changes made here, so a
// new one needs its counterpart there. Each required reference must be set: a throw before the
// last line leaves konec true with no countdown to clear it.
void prenosinfa::zrani() {
    zere = true;
    prenos(400);  // konec is set, so this is the meal's price, not a reward
    move_to_feeding_spot();
    need(player, "player").set_local_rotation(glm::quat(glm::radians(Vec3(0.0f, 180.0f, 0.0f))));
    Animation* animator = object().get<Animation>();
    if (!animator) {
        throw EngineError("prenosinfa: no animator on the creature");
    }
    animator->clip = "A_eat";
    set_joystick(0.0f, 0.0f);
    Object& stick = need(joystick, "joystick");
    if (auto* canvas = stick.get<VirtualJoystick>()) {
        canvas->set_enabled(false);
    }
    need(skateIcon, "skateIcon").set_active(false);
    need(GUIzrani, "GUIzrani").set_active(true);
    need(miska, "miska").set_active(true);
    start_routine(Cekani(), "Cekani");
}

// Lasts ten seconds: one opening second, then nine steps of one second. Step 4, for example, sets
// jidlo to 80, shows 0:6 and repeats the sound; step 9 ends at 180. jidlo is assigned, not added
// to, so food picked up meanwhile is overwritten by the next step.
Routine prenosinfa::Cekani() {
    Label& countdown = need(casLabel[0], "casLabel[0]");
    play(zraniZvuk);
    countdown.set_text(Wait + ": 0:10");
    co_await wait_seconds(1.0);
    for (int step = 1; step <= 9; ++step) {
        jidlo = 20.0f * float(step);
        set_slider();
        countdown.set_text(Wait + ": 0:" + std::to_string(10 - step));
        if (step == 4) {
            play(zraniZvuk);
        }
        co_await wait_seconds(1.0);
    }
    if (Animation* animator = object().get<Animation>()) {
        animator->clip = "A_idle";
    }
    if (auto* canvas = need(joystick, "joystick").get<VirtualJoystick>()) {
        canvas->set_enabled(true);
    }
    // Fixed walking speeds, not the values from before the meal, so a change of the stick's normal
    // speeds must be made here too.
    set_joystick(1.3f, 90.0f);
    // The board's buttons too: without them the pet could never get off by button again.
    need(skateIcon, "skateIcon").set_active(true);
    zere = false;
    need(GUIzrani, "GUIzrani").set_active(false);
    need(miska, "miska").set_active(false);
    // Cleared near the end because it guards the whole meal: while it is set, Food drains nothing,
    // SkateboardProp starts no ride and doSkore subtracts.
    konec = false;
    stop_routine("Cekani");  // marks only; this one ends on return
}

// Both branches must keep the same order: skin, hat, position, rotation. Without a body the writer
// still sends the origin and an identity rotation, so the reader finds four values.
void prenosinfa::on_serialize(NetworkStream& stream) {
    Object* body = player.get();
    if (stream.is_writing()) {
        stream.send_next(Value(skinn));
        stream.send_next(Value(hat));
        stream.send_next(body ? body->position() : Vec3(0.0f));
        stream.send_next(body ? body->rotation() : Quat(1.0f, 0.0f, 0.0f, 0.0f));
    } else {
        // Each value is stored as it is read: a wrong type stops the rest, the older stay.
        skinnn = stream.receive_int();
        hatt = stream.receive_int();
        position = stream.receive_vec3();
        rotation = stream.receive_quat();
        if (!m_has_pose && body) {
            // The first pose: the copy appears there instead of gliding in from its spawn.
            m_has_pose = true;
            body->set_position(position);
            if (glm::length(rotation) > 1e-6f) {
                body->set_rotation(rotation);  // a zero quaternion has no direction to show
            }
        }
    }
}

Routine prenosinfa::UpdateData() {
    for (;;) {
        // Nothing received yet: the copy stays at its spawn pose.
        if (Object* p = m_has_pose ? player.get() : nullptr) {
            // With smoothing at 10, a frame of 0.05 s covers half the remaining distance; the
            // clamp makes a long frame land on the target instead of passing it.
            const float t = std::clamp(engine().delta_time() * smoothing, 0.0f, 1.0f);
            p->set_position(glm::mix(p->position(), position, t));
            const Quat from = p->rotation();
            Quat to = rotation;
            if (glm::dot(from, to) < 0.0f) {
                to = -to;  // the same rotation, the short way round
            }
            const Quat blended = from * (1.0f - t) + to * t;
            // A weighted sum of two rotations is generally not of unit length, so it is
            // normalised. If a zero rotation was received and t is 1, the sum is zero and cannot
            // be, so the old rotation stays.
            if (glm::length(blended) > 1e-6f) {
                p->set_rotation(glm::normalize(blended));
            }
        }
        co_await next_frame();
    }
}

void prenosinfa::destroyObj(Object& other) {
    // Every copy of a pet that touches the item gets here; the service takes the destroy only
    // from the item's owner, so the others leave it to him instead of being refused.
    if (const auto* view = other.get<NetworkView>(); view && !view->is_mine()) {
        return;
    }
    engine().service<Network>().destroy(other);
}

// ---- rewards and the score transfer ------------------------------------------------------

void prenosinfa::prenos(int skore) {
    send_score_transfer(*this, skore);
}

void prenosinfa::doSkore(Value args) {
    const std::optional<int> transfer = own_score_transfer(*this, args);
    if (!transfer) {
        return;
    }
    const int skore = *transfer;
    Network& net = engine().service<Network>();
    const int kills = own_score(net);
    // Widened so that a huge reward cannot wrap the score round.
    const long long sum =
        konec ? std::max(0LL, (long long)kills - skore) : (long long)kills + skore;
    const int next = int(std::clamp(sum, 0LL, (long long)std::numeric_limits<int>::max()));
    set_own_score(net, next);
}

// Takes no lock, unlike reward, so each entry into a "gnome" trigger pays.
void prenosinfa::odmena() {
    prenos(engine().random().range_int(25, 75));
}

void prenosinfa::reward(std::size_t lock, const std::string& unlock_call) {
    if (odmenaVypnuta.at(lock)) {
        return;
    }
    // Set before paying, so further touches earn nothing until the call scheduled below. The at()
    // above throws for a lock outside the vector, which on_start must have sized first.
    odmenaVypnuta[lock] = true;
    prenos(engine().random().range_int(25, 75));
    invoke(unlock_call, kRewardLock);
}

void prenosinfa::on_collision_enter(Collider& other) {
    if (other.object().compare_tag("Ball")) {
        reward(1, "odmenaZapnuta1");
    }
}

void prenosinfa::on_trigger_enter(Collider& other) {
    Object& o = other.object();
    if (o.compare_tag("multiItem")) {
        play(ChramstZvuk);
        // A pet at 40 goes to 100, and the cap holds the top. The slider is not touched here; it
        // catches up when Food or Cekani next sets it.
        jidlo = std::min(jidlo + 60.0f, kFullFood);
        destroyObj(o);
    }
    if (o.compare_tag("gnome")) {
        odmena();
    }
    if (o.compare_tag("teleport")) {
        move_to_feeding_spot();
    }
    // The tag checks above do not exclude this one: an object with a matching tag and a listed
    // name triggers both.
    for (const NamedReward& r : kNamedRewards) {
        if (o.name() == r.name) {
            reward(r.lock, r.unlock);
            return;
        }
    }
}

// Sets naSkatu on the calling copy at once, which keeps SkateboardProp from announcing the ride
// again. The board and the speed change come through SkateRPC on each copy, buffered for players
// who join later.
void prenosinfa::Skate() {
    naSkatu = true;
    if (NetworkView* view = network_view()) {
        view->rpc("SkateRPC", RpcTarget::all_buffered);
    }
}

void prenosinfa::SkateZesednout() {
    naSkatu = false;
    if (NetworkView* view = network_view()) {
        view->rpc("SkateRPCZesednout", RpcTarget::all_buffered);
    }
}

// Accepts a ride call only from the owner of this pet's view, so no other player can put it on or
// off the board. Without a view there is no owner to compare, and the call passes.
bool prenosinfa::sent_by_owner(const char* call) const {
    NetworkView* view = network_view();
    if (!view || view->owned_by(engine().service<Network>().rpc_sender())) {
        return true;
    }
    log::warn("{}: player {} is not the rider; ignored", call,
              engine().service<Network>().rpc_sender().actor);
    return false;
}

void prenosinfa::SkateRPC() {
    if (sent_by_owner("SkateRPC")) {
        // PetSkateboard handles this message; a pet without that component simply ignores it.
        object().send_message("nasednoutNaSkate2", {}, MessageOptions::dont_require_receiver);
    }
}

void prenosinfa::SkateRPCZesednout() {
    if (sent_by_owner("SkateRPCZesednout")) {
        object().send_message("sesednoutZeSkate2", {}, MessageOptions::dont_require_receiver);
    }
}

}  // namespace fintide
