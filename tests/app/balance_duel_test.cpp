/*
 * Plays whole duels in process with a simulated player and checks both the result and the recorded
 * finger events. The Duel helper loads a profile and the assets, derives the seed from level and
 * profile, and plays to the end or the cap in its constructor, so a test only reads what is left
 * in its members. Finger 0 makes the swipes and finger 1 holds the stick, and OfFinger separates
 * the two before their positions and times are checked. The last test looks at the seeds alone and
 * plays no duel.
 */
#include "app/balance_duel.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/assets/asset_database.h"
#include "platform/core/random.h"

namespace App {
namespace {

// One duel on the repository's own assets, loaded afresh for it as a balance worker has them.
struct Duel {
  // A negative timing keeps the profile's own value, because 0 is a real setting that a test asks
  // for.
  Duel(const std::string& profileName, int level, double capSeconds = 300.0, double timing = -1.0) {
    std::string error;
    // googletest's fatal assertions cannot be used in a constructor, so a failed load is reported
    // and the duel is still played.
    EXPECT_TRUE(LoadPlayerProfile(CARDDUEL_SOURCE_DIR "/assets", profileName, profile, error)) << error;
    if (timing >= 0.0) profile.timing = timing;
    // The generator is shared by the whole process, so it is reset here to keep an earlier duel
    // from affecting this one.
    Engine::Random::InitState(0);
    Engine::LoadReport report;
    EXPECT_TRUE(assets.LoadAll(report, false)) << report.Format();
    DuelSetup setup;
    setup.assets = &assets;
    setup.level = level;
    setup.profile = &profile;
    // The seed comes from the profile's name and not its values, so two duels that differ only in
    // timing get the same seed.
    setup.seed = DuelSeed(0, level, profileName, 0);
    setup.capSeconds = capSeconds;
    result = PlayDuel(setup, &events);
  }

  // The pointers lead into this duel's events, so they are valid only while the Duel lives. They
  // keep the order of the events.
  std::vector<const PlayerEvent*> OfFinger(int finger) const {
    std::vector<const PlayerEvent*> found;
    for (const PlayerEvent& event : events) {
      if (event.finger == finger) found.push_back(&event);
    }
    return found;
  }

