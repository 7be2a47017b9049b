/*
 * Checks that choosing a difficulty leaves just the chosen one of three toggles on. The
 * parameterised test wires three toggles to the component, gives them all the same starting value
 * and sends the choice as a message by name; starting from all on shows the other two being
 * switched off, starting from all off shows the chosen one being switched on. A second test calls
 * the method directly, with one reference pointing at an object that has no Toggle.
 */
#include "shark/SelectDifficulty.h"

#include <gtest/gtest.h>

#include "platform/gui/widgets.h"
#include "support/game_fixture.h"

namespace fintide::test {
namespace {

struct ChoiceCase {
    const char* operation;
    bool start;  // every toggle's value before the choice
    bool easy, med, hard;
};

// GoogleTest finds this by argument-dependent lookup to name a failing case, so it has to stay in
// the namespace of ChoiceCase.
void PrintTo(const ChoiceCase& c, std::ostream* out) {
    *out << c.operation << (c.start ? " from all on" : " from all off");
}

class SelectDifficultyChoice : public testing::TestWithParam<ChoiceCase> {};

TEST_P(SelectDifficultyChoice, TurnsOnlyTheChosenToggleOn) {
    GameFixture game;
    game.load("menu");
    Engine& e = game.engine();
    Toggle& easy = e.create_object("easy").add<Toggle>();
    Toggle& med = e.create_object("med").add<Toggle>();
    Toggle& hard = e.create_object("hard").add<Toggle>();
    for (Toggle* t : {&easy, &med, &hard}) {
        t->set_value(GetParam().start);
    }
    Object& chooser = e.create_object("difficulty");
    auto& select = chooser.add<SelectDifficulty>();
    // The fields take references to the objects, not to their toggles, and must be set before the
    // message below is sent.
    select.easy = easy.object().ref();
    select.med = med.object().ref();
    select.hard = hard.object().ref();

    chooser.send_message(GetParam().operation);  // as its button calls it
    EXPECT_EQ(easy.value(), GetParam().easy);
    EXPECT_EQ(med.value(), GetParam().med);
    EXPECT_EQ(hard.value(), GetParam().hard);
}

INSTANTIATE_TEST_SUITE_P(Choices, SelectDifficultyChoice,
                         testing::Values(ChoiceCase{"SelectEasy", false, true, false, false},
                                         ChoiceCase{"SelectEasy", true, true, false, false},
                                         ChoiceCase{"SelectMed", false, false, true, false},
                                         ChoiceCase{"SelectMed", true, false, true, false},
                                         ChoiceCase{"SelectHard", false, false, false, true},
                                         ChoiceCase{"SelectHard", true, false, false, true}));

TEST(SelectDifficulty, AnObjectWithoutAToggleIsSkippedAndTheOthersStillSet) {
    GameFixture game;
    game.load("menu");
    Engine& e = game.engine();
    Toggle& easy = e.create_object("easy").add<Toggle>();
    Toggle& hard = e.create_object("hard").add<Toggle>();
    // Starts on, so that finding it off at the end can only be the work of SelectHard.
    easy.set_value(true);
    auto& select = e.create_object("difficulty").add<SelectDifficulty>();
    select.easy = easy.object().ref();
    select.med = e.create_object("no toggle").ref();
    select.hard = hard.object().ref();
    select.SelectHard();
    EXPECT_FALSE(easy.value());
    EXPECT_TRUE(hard.value());
}

}  // namespace
}  // namespace fintide::test
