/*
 * Checks that starting, winning or losing a session first sets the two flags and then raises the
 * matching channels, in a fixed order and whatever the state was before. The fixture subscribes to
 * all four channels and writes down the flags as each receiver sees them, so one list of strings
 * shows both the order of the raises and the state during them. Further tests cover receivers that
 * call back in or throw, calls bound by name through the type registry, and the validator's demand
 * for all four channels.
 */
#include "session/game_manager.h"

#include <stdexcept>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/assets/read_context.h"
#include "platform/assets/type_registry.h"
#include "platform/assets/validator.h"
#include "signals/game_event_base.h"
#include "support/temp_folder.h"

using BraskGame::GameManager;
using Corvane::GameEvent;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

namespace {

// A session wired to four channels; every receiver writes "channel(started,ended)" as it runs.
class Session : public ::testing::Test {
protected:
  Session() {
    manager.onGameStarted = &started;
    manager.onGameWon = &won;
    manager.onGameLost = &lost;
    manager.onGameEnded = &ended;
    for (GameEvent* channel : {&started, &won, &lost, &ended}) Hear(*channel, channel->Name());
  }

  // The label is copied into the receiver, while the flags are read each time it runs. That is why
  // an entry shows the state during the raise, not the state at subscription.
  void Hear(GameEvent& channel, const std::string& label) {
    channel.Subscribe([this, label](const Engine::Rx::Unit&) { heard.push_back(label + Flags()); });
  }
  std::string Flags() const {
    return std::string("(") + (manager.IsGameStarted() ? "started" : "-") + "," +
           (manager.IsGameEnded() ? "ended" : "-") + ")";
  }

