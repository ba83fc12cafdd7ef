#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/command_line.h"
#include "app/headless_command.h"
#include "platform/slicing/slice_service.h"

namespace App {
namespace {

using ::testing::HasSubstr;

// FNV-1a: a short name for a whole trace in a failure message.
std::uint64_t Hash(const std::string& text) {
  std::uint64_t hash = 14695981039346656037ull;
  for (const char c : text) hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
  return hash;
}

// The first line where two traces part, for the message.
std::string FirstDifference(const std::string& a, const std::string& b) {
  std::istringstream left(a), right(b);
  std::string x, y;
  while (std::getline(left, x)) {
    if (!std::getline(right, y)) return "the second ends before: " + x;
    if (x != y) return x + "\n    against\n" + y;
  }
  return std::getline(right, y) ? "the first ends before: " + y : "none";
}

struct Traced {
  std::string trace;
  std::uint64_t hash = 0;
  int slowedJobs = 0;  // cuts the slowed worker took
};

// Level 1 of the shipped game, won by the committed example script, headless in this process.
// A slowed cut worker hands its pieces over frames later than a free one would if the game
// waited on the clock; the game must wait on the cut instead, so the trace cannot tell.
Traced PlayLevelOneWin(const std::string& seed, bool slowCuts) {
  const std::filesystem::path source(CARDDUEL_SOURCE_DIR);
  CommandLine line;
  line.command = "headless";
  line.assetRoot = (source / "assets").string();
  line.words = {"--script", (source / "docs/examples/win.json").string(), "--seconds", "10", "--seed", seed};
  std::ostringstream out, err;
  std::atomic<int> slowed{0};
  const int status = RunHeadlessCommand(line, out, err, [slowCuts, &slowed](Engine::Runtime&) {
    if (!slowCuts) return;
    Engine::SliceService::Current().Workers().SetBeforeEachJob([&slowed](const Engine::CutJob&) {
      ++slowed;
      std::this_thread::sleep_for(std::chrono::milliseconds(30));
    });
  });
  EXPECT_EQ(status, 0) << err.str();
  return {out.str(), Hash(out.str()), slowed.load()};
}

TEST(HeadlessDeterminism, TheSameSeedGivesTheSameTraceHoweverLongTheCutsTake) {
  const Traced first = PlayLevelOneWin("5", false);
  ASSERT_THAT(first.trace, HasSubstr(R"("channel":"events/OnGameWon")")) << "the script wins level 1";
  ASSERT_THAT(first.trace, HasSubstr(R"("kind":"slice.result")")) << "and cuts on the way";
  const Traced again = PlayLevelOneWin("5", false);
  EXPECT_EQ(again.hash, first.hash) << "played twice; first difference:\n" << FirstDifference(first.trace, again.trace);
  const Traced slowed = PlayLevelOneWin("5", true);
  EXPECT_GT(slowed.slowedJobs, 0) << "the slowed worker made the cuts";
  EXPECT_EQ(slowed.hash, first.hash) << "with the cut worker slowed; first difference:\n"
                                     << FirstDifference(first.trace, slowed.trace);
  const Traced otherSeed = PlayLevelOneWin("6", false);
  EXPECT_NE(otherSeed.hash, first.hash) << "another seed plays another game";
}

}  // namespace
}  // namespace App
