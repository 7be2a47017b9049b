/*
 * Checks that a playing AudioSource reaches the engine's Audio service, and that the stock service
 * leaves a sound event in the trace. The fixture's sink collects those events, so a test hears a
 * play by reading sounds.
 */
#include "platform/audio/audio.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/core/engine.h"

namespace fintide {
namespace {

class AudioTest : public ::testing::Test {
protected:
    // Must stay ahead of shark and source: members are built in declaration order, shark from the
    // engine and source from shark.
    Engine engine;
    std::vector<nlohmann::json> sounds;
    Object& shark = engine.create_object("shark");
    AudioSource& source = shark.add<AudioSource>();

    void SetUp() override {
        engine.trace().add_sink([this](const nlohmann::json& line) {
            if (line["event"] == "sound") {
                sounds.push_back(line);
            }
        });
    }
};

TEST_F(AudioTest, PlaysGoThroughTheAudioServiceAndAreTraced) {
    engine.add_service(std::make_unique<Audio>());
    source.clip = {"bite"};
    source.play();
    source.play_one_shot({"splash"});
    ASSERT_EQ(sounds.size(), 2u);
    EXPECT_EQ(sounds[0]["object"], "shark");
    EXPECT_EQ(sounds[0]["clip"], "bite");
    EXPECT_EQ(sounds[1]["clip"], "splash");
}

TEST_F(AudioTest, NothingPlaysWithoutAClipAServiceOrALiveSource) {
    source.clip = {"bite"};
    source.play();  // no Audio service yet
    EXPECT_TRUE(sounds.empty());

    engine.add_service(std::make_unique<Audio>());
    source.clip = {};
    source.play();
    source.play_one_shot({});
    // A real clip again, so the silence that follows can only come from the disabled source and
    // then from the inactive object.
    source.clip = {"bite"};
    source.set_enabled(false);
    source.play();
    source.set_enabled(true);
    shark.set_active(false);
    source.play();
    EXPECT_TRUE(sounds.empty());
}

TEST_F(AudioTest, ABackEndReceivesTheSourceAndClip) {
    struct Recorder : Audio {
        std::vector<std::string> played;
        // Does not call the base version, which is why no sound event reaches the trace and sounds
        // stays empty below.
        void play(const AudioSource& s, const SoundClip& clip) override {
            played.push_back(s.object().name() + ":" + clip.name);
        }
    };
    // Registered as Audio, which is what sources look for.
    Audio& audio = engine.add_service<Audio>(std::make_unique<Recorder>());
    source.play_one_shot({"eat"});
    EXPECT_EQ(static_cast<Recorder&>(audio).played, std::vector<std::string>{"shark:eat"});
    EXPECT_TRUE(sounds.empty());
}

}  // namespace
}  // namespace fintide
