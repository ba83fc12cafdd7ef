// The wallet, the level reports and the tutorials of the committed assets, driven by script calls
// through the headless runner on a save file, twice, as two sessions of one install.
#include <sstream>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/headless_command.h"
#include "support/temp_folder.h"
#include "support/text_lines.h"

namespace App {
namespace {

using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::Not;
using TestSupport::TempFolder;

using TestSupport::Lines;

class HeadlessEconomy : public ::testing::Test {
protected:
  HeadlessEconomy() {
    TempFolder::WriteFile(script, R"([
      {"at": 0, "call": "@TutorialManager.Show"},
      {"at": 0, "call": "@FennixReporter.OnGameStart"},
      {"at": 0.5, "call": "@Currency.AddCurrency", "args": [10]},
      {"at": 0.5, "call": "@FennixReporter.OnGameWon"}
    ])");
  }

  // One run of the script on the committed assets; the trace, or a failure with the messages.
  std::string Play(bool onSave) {
    CommandLine line;
    line.command = "headless";
    line.assetRoot = CARDDUEL_SOURCE_DIR "/assets";
    if (onSave) line.savePath = save;
    line.words = {"--script", script, "--seconds", "1"};
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(RunHeadlessCommand(line, out, err), 0) << err.str();
    return out.str();
  }

  TempFolder folder;
  const std::string script = folder.File("economy.json");
  const std::string save = folder.File("save/cardduel.db");
  const std::string history = folder.File("save/analytics.jsonl");
};

TEST_F(HeadlessEconomy, ReportsCoinsAndATutorialShownOncePerInstall) {
  const std::string first = Play(true);
  EXPECT_THAT(first, HasSubstr(R"("kind":"channel.raise","channel":"events/OnFirstTutorialShowed"})"));
  EXPECT_THAT(first, HasSubstr(R"("kind":"store.set","key":"tutorial_swipe","value":1})"));
  EXPECT_THAT(first, HasSubstr(R"("kind":"analytics.start","level":"Level0"})"));
  EXPECT_THAT(first, HasSubstr(R"("kind":"channel.raise","channel":"events/OnCurrencyChangedBy","payload":"10"})"));
  EXPECT_THAT(first, HasSubstr(R"("kind":"store.set","key":"currency","value":10})"));
  EXPECT_THAT(first,
              HasSubstr(R"("kind":"analytics.finish","completed":true,"score":10,"level":"Level0","properties":{}})"));

  std::vector<std::string> reports = Lines(TempFolder::ReadFile(history));
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_THAT(reports[0], HasSubstr(R"("event":"level.started","level":"Level0"})"));
  EXPECT_THAT(reports[1], HasSubstr(R"("event":"level.finished","completed":true,"score":10.0,"level":"Level0")"));
  EXPECT_THAT(reports[0], ::testing::MatchesRegex(R"(\{"time":"[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9:.]{12}Z",.*)"));

  // The second session: the tutorial stays quiet, the balance goes on from the stored 10, and the
  // history file grows.
  const std::string second = Play(true);
  EXPECT_THAT(second, Not(HasSubstr("OnFirstTutorialShowed")));
  EXPECT_THAT(second, Not(HasSubstr("tutorial_swipe")));
  EXPECT_THAT(second, HasSubstr(R"("kind":"store.set","key":"currency","value":20})"));
  EXPECT_THAT(second, HasSubstr(R"("score":20,"level":"Level0")"));
  reports = Lines(TempFolder::ReadFile(history));
  EXPECT_EQ(reports.size(), 4u);

  // A run on a save in memory starts afresh and keeps no history.
  const std::string inMemory = Play(false);
  EXPECT_THAT(inMemory, HasSubstr("OnFirstTutorialShowed"));
  EXPECT_THAT(inMemory, HasSubstr(R"("kind":"store.set","key":"currency","value":10})"));
  EXPECT_EQ(Lines(TempFolder::ReadFile(history)).size(), 4u);
}

}  // namespace
}  // namespace App
