/*
 * Checks that haptic requests reach the installed backend and the trace unchanged, and that the
 * headless backend's record of them stays bounded. The first test walks one table of kinds and
 * compares it with the enum's numbers, the type registry, the backend's history and the trace. The
 * second calls the backend directly, without Haptics or a trace.
 */
#include "platform/media/haptics.h"

#include <sstream>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/assets/type_registry.h"
#include "platform/trace/trace.h"

using namespace Engine;

namespace {

// Game data stores kinds by number, so the order is part of the interface.
TEST(Haptics, EveryKindKeepsItsPlaceAndPassesThroughToTheBackend) {
  // A row's index is the number its kind must have, so a new kind needs its row at the matching
  // place.
  const std::pair<HapticKind, const char*> kinds[] = {
      {HapticKind::Selection, "Selection"},     {HapticKind::Success, "Success"},
      {HapticKind::Warning, "Warning"},         {HapticKind::Failure, "Failure"},
      {HapticKind::LightImpact, "LightImpact"}, {HapticKind::MediumImpact, "MediumImpact"},
      {HapticKind::HeavyImpact, "HeavyImpact"}, {HapticKind::RigidImpact, "RigidImpact"},
      {HapticKind::SoftImpact, "SoftImpact"},   {HapticKind::None, "None"},
  };
  const EnumInfo* registered = TypeRegistry::Instance().FindEnum("HapticKind");
  ASSERT_NE(registered, nullptr);
  // Equal sizes keep the indexing below in range and make a registered kind without a row here
  // fail.
  ASSERT_EQ(registered->values.size(), std::size(kinds));

  HeadlessHapticsBackend backend;
  std::ostringstream out;
  {
    HapticsBackendScope installed(backend);
    TraceSession session(out);
    Haptics::Initialize();
    for (std::size_t i = 0; i < std::size(kinds); ++i) {
      SCOPED_TRACE(kinds[i].second);
      EXPECT_EQ(static_cast<std::size_t>(kinds[i].first), i);
      EXPECT_EQ(registered->values[i], (std::pair<std::string, std::int64_t>(kinds[i].second, i)));
      Haptics::Play(kinds[i].first);
    }
  }
  EXPECT_EQ(backend.initializations, 1);
  ASSERT_EQ(backend.played.size(), std::size(kinds));
  std::istringstream lines(out.str());
  std::string line;
  // The trace is read in step with the calls: one line for Initialize, then one for each Play.
  std::getline(lines, line);
  EXPECT_THAT(line, ::testing::EndsWith(R"("kind":"haptic.init"})"));
  for (std::size_t i = 0; i < std::size(kinds); ++i) {
    EXPECT_EQ(backend.played[i], kinds[i].first);
    std::getline(lines, line);
    EXPECT_THAT(line, ::testing::EndsWith(std::string(R"("kind":"haptic.play","haptic":")") + kinds[i].second + "\"}"));
  }
}

// A long run keeps only the latest kinds, in order, and never grows past the limit.
TEST(HeadlessHaptics, TheHistoryKeepsTheLatestKindsWithinItsLimit) {
  HeadlessHapticsBackend backend;
  const std::size_t room = backend.played.capacity();
  // Enough requests to pass the limit several times over, with 7 more so that the run does not
  // stop on a multiple of it.
  const std::size_t requests = 3 * HeadlessHapticsBackend::HistoryLimit + 7;
  for (std::size_t i = 0; i < requests; ++i) {
    backend.Play(i % 2 ? HapticKind::Success : HapticKind::Failure, HapticOptions{});
  }
  EXPECT_LE(backend.played.size(), HeadlessHapticsBackend::HistoryLimit);
  // Old entries may be dropped in batches, as long as more than half the limit remains.
  EXPECT_GT(backend.played.size(), HeadlessHapticsBackend::HistoryLimit / 2);
  // An unchanged capacity shows that the vector never had to grow beyond the room it had at the
  // start.
  EXPECT_EQ(backend.played.capacity(), room);
  EXPECT_EQ(backend.played.back(), (requests - 1) % 2 ? HapticKind::Success : HapticKind::Failure);
  // Kinds alternate between requests, so the last two must differ if the order was kept.
  EXPECT_NE(backend.played[backend.played.size() - 2], backend.played.back());
}

}  // namespace
