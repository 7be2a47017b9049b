// A new player who has found only W and the attack key: he holds W and lunges whenever prey
// is just ahead. The map's edges have to bring him back to the hunt.
#include <cmath>

#include <gtest/gtest.h>

#include "platform/input/input.h"
#include "platform/physics/collider.h"
#include "shark/zralok.h"
#include "support/game_fixture.h"

namespace fintide::test {
namespace {

constexpr float kAhead = 12.0f;       // units: what "just ahead" means to him ...
constexpr float kCone = 30.0f;        // ... degrees either side of his heading
constexpr double kAttackEvery = 1.3;  // seconds between his lunges at most

bool prey_ahead(Engine& engine, const Object& shark) {
    Vec3 heading = shark.forward();
    heading.y = 0.0f;
    if (glm::length(heading) < 1e-3f) {
        return false;
    }
    heading = glm::normalize(heading);
    for (Object* prey : engine.find_all_with_tag("jidlo")) {
        const Collider* body = prey->get<Collider>();
        if (!body || !body->is_active_and_enabled()) {
            continue;
        }
        Vec3 to = prey->position() - shark.position();
        to.y = 0.0f;
        const float d = glm::length(to);
        if (d < kAhead && d > 1e-3f && glm::dot(heading, to / d) > std::cos(glm::radians(kCone))) {
            return true;
        }
    }
    return false;
}

int prey_eaten_in(std::uint64_t seed, double seconds) {
    GameSetup setup;
    setup.seed = seed;
    GameFixture game(setup);
    game.load("Hra");
    Engine& engine = game.engine();
    Input& input = engine.service<Input>();
    input.press("w");  // and never lets go
    // Kills as the task line counts them: the counter falls, or the level rises.
    int eaten = 0;
    int counter = game.shark().currentCounter;
    int level = game.shark().level;
    double last_attack = -10.0;
    const int frames = int(seconds / GameFixture::kDt);
    for (int i = 0; i < frames; ++i) {
        const Object& shark = game.shark().object();
        const double now = engine.game_time();
        const bool attack = now - last_attack >= kAttackEvery && prey_ahead(engine, shark);
        if (attack) {
            input.press("space");
            last_attack = now;
        }
        game.step();
        if (attack) {
            input.release("space");
        }
        const zralok& z = game.shark();
        if (z.level > level) {
            eaten += counter;
        } else if (z.currentCounter < counter) {
            eaten += counter - z.currentCounter;
        }
        counter = z.currentCounter;
        level = z.level;
    }
    return eaten;
}

TEST(NewPlayer, HoldingWAndBitingWhatIsAheadFeedsTheShark) {
    for (std::uint64_t seed : {1u, 2u, 3u}) {
        EXPECT_GE(prey_eaten_in(seed, 120.0), 3) << "seed " << seed;
    }
}

}  // namespace
}  // namespace fintide::test
