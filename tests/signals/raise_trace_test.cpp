#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>

#include "signals/base_variable.h"
#include "signals/game_event_base.h"
#include "signals/raise_trace.h"

using namespace Corvane;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

std::vector<std::string>& Records() {
  static std::vector<std::string> records;
  return records;
}

void Collect(std::string_view channel, const std::string_view* payload) {
  Records().push_back(std::string(channel) + (payload ? " " + std::string(*payload) : std::string()));
}

// Turns the records on for one test and off again after it.
class RaiseTraces : public ::testing::Test {
protected:
  RaiseTraces() {
    Records().clear();
    RaiseTrace::SetWriter(&Collect);
  }
  ~RaiseTraces() override { RaiseTrace::SetWriter(nullptr); }
};

TEST_F(RaiseTraces, EveryRaiseWritesItsChannelAndPayload) {
  GameEvent won("OnGameWon");
  IntGameEvent scored("OnScore");
  SceneObjectGameEvent spawned("OnSpawned");
  FloatVariable aspect("Aspect");
  won.Raise();
  scored.Raise(5);
  scored.Raise();
  spawned.Raise(nullptr);
  aspect.Value(0.75f);
  EXPECT_THAT(Records(), ElementsAre("OnGameWon", "OnScore 5", "OnScore", "OnSpawned null", "Aspect 0.75"));
}

TEST_F(RaiseTraces, NothingIsWrittenWhileTheTraceIsOff) {
  RaiseTrace::SetWriter(nullptr);
  EXPECT_FALSE(RaiseTrace::On());
  IntGameEvent scored("OnScore");
  scored.Raise(5);
  EXPECT_THAT(Records(), IsEmpty());
}

}  // namespace
