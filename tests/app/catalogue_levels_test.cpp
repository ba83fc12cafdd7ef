// Every level of the committed catalogue, played as balance runs play it: it loads into the
// "Game" scene, no duel hits an engine error or runs out of time, and a careful player wins it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/balance_command.h"
#include "app/balance_results.h"
#include "app/command_line.h"
#include "app/validate_command.h"
#include "support/temp_folder.h"

namespace App {
namespace {

TEST(CatalogueLevels, EveryLevelValidatesAndACarefulPlayerWinsIt) {
  const std::string assets = CARDDUEL_SOURCE_DIR "/assets";
  {
    std::ostringstream said, err;
    ASSERT_EQ(RunValidateCommand(ParseCommandLine({"validate", assets}), said, err), 0) << said.str() << err.str();
  }

  TestSupport::TempFolder folder;
  const std::string out = folder.File("report");
  std::ostringstream said, err;
  ASSERT_EQ(RunBalanceCommand(ParseCommandLine({"--assets", assets, "balance", "--levels", "1-12", "--profiles",
                                                "careful", "--runs", "3", "--jobs", "4", "--out", out}),
                              said, err),
            0)
      << err.str();
  std::istringstream results(TestSupport::TempFolder::ReadFile(out + "/results.jsonl"));
  std::vector<int> wins(12, 0);
  int duels = 0;
  for (std::string line; std::getline(results, line); ++duels) {
    const std::optional<DuelRecord> record = ReadResultLine(line);
    ASSERT_TRUE(record) << line;
    ASSERT_GE(record->level, 1);
    ASSERT_LE(record->level, 12);
    EXPECT_EQ(record->result.errors, 0u) << line;
    EXPECT_NE(record->result.outcome, DuelOutcome::Draw) << line;
    if (record->result.outcome == DuelOutcome::Won) ++wins[record->level - 1];
  }
  EXPECT_EQ(duels, 36);
  for (int level = 1; level <= 12; ++level) EXPECT_GT(wins[level - 1], 0) << "level " << level;
}

}  // namespace
}  // namespace App
