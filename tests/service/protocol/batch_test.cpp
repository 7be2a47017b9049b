#include <gtest/gtest.h>

#include <deque>

#include "service/client/client.h"
#include "service/protocol/batch.h"

using namespace fintide;
using namespace fintide::net;

namespace {

std::vector<std::uint8_t> frame_of(const std::vector<std::vector<std::uint8_t>>& messages) {
    std::vector<std::uint8_t> frame;
    for (const auto& m : messages) {
        append_to_batch(frame, m);
    }
    return frame;
}

// A link that hands the client whatever the test queued.
struct ScriptedLink final : ClientLink {
    std::deque<LinkEvent> events;
    void connect() override {
        events.push_back({LinkEvent::Kind::connected, Channel::reliable, {}});
    }
    void send(Channel, std::span<const std::uint8_t>) override {}
    void disconnect() override {}
    bool poll(LinkEvent& out) override {
        if (events.empty()) {
            return false;
        }
        out = std::move(events.front());
        events.pop_front();
        return true;
    }
};

struct Seen : ClientListener {
    std::vector<std::string> log;
    void on_connected() override { log.push_back("connected"); }
    void on_counts() override { log.push_back("counts"); }
    void on_joined_lobby() override { log.push_back("lobby"); }
};

}  // namespace

TEST(Batch, SplitsWhatWasAppendedInOrder) {
    const std::vector<std::vector<std::uint8_t>> messages = {
        {66, 1, 0, 0, 0, 2, 0, 0, 0}, {67}, std::vector<std::uint8_t>(300, 5)};
    const auto frame = frame_of(messages);
    std::vector<std::span<const std::uint8_t>> parts;
    ASSERT_TRUE(split_batch(frame, parts));
    ASSERT_EQ(parts.size(), messages.size());
    for (std::size_t i = 0; i < parts.size(); ++i) {
        EXPECT_EQ(std::vector<std::uint8_t>(parts[i].begin(), parts[i].end()), messages[i]);
    }
}

TEST(Batch, BadFramingIsRefusedWhole) {
    std::vector<std::uint8_t> too_many;
    for (std::size_t i = 0; i <= max_batch_messages; ++i) {
        append_to_batch(too_many, std::vector<std::uint8_t>{67});
    }
    const struct {
        const char* what;
        std::vector<std::uint8_t> bytes;
    } cases[] = {
        {"not a batch", {67}},
        {"no message", {batch_frame_type}},
        {"zero length", {batch_frame_type, 0, 0}},
        {"length cut short", {batch_frame_type, 1}},
        {"length beyond the end", {batch_frame_type, 5, 0, 67, 67}},
        {"byte after the last message", {batch_frame_type, 1, 0, 67, 9}},
        {"nested batch", {batch_frame_type, 4, 0, batch_frame_type, 1, 0, 67}},
        {"too many messages", too_many},
    };
    for (const auto& c : cases) {
        std::vector<std::span<const std::uint8_t>> parts;
        EXPECT_FALSE(split_batch(c.bytes, parts)) << c.what;
        EXPECT_TRUE(parts.empty()) << c.what;
    }
}

TEST(Batch, ClientReadsEachMessageAndDropsOnlyTheBadOne) {
    auto owned = std::make_unique<ScriptedLink>();
    ScriptedLink& link = *owned;
    Client client(std::move(owned));
    Seen seen;
    client.connect("0.9", "Ann");
    client.service(0);
    const auto welcome = encode(ServerMessage(Welcome{5, 1, 0}));
    const auto counts = encode(ServerMessage(Counts{2, 3}));
    const std::vector<std::uint8_t> truncated(counts.begin(), counts.end() - 1);
    const auto lobby = encode(ServerMessage(LobbyJoined{}));
    link.events.push_back({LinkEvent::Kind::received, Channel::reliable,
                           frame_of({welcome, truncated, counts, lobby})});
    // A broken frame delivers nothing at all.
    auto broken = frame_of({counts});
    broken.push_back(1);
    link.events.push_back({LinkEvent::Kind::received, Channel::reliable, broken});
    client.service(1);
    client.dispatch(seen);
    EXPECT_EQ(seen.log, (std::vector<std::string>{"connected", "counts", "lobby"}));
    EXPECT_EQ(client.malformed(), 2u);
    EXPECT_EQ(client.players_online(), 2u);
}
