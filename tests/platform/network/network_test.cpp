/*
 * Checks the plain network service, which stands in when no room is joined, and the ownership rule
 * of its views. A view asks the engine's network service whether it is in a room and compares
 * owners only then. Spawning builds an object from a named template, places it and makes sure that
 * it carries a view.
 */
#include "platform/network/network.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/core/engine.h"

namespace fintide {
namespace {

// A client in a room as actor 2.
class InRoom : public Network {
public:
    using Network::Network;
    // Together these two answers make a view compare its owner with actor 2 instead of taking
    // itself as local.
    bool in_room() const override { return true; }
    PlayerRef local_player() const override { return {2}; }
};

TEST(Network, ViewsAreMineOfflineAndOwnedOnline) {
    Engine engine;
    NetworkView& view = engine.create_object("a").add<NetworkView>();
    view.owner = {3};
    // Owner 3 matches nobody here, yet the view counts as local: with no room there is no other
    // player to own it.
    EXPECT_TRUE(view.is_mine());  // no service at all

    Engine offline;
    offline.add_service(std::make_unique<Network>(offline));
    NetworkView& offline_view = offline.create_object("b").add<NetworkView>();
    offline_view.owner = {3};
    EXPECT_TRUE(offline_view.is_mine());

    Engine online;
    // Registered under the base type, because that is the type the service is looked up by.
    online.add_service<Network>(std::make_unique<InRoom>(online));
    NetworkView& theirs = online.create_object("c").add<NetworkView>();
    theirs.owner = {3};
    EXPECT_FALSE(theirs.is_mine());
    theirs.owner = {2};
    EXPECT_TRUE(theirs.is_mine());
}

TEST(Network, SpawnAttachesOneView) {
    Engine engine;
    engine.templates().add("Fish", [](Engine& e) -> Object& { return e.create_object("Fish"); });
    engine.templates().add("Tagged", [](Engine& e) -> Object& {
        Object& o = e.create_object("Tagged");
        o.add<NetworkView>().view_id = 7;
        return o;
    });
    Network& network = engine.add_service(std::make_unique<Network>(engine));

    const Quat turn = glm::angleAxis(1.0f, Vec3(0, 1, 0));
    Object* fish = network.spawn("Fish", {1, 2, 3}, turn, 0);
    ASSERT_NE(fish, nullptr);
    EXPECT_EQ(fish->position(), Vec3(1, 2, 3));
    // The dot product of two unit quaternions is 1 when they are the same rotation, which allows
    // for rounding.
    EXPECT_NEAR(glm::dot(fish->rotation(), turn), 1.0f, 1e-5f);
    ASSERT_NE(fish->get<NetworkView>(), nullptr);
    EXPECT_TRUE(fish->get<NetworkView>()->is_mine());

    Object* tagged = network.spawn("Tagged", {}, Quat(1, 0, 0, 0), 0);
    ASSERT_NE(tagged, nullptr);
    // Walks all components, since get() returns one view and would hide a second. The view from
    // the template must be kept, along with its id of 7.
    int views = 0;
    for (const auto& c : tagged->components()) {
        views += dynamic_cast<NetworkView*>(c.get()) ? 1 : 0;
    }
    EXPECT_EQ(views, 1);
    EXPECT_EQ(tagged->get<NetworkView>()->view_id, 7);

    EXPECT_EQ(network.spawn("NoSuchTemplate", {}, Quat(1, 0, 0, 0), 0), nullptr);

    network.destroy(*fish);
    // Destruction is marked at once, but the object can still be read through the old pointer
    // until the step removes it.
    EXPECT_TRUE(fish->is_destroyed());
    engine.step(0.02f);
    EXPECT_EQ(engine.find("Fish"), nullptr);
}

}  // namespace
}  // namespace fintide
