#include "shark/hints.h"

#include "platform/core/engine.h"
#include "platform/gui/widgets.h"
#include "platform/input/input.h"
#include "platform/prefs/pref_keys.h"
#include "platform/prefs/prefs.h"
#include "shark/jidlo.h"
#include "shark/zralok.h"

namespace fintide {

namespace {
constexpr float kSwimDistance = 12.0f;  // units swum that show he has found the controls

// [language][device: keyboard, pointer, gamepad]
const std::array<std::array<const char*, 3>, 4> kSwim{{
    {"W A S D: SWIM    SPACE: BITE    J: JUMP", "STICK: SWIM    ATTACK: BITE    JUMP: LEAP",
     "LEFT STICK: SWIM    A: BITE    B: JUMP"},
    {"W A S D: ПЛЫТЬ    ПРОБЕЛ: УКУСИТЬ    J: ПРЫЖОК",
     "ДЖОЙСТИК: ПЛЫТЬ    ATTACK: УКУСИТЬ    JUMP: ПРЫЖОК",
     "ЛЕВЫЙ СТИК: ПЛЫТЬ    A: УКУСИТЬ    B: ПРЫЖОК"},
    {"W A S D: NADAR    ESPACIO: MORDER    J: SALTAR",
     "JOYSTICK: NADAR    ATTACK: MORDER    JUMP: SALTAR",
     "STICK IZQUIERDO: NADAR    A: MORDER    B: SALTAR"},
    {"W A S D: NADAR    ESPAÇO: MORDER    J: PULAR",
     "JOYSTICK: NADAR    ATTACK: MORDER    JUMP: PULAR",
     "ANALÓGICO ESQUERDO: NADAR    A: MORDER    B: PULAR"},
}};
const std::array<const char*, 4> kBite{
    "LUNGE INTO PREY TO BITE IT", "БРОСЬСЯ НА ДОБЫЧУ, ЧТОБЫ УКУСИТЬ",
    "LÁNZATE SOBRE LA PRESA PARA MORDER", "AVANCE SOBRE A PRESA PARA MORDER"};
const std::array<const char*, 4> kEat{
    "EAT TO STAY ALIVE: HUNGER KILLS", "ЕШЬ, ЧТОБЫ ВЫЖИТЬ: ГОЛОД УБИВАЕТ",
    "COME PARA SEGUIR VIVO: EL HAMBRE MATA", "COMA PARA SOBREVIVER: A FOME MATA"};
}  // namespace

// A device outside 0 to 2 falls back to the keyboard text, and Step::done gives an empty string.
std::string Hints::text(Step step, int device, int language) {
    const std::size_t lang = language >= 0 && language < 4 ? std::size_t(language) : 0;
    switch (step) {
        case Step::swim:
            return kSwim[lang][device >= 0 && device < 3 ? std::size_t(device) : 0];
        case Step::bite:
            return kBite[lang];
        case Step::eat:
            return kEat[lang];
        case Step::done:
            break;
    }
    return {};
}

// The order is fixed but the keys are independent: a player who bites before he has swum far
// enough still sees the swim line, then goes straight to the eat line.
Hints::Step Hints::step() const {
    const Prefs& prefs = engine().service<Prefs>();
    if (prefs.get_int(kSwam) != 1) {
        return Step::swim;
    }
    if (prefs.get_int(kBit) != 1) {
        return Step::bite;
    }
    if (prefs.get_int(kAte) != 1) {
        return Step::eat;
    }
    return Step::done;
}

// Writes only on the first success, since on_update() may call this on every frame after it.
void Hints::learn(const char* key) {
    Prefs& prefs = engine().service<Prefs>();
    if (prefs.get_int(key) != 1) {
        prefs.set_int(key, 1);
    }
}

void Hints::on_start() {
    if (const Object* s = shark.get()) {
        m_start = s->position();
    }
}

void Hints::on_update() {
    const Object* body = shark.get();
    const zralok* z = body ? body->get<zralok>() : nullptr;
    if (!z) {
        return;
    }
    // What he has done since the last frame.
    const Vec3 moved = body->position() - m_start;
    // Straight-line distance from the start, ignoring height and compared as squares: 8 along x
    // and 9 along z give 145, just over 144.
    if (moved.x * moved.x + moved.z * moved.z > kSwimDistance * kSwimDistance) {
        learn(kSwam);
    }
    if (const Object* task = zvirata.get()) {
        std::unordered_map<const Object*, int> life;
        for (const Object* prey : task->children()) {
            if (const jidlo* p = prey->get<jidlo>()) {
                life[prey] = p->zivoty;
                auto before = m_life.find(prey);
                // Prey seen for the first time has no earlier value and so cannot count as bitten.
                if (before != m_life.end() && p->zivoty < before->second) {
                    learn(kBit);
                }
            }
        }
        // Replacing the whole map forgets prey that has left the task; the pointers in it serve
        // only as keys.
        m_life = std::move(life);
    }
    // A higher level or a lower counter than last frame counts as eating. m_counter is -1 until a
    // first frame has been stored, which keeps the starting values from counting.
    if (m_counter >= 0 && (z->level > m_level || z->currentCounter < m_counter)) {
        learn(kAte);
    }
    m_counter = z->currentCounter;
    m_level = z->level;

    Label* label = line.get();
    if (!label) {
        return;
    }
    const Step now = step();
    const bool shown = now != Step::done;
    if (shown) {
        const Input* input = engine().find_service<Input>();
        const int device = input ? int(input->last_device()) : 0;
        const std::string want =
            text(now, device, engine().service<Prefs>().get_int(pref::kLanguage));
        if (label->text() != want) {
            label->set_text(want);
        }
    }
    // Once everything is learnt the label is hidden with its last text left in place.
    if (label->object().active_self() != shown) {
        label->object().set_active(shown);
    }
}

}  // namespace fintide
