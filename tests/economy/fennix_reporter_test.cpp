/*
 * Checks the analytics lines written when a game starts, is won or is lost. Numbers put in the
 * store reach the level system and the wallet through OnLoaded, and the reporter reads both at the
 * moment it is called. A trace session turns the calls into text in a string stream, and it sits
 * in a block of its own so that it is closed before the text is compared. The last test leaves the
 * reporter unconnected and looks at the validator's findings and at the line that still goes out.
 */
#include "economy/fennix_reporter.h"

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "economy/currency.h"
#include "levels/level.h"
#include "levels/level_system.h"
#include "platform/assets/type_registry.h"
#include "platform/assets/validator.h"
#include "platform/store/save_store.h"
#include "platform/trace/trace.h"
#include "support/text_lines.h"

using BraskFramework::Game::LevelSystem::Level;
using BraskGame::LevelSystem::LevelSystem;
using Framework::Game::Currency::Currency;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

using TestSupport::Lines;

// A reporter over a one-chapter catalogue and a wallet, both on an in-memory store.
class Reporter : public ::testing::Test {
protected:
  Reporter() {
    LevelSystem::SubLevel chapter;
    // The chapter refers to the fixture's own levels by address, so they are declared before the
    // catalogue and outlive it.
    chapter.levels.emplace_back(&first);
    chapter.levels.emplace_back(&second);
    levels.levels.push_back(chapter);
    reporter.currency = &wallet;
    reporter.levels = &levels;
  }

  // Loads both assets from a store holding these values.
  void Load(int running, int balance) {
    // Both keys are written before either OnLoaded call, since loading is what carries them into
    // the assets.
    store->SetInt("virtualLevel", running);
    store->SetInt("currency", balance);
    levels.OnLoaded();
    wallet.OnLoaded();
  }

  std::unique_ptr<Engine::SaveStore> store = Engine::SaveStore::OpenInMemory();
  Engine::SaveStore::CurrentScope scope{*store};
  Level first{"Level1"};
  Level second{"Level2"};
  LevelSystem levels{"LevelSystem"};
  Currency wallet{"Currency"};
  FennixReporter reporter{"FennixReporter"};
};

TEST_F(Reporter, ReportsNameTheRunningNumberAndScoreTheBalanceAtTheCall) {
  // A pointer to the member function lets one table cover the three callbacks. The level name is
  // built from the running number and not from an asset: 12 gives "Level12" although the catalogue
  // has two levels, and -1 gives "Level-1".
  struct Case {
    std::string name;
    int running, balance;
    void (FennixReporter::*call)();
    std::string line;
  };
  // clang-format off
  const std::vector<Case> cases = {
      {"first level lost", 0, 0, &FennixReporter::OnGameLost,
       R"("kind":"analytics.finish","completed":false,"score":0,"level":"Level0","properties":{}})"},
      {"running number 12 won", 12, 340, &FennixReporter::OnGameWon,
       R"("kind":"analytics.finish","completed":true,"score":340,"level":"Level12","properties":{}})"},
      {"moved back before the first level", -1, 5, &FennixReporter::OnGameStart,
       R"("kind":"analytics.start","level":"Level-1"})"},
      {"a negative balance", 3, -20, &FennixReporter::OnGameLost,
       R"("kind":"analytics.finish","completed":false,"score":-20,"level":"Level3","properties":{}})"},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Load(c.running, c.balance);
    // A new stream for each case, so the check below accepts one line and nothing left from the
    // case before.
    std::ostringstream out;
    {
      Engine::TraceSession session(out);
      (reporter.*c.call)();
    }
    // No frames run in this test, so frame and time are zero and the whole line can be compared
    // exactly.
    EXPECT_THAT(Lines(out.str()), ElementsAre(R"({"frame":0,"time":0.000000,)" + c.line));
  }
}

TEST_F(Reporter, TheNameIsReadAtTheCallSoAMoveBeforeTheReportNamesTheNextLevel) {
  Load(0, 0);
  std::ostringstream out;
  {
    Engine::TraceSession session(out);
    reporter.OnGameStart();
    wallet.AddCurrency(10);
    reporter.OnGameWon();
    // The running number goes from 0 to 1 here. The same win reported again is now filed under
    // Level1, so code that reports a result has to do so before it moves on.
    levels.ProceedToNextLevel();
    reporter.OnGameWon();
  }
  const std::vector<std::string> lines = Lines(out.str());
  // Stops the test on a wrong count, because the lines are read by index afterwards.
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_THAT(lines[0], HasSubstr(R"("level":"Level0")"));
  EXPECT_THAT(lines[1], HasSubstr(R"("score":10,"level":"Level0")"));
  EXPECT_THAT(lines[2], HasSubstr(R"("level":"Level1")"));
}

TEST_F(Reporter, TheValidatorAsksForTheWalletAndTheLevelSystem) {
  FennixReporter bare{"Bare"};
  const Engine::TypeInfo* type = Engine::TypeRegistry::Instance().Find("FennixReporter");
  ASSERT_NE(type, nullptr);
  Engine::LoadReport report;
  // The base pointer is empty because the reporter is the root of its own file, so the issues read
  // "/currency" and "/levels".
  Engine::ValidationContext context(report, "assets/data/FennixReporter.json", "");
  Engine::CheckInstance(*type, static_cast<const Engine::Object*>(&bare), context);
  ASSERT_EQ(report.Count(), 2u) << report.Format();
  EXPECT_EQ(report.Issues()[0].pointer, "/currency");
  EXPECT_EQ(report.Issues()[1].pointer, "/levels");

  // Unwired, the reports still go out with what can be named.
  std::ostringstream out;
  {
    Engine::TraceSession session(out);
    bare.OnGameLost();
  }
  // Without a wallet the score is 0, and without a level system the name is the bare word "Level"
  // with no number.
  EXPECT_THAT(out.str(), HasSubstr(R"("score":0,"level":"Level")"));
}

}  // namespace