  Engine::AssetDatabase assets{CARDDUEL_SOURCE_DIR "/assets"};
  PlayerProfile profile;
  std::vector<PlayerEvent> events;
  DuelResult result;
};

TEST(BalanceDuel, ACarefulPlayerWinsLevelOneWithThreeScoresAtItsRhythm) {
  const Duel duel("careful", 1);
  const DuelResult& r = duel.result;
  EXPECT_EQ(r.outcome, DuelOutcome::Won);
  EXPECT_EQ(r.errors, 0u);
  EXPECT_EQ(r.scores, 3);
  EXPECT_GE(r.throws, 3);
  // A swipe need not become a throw, so there may be more swipes than throws but not fewer.
  EXPECT_GE(r.swipes, r.throws);
  EXPECT_LT(r.opponentScores, 3);
  EXPECT_GT(r.seconds, 2.0);
  EXPECT_LT(r.seconds, 60.0);
  EXPECT_GT(r.startedAt, 0.0) << "the start tap comes after the player's reaction";

  // The start tap first, then swipes: down at the start point, up a swipe's time later, and the
  // next one no sooner than the shortest interval.
  ASSERT_FALSE(duel.events.empty());
  EXPECT_EQ(duel.events.front().kind, PlayerEvent::Kind::Tap);
  const std::vector<const PlayerEvent*> swipe = duel.OfFinger(0);
  // Far enough in the past that the first swipe passes the interval check.
  double lastDown = -1e9;
  int downs = 0;
  // Index 0 is the start tap, so the swipes begin at 1.
  for (std::size_t i = 1; i < swipe.size(); ++i) {
    if (swipe[i]->kind != PlayerEvent::Kind::Down) continue;
    ++downs;
    EXPECT_FLOAT_EQ(swipe[i]->position.x, 540.0f);
    EXPECT_FLOAT_EQ(swipe[i]->position.y, 192.0f);
    // The spread can shorten the wait: an interval of 1 s with a spread of 0.2 allows swipes 0.8 s
    // apart. The 1e-9 absorbs rounding.
    EXPECT_GE(swipe[i]->at - lastDown, duel.profile.swipeInterval * (1.0 - duel.profile.intervalSpread) - 1e-9);
    lastDown = swipe[i]->at;
    // Each down needs an event after it, and the test must stop here if there is none, as the next
    // lines read it.
    ASSERT_LT(i + 1, swipe.size());
    EXPECT_EQ(swipe[i + 1]->kind, PlayerEvent::Kind::Up);
    EXPECT_NEAR(swipe[i + 1]->at - swipe[i]->at, duel.profile.swipeSeconds, 1.0 / 60.0 + 1e-9);
  }
  EXPECT_EQ(downs, r.swipes);
  EXPECT_TRUE(duel.OfFinger(1).empty()) << "level 1 has no stick to steer with";
}

TEST(BalanceDuel, AnIdlePlayerOnlyTapsToStartAndLoses) {
  const Duel duel("idle", 3);
  EXPECT_EQ(duel.result.outcome, DuelOutcome::Lost);
  EXPECT_EQ(duel.result.opponentScores, 3);
  EXPECT_EQ(duel.result.throws, 0);
  EXPECT_EQ(duel.result.swipes, 0);
  ASSERT_EQ(duel.events.size(), 1u);
  EXPECT_EQ(duel.events[0].kind, PlayerEvent::Kind::Tap);
  EXPECT_FLOAT_EQ(duel.events[0].position.x, 540.0f);
  EXPECT_FLOAT_EQ(duel.events[0].position.y, 960.0f);
}

TEST(BalanceDuel, OnALevelWithAStickTheSecondFingerHoldsItAndSwaysBothWays) {
  const Duel duel("careful", 3);
  const std::vector<const PlayerEvent*> stick = duel.OfFinger(1);
  ASSERT_GE(stick.size(), 2u);
  EXPECT_EQ(stick[0]->kind, PlayerEvent::Kind::Down);
  bool left = false, right = false;
  for (std::size_t i = 1; i < stick.size(); ++i) {
    if (stick[i]->kind != PlayerEvent::Kind::Move) continue;
    left = left || stick[i]->position.x < stick[0]->position.x;
    right = right || stick[i]->position.x > stick[0]->position.x;
  }
  EXPECT_TRUE(left);
  // The player goes left first, so a short duel may end before the turn. With stickSeconds at 2, a
  // duel under 3 s passes without a move to the right.
  EXPECT_TRUE(duel.result.seconds < duel.profile.stickSeconds + 1.0 || right) << "it turns after stickSeconds";
}

// Where the board was across the screen at each swipe's finger down, until the first score: the
// character then walks on and the board shows larger and higher.
std::vector<float> BoardAcrossAtSwipes(const Duel& duel) {
  std::vector<float> across;
  std::optional<float> height;
  for (const PlayerEvent* event : duel.OfFinger(0)) {
    // Swipes recorded without a board position are skipped, so the result can be shorter than the
    // number of swipes.
    if (event->kind != PlayerEvent::Kind::Down || !event->board) continue;
    if (!height) height = event->board->y;
    // The first board seen sets the height; a change of more than 1 ends the list, because later
    // positions belong to another view.
    if (std::abs(event->board->y - *height) > 1.0f) break;
    across.push_back(event->board->x);
  }
  return across;
}

TEST(BalanceDuel, ATimingPlayerSwipesAsTheSwayNearsATurnWhereABeatPlayerAlsoSwipesMidway) {
  // Level 6's board sways wide with no stick to move the camera. Waiting up to 3 s, longer than
  // half a loop, the timing player never has to give up and throw on the beat.
  const Duel timed("careful", 6, 40.0, 3.0);
  const Duel beat("careful", 6, 40.0, 0.0);
  const std::vector<float> timedAcross = BoardAcrossAtSwipes(timed);
  const std::vector<float> beatAcross = BoardAcrossAtSwipes(beat);
  // These also keep the list below from being empty, as minmax_element would then give iterators
  // that cannot be read.
  ASSERT_GE(timedAcross.size(), 2u);
  ASSERT_GE(beatAcross.size(), 4u);
  std::vector<float> all = timedAcross;
  all.insert(all.end(), beatAcross.begin(), beatAcross.end());
  const auto [least, most] = std::minmax_element(all.begin(), all.end());
  // Both players' positions are pooled to estimate the sway. Positions from 200 to 800 give a
  // middle of 500 and a reach of 300, so a swipe counts as near a turn below 350 or above 650.
  const float middle = (*least + *most) / 2.0f;
  const float reach = (*most - *least) / 2.0f;
  ASSERT_GT(reach, 100.0f) << "the board sways across the screen";
  auto outOfTheMiddle = [&](float x) { return std::abs(x - middle) > 0.5f * reach; };
  for (const float x : timedAcross) EXPECT_TRUE(outOfTheMiddle(x)) << "swiped with the board at " << x;
  EXPECT_FALSE(std::all_of(beatAcross.begin(), beatAcross.end(), outOfTheMiddle))
      << "on its beat the player also swipes as the board crosses the middle";
  EXPECT_GE(timed.result.scores, beat.result.scores);
}

TEST(BalanceDuel, ADuelStillGoingAtTheCapIsADraw) {
  // Three seconds are too few for the opponent to reach the three scores that would end the duel
  // against an idle player.
  const Duel duel("idle", 1, 3.0);
  EXPECT_EQ(duel.result.outcome, DuelOutcome::Draw);
  EXPECT_DOUBLE_EQ(duel.result.seconds, 3.0);
}

TEST(BalanceDuel, EachDuelHasItsOwnSeed) {
  const std::uint64_t seed = DuelSeed(7, 1, "careful", 0);
  EXPECT_EQ(seed, DuelSeed(7, 1, "careful", 0));
  // Each of these changes just one argument, in turn the base seed, the level, the profile and the
  // run, so every one of them must count.
  for (const std::uint64_t other : {DuelSeed(8, 1, "careful", 0), DuelSeed(7, 2, "careful", 0),
                                    DuelSeed(7, 1, "casual", 0), DuelSeed(7, 1, "careful", 1)}) {
    EXPECT_NE(seed, other);
  }
  EXPECT_NE(PlayerSeed(seed), seed) << "the player's draws are not the game's";
}

}  // namespace
}  // namespace App
