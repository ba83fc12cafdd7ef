/*
 * Checks player profiles on two paths: LoadPlayerProfile, which finds a profile by name under an
 * assets root, and ReadPlayerProfile, which takes JSON already parsed plus the file name to put in
 * its messages. Both fill a profile passed in by the caller and report failure through a false
 * return and an error text. The shipped profiles are read from the source tree, so changing their
 * tuning can fail these tests, while the broken file is written to a temporary folder.
 */
#include "app/balance_profile.h"

#include <string>

#include <gtest/gtest.h>

#include "support/temp_folder.h"

namespace App {
namespace {

TEST(PlayerProfile, ShippedProfilesLoadAndGrowSloppierInOrder) {
  const std::filesystem::path root = CARDDUEL_SOURCE_DIR "/assets";
  PlayerProfile careful, casual, sloppy, idle;
  std::string error;
  // Each load is asserted, because the comparisons below would otherwise read profiles that were
  // never filled.
  ASSERT_TRUE(LoadPlayerProfile(root, "careful", careful, error)) << error;
  ASSERT_TRUE(LoadPlayerProfile(root, "casual", casual, error)) << error;
  ASSERT_TRUE(LoadPlayerProfile(root, "sloppy", sloppy, error)) << error;
  ASSERT_TRUE(LoadPlayerProfile(root, "idle", idle, error)) << error;
  EXPECT_EQ(careful.name, "careful");
  // The three aim errors are pinned exactly and rise from 0.05 through 0.15 to 0.30. A new value
  // in one of those files needs the same change here.
  EXPECT_DOUBLE_EQ(careful.aimError, 0.05);
  EXPECT_DOUBLE_EQ(casual.aimError, 0.15);
  EXPECT_DOUBLE_EQ(sloppy.aimError, 0.30);
  EXPECT_TRUE(careful.swipes && casual.swipes && sloppy.swipes);
  EXPECT_FALSE(idle.swipes);
  // An unset swipe end stands for aiming at the board; a set one holds a fixed point on the
  // screen.
  EXPECT_FALSE(careful.swipeEnd) << "the shipped players aim at the board";
  EXPECT_GT(careful.timing, 0.0) << "the careful player times its throws";
  EXPECT_DOUBLE_EQ(casual.timing, 0.0);
  EXPECT_DOUBLE_EQ(sloppy.timing, 0.0);
  EXPECT_DOUBLE_EQ(PlayerProfile{}.timing, 0.0) << "a profile that leaves it out swipes on its beat";
}

TEST(PlayerProfile, ReadsBothFormsOfTheSwipeEnd) {
  PlayerProfile profile;
  std::string error;
  ASSERT_TRUE(ReadPlayerProfile(Engine::Json::parse(R"({"swipeEnd": [0.25, 0.75], "stick": true})"), "p.json",
                                profile, error))
      << error;
  ASSERT_TRUE(profile.swipeEnd);
  EXPECT_EQ(*profile.swipeEnd, (std::array<double, 2>{0.25, 0.75}));
  EXPECT_TRUE(profile.useStick);
  // The same profile is read into again while it still holds the point 0.25, 0.75. So "board" has
  // to clear that point, and merely leaving the field alone would fail the next check.
  ASSERT_TRUE(ReadPlayerProfile(Engine::Json::parse(R"({"swipeEnd": "board"})"), "p.json", profile, error));
  EXPECT_FALSE(profile.swipeEnd);
}

struct BadProfile {
  const char* json;
  std::string error;
};

// Each message gives the file, a JSON pointer to the field, what was expected and what was found.
// The limits differ in kind: 0 is refused for swipeInterval, whose range is above 0, while
// aimError may be 0. Adding a profile field changes the list at the end of the unknown-field
// message.
TEST(PlayerProfile, RefusesAFieldThatDoesNotFitAndKeepsTheProfile) {
  const BadProfile cases[] = {
      {R"([1])", "p.json: expected an object of profile fields, not an array"},
      {R"({"aimError": 2})", "p.json: /aimError: expected a number from 0 to 1, not the number 2"},
      {R"({"aimError": "0.1"})", "p.json: /aimError: expected a number from 0 to 1, not the string \"0.1\""},
      {R"({"swipeInterval": 0})", "p.json: /swipeInterval: expected a number above 0 to 60, not the number 0"},
      {R"({"swipeSeconds": 3})", "p.json: /swipeSeconds: expected a number above 0 to 2, not the number 3"},
      {R"({"reaction": -1})", "p.json: /reaction: expected a number from 0 to 10, not the number -1"},
      {R"({"timing": 11})", "p.json: /timing: expected a number from 0 to 10, not the number 11"},
      {R"({"timingDrift": 0})", "p.json: /timingDrift: expected a number above 0 to 1, not the number 0"},
      {R"({"swipes": 1})", "p.json: /swipes: expected true or false, not the number 1"},
      {R"({"swipeStart": [0.5]})",
       "p.json: /swipeStart: expected [x, y], each a fraction of the screen from 0 to 1, not an array"},
      {R"({"swipeStart": [0.5, 1.5]})",
       "p.json: /swipeStart: expected [x, y], each a fraction of the screen from 0 to 1, not an array"},
      {R"({"swipeEnd": "opponent"})",
       "p.json: /swipeEnd: expected \"board\" or [x, y], each a fraction of the screen from 0 to 1, not the string "
       "\"opponent\""},
      {R"({"aimErorr": 0.1})",
       "p.json: /aimErorr: unknown field; a profile has swipeInterval, intervalSpread, reaction, swipes, swipeStart, "
       "swipeEnd, swipeSeconds, aimError, stick, stickSeconds, stickDeflection, timing, timingDrift"},
  };
  for (const BadProfile& c : cases) {
    SCOPED_TRACE(c.json);
    PlayerProfile profile;
    // Set beforehand to show whether a refused read wrote anything. With {"aimError": 2}, storing
    // the number before checking its range would leave 2 here instead of 0.2.
    profile.aimError = 0.2;
    std::string error;
    EXPECT_FALSE(ReadPlayerProfile(Engine::Json::parse(c.json), "p.json", profile, error));
    EXPECT_EQ(error, c.error);
    EXPECT_DOUBLE_EQ(profile.aimError, 0.2) << "a refused file changes nothing";
  }
}

TEST(PlayerProfile, NamesAMissingOrBrokenFile) {
  TestSupport::TempFolder root;
  // The text stops after the colon, so the file exists but cannot be parsed. That separates this
  // case from "nobody", which has no file at all.
  root.Write("players/broken.json", "{\"aimError\": ");
  PlayerProfile profile;
  std::string error;
  EXPECT_FALSE(LoadPlayerProfile(root.Root(), "nobody", profile, error));
  EXPECT_EQ(error, "--profiles: no player profile \"nobody\" (there is no assets/players/nobody.json)");
  EXPECT_FALSE(LoadPlayerProfile(root.Root(), "broken", profile, error));
  // A result of 0 means the message begins with this path. The rest holds the reason for the
  // failure and is left open, apart from the ban on line breaks below.
  EXPECT_EQ(error.find("assets/players/broken.json: "), 0u) << error;
  EXPECT_EQ(error.find('\n'), std::string::npos) << "one line";
}

}  // namespace
}  // namespace App