  GameEvent started{"started"}, won{"won"}, lost{"lost"}, ended{"ended"};
  GameManager manager{"GameManager"};
  std::vector<std::string> heard;
};

TEST_F(Session, EachCallSetsTheFlagsThenRaisesWhateverTheStateWas) {
  enum Call { Start, Win, Lose };
  struct Case {
    const char* name;
    std::vector<Call> calls;
    std::vector<std::string> heard;
    std::string flags;
  };
  // A win or a loss clears the started flag, and a start clears the ended flag, so the two are not
  // seen set together. Repeated calls are not filtered: losing after a win raises "lost" and then
  // "ended" a second time.
  const std::vector<Case> cases = {
      {"start", {Start}, {"started(started,-)"}, "(started,-)"},
      {"win without a start", {Win}, {"won(-,ended)", "ended(-,ended)"}, "(-,ended)"},
      {"lose", {Start, Lose}, {"started(started,-)", "lost(-,ended)", "ended(-,ended)"}, "(-,ended)"},
      {"win then lose",
       {Win, Lose},
       {"won(-,ended)", "ended(-,ended)", "lost(-,ended)", "ended(-,ended)"},
       "(-,ended)"},
      {"start twice", {Start, Start}, {"started(started,-)", "started(started,-)"}, "(started,-)"},
      {"a new session after an ended one",
       {Lose, Start},
       {"lost(-,ended)", "ended(-,ended)", "started(started,-)"},
       "(started,-)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // All cases share one manager, so its flags and the record are put back before each.
    manager.SetIsGameStarted(false);
    manager.SetIsGameEnded(false);
    heard.clear();
    for (Call call : c.calls) {
      if (call == Start) manager.StartGame();
      if (call == Win) manager.WinGame();
      if (call == Lose) manager.LoseGame();
    }
    EXPECT_THAT(heard, ElementsAreArray(c.heard));
    EXPECT_EQ(Flags(), c.flags);
  }
}

TEST_F(Session, EveryReceiverOfTheOutcomeRunsBeforeAnyReceiverOfTheEnd) {
  // These join after the fixture's receivers. Both receivers of "won" must still run before the
  // first one of "ended".
  Hear(won, "won again");
  Hear(ended, "ended again");
  manager.WinGame();
  EXPECT_THAT(heard, ElementsAre("won(-,ended)", "won again(-,ended)", "ended(-,ended)", "ended again(-,ended)"));
}

TEST_F(Session, AReceiverThatCallsBackInFinishesItsCallBeforeTheOuterRaiseGoesOn) {
  // The first subscriber of "won" loses the game; the second one then already sees it lost.
  GameEvent reentrantWon("won");
  manager.onGameWon = &reentrantWon;
  reentrantWon.Subscribe([this](const Engine::Rx::Unit&) {
    heard.push_back("won" + Flags());
    manager.LoseGame();
  });
  Hear(reentrantWon, "won later");
  manager.WinGame();
  // The inner LoseGame raises "lost" and "ended" completely before "won later" gets its turn. The
  // outer WinGame then raises its own "ended", so that channel is heard twice.
  EXPECT_THAT(heard,
              ElementsAre("won(-,ended)", "lost(-,ended)", "ended(-,ended)", "won later(-,ended)", "ended(-,ended)"));

  // A receiver of the start that wins at once: the start's later receivers see the ended state.
  heard.clear();
  manager.onGameWon = &won;
  GameEvent reentrantStarted("started");
  manager.onGameStarted = &reentrantStarted;
  reentrantStarted.Subscribe([this](const Engine::Rx::Unit&) { manager.WinGame(); });
  Hear(reentrantStarted, "started later");
  manager.StartGame();
  // The inner win has already replaced the started flag when the later receiver runs, and
  // StartGame does not set it again afterwards.
  EXPECT_THAT(heard, ElementsAre("won(-,ended)", "ended(-,ended)", "started later(-,ended)"));
  EXPECT_EQ(Flags(), "(-,ended)");
}

TEST_F(Session, AFailingReceiverEndsTheRaiseAfterTheFlagsWereSet) {
  // Subscribed after the fixture's receiver, which therefore still writes its line before this one
  // throws.
  won.Subscribe([](const Engine::Rx::Unit&) { throw std::runtime_error("receiver failed"); });
  EXPECT_THROW(manager.WinGame(), std::runtime_error);
  EXPECT_EQ(Flags(), "(-,ended)");
  EXPECT_THAT(heard, ElementsAre("won(-,ended)")) << "the ended channel is not raised";
}

TEST_F(Session, AuthoredWiringCanCallEachOperation) {
  const Engine::TypeInfo* type = Engine::TypeRegistry::Instance().Find("GameManager");
  ASSERT_NE(type, nullptr);
  const struct {
    const char* call;
    const char* heard;
  } calls[] = {{"StartGame", "started(started,-)"}, {"WinGame", "won(-,ended)"}, {"LoseGame", "lost(-,ended)"}};
  for (const auto& c : calls) {
    SCOPED_TRACE(c.call);
    const Engine::OperationInfo* operation = Engine::TypeRegistry::Instance().FindOperation(*type, c.call);
    ASSERT_NE(operation, nullptr);
    Engine::LoadReport report;
    Engine::ReadContext context(report, "wiring", nullptr);
    // The empty argument list matches operations without parameters. The result is a callable that
    // takes the target object.
    const auto call = operation->bindArguments(Engine::Json::array(), context);
    ASSERT_TRUE(call) << report.Format();
    heard.clear();
    call(manager);
    ASSERT_FALSE(heard.empty());
    // Only the first entry is compared, because a win or a loss also raises "ended". The flags
    // carry over between calls, but each call sets both, so the order of the calls does not
    // matter.
    EXPECT_EQ(heard.front(), c.heard);
  }
}

TEST(SessionAuthoring, TheValidatorAsksForAllFourChannels) {
  TestSupport::TempFolder assets;
  assets.Write("project.json", R"({"scenes": ["Game"]})");
  assets.Write("scenes/Game.json", R"({"objects": []})");
  assets.Write("data/GameManager.json", R"({"type": "GameManager"})");
  Engine::LoadReport report;
  Engine::ValidateAssetRoot(assets.Root(), report);
  std::vector<std::string> pointers;
  for (const auto& issue : report.Issues()) pointers.push_back(issue.pointer);
  // The asset names its type and nothing else, so each unset channel gives one issue. The exact
  // match also means that the project and scene files add none.
  EXPECT_THAT(pointers, ElementsAre("/onGameStarted", "/onGameWon", "/onGameLost", "/onGameEnded")) << report.Format();
}

}  // namespace
