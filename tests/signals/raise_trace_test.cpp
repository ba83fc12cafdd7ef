/*
 * Opens a trace session over a string stream, raises channels and writes a variable, and checks
 * that one record per raise came out, in order. Lines drops whatever stands before "kind" in each
 * record, so the expected text doesn't depend on when the test ran.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

#include "platform/trace/trace.h"
#include "signals/base_variable.h"
#include "signals/game_event_base.h"

using namespace Corvane;
using ::testing::ElementsAre;

namespace {

// The lines written to a trace, without their frame and time.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  // A line without "kind" would make find return npos and substr throw std::out_of_range, which
  // fails the test.
  for (std::string line; std::getline(in, line);) lines.push_back(line.substr(line.find("\"kind\"")));
  return lines;
}

TEST(RaiseTrace, EveryRaiseWritesItsChannelAndPayload) {
  GameEvent won("OnGameWon");
  IntGameEvent scored("OnScore");
  SceneObjectGameEvent spawned("OnSpawned");
  FloatVariable aspect("Aspect");
  std::ostringstream out;
  {
    Engine::TraceSession session(out);
    won.Raise();
    scored.Raise(5);
    scored.Raise();
    spawned.Raise(nullptr);
    aspect.Value(0.75f);
  }
  EXPECT_THAT(Lines(out.str()),
              ElementsAre(R"("kind":"channel.raise","channel":"OnGameWon"})",
                          R"("kind":"channel.raise","channel":"OnScore","payload":"5"})",
                          R"("kind":"channel.raise","channel":"OnScore"})",
                          R"("kind":"channel.raise","channel":"OnSpawned","payload":"null"})",
                          R"("kind":"channel.raise","channel":"Aspect","payload":"0.75"})"));
}

}  // namespace
