#include "duel/random_phase.h"

#include <cmath>
#include <cstdint>
#include <set>
#include <utility>

#include <gtest/gtest.h>

#include "platform/core/random.h"
#include "platform/core/runtime.h"
#include "platform/core/scene.h"
#include "platform/core/transform.h"
#include "support/authored_game.h"

using namespace Engine;

namespace {

// A rail that runs from x 0 to x 4 in a 4 s loop, at one unit a second.
class SwayPhase : public TestSupport::AuthoredGameTest {
protected:
  SwayPhase() {
    assets.Write("project.json", R"({"scenes": ["Game"]})");
    assets.Write("animators/Sway.json", R"({"clips": [{"name": "Sway", "loop": true, "duration": 4,
      "tracks": [{"path": "", "property": "position", "keys": [{"time": 0, "value": [0, 0, 0]},
                                                               {"time": 4, "value": [4, 0, 0]}]}]}],
      "states": [{"name": "Sway", "clip": "Sway"}], "defaultState": "Sway"})");
    assets.Write("scenes/Game.json", R"({"objects": [{"id": "rail", "name": "Rail", "components": [
      {"type": "Animator", "controller": "animator:Sway"},
      {"type": "RandomPhase", "animator": "#rail/Animator", "loopSeconds": 4}]}]})");
  }

  // The offset drawn for `seed` and where the rail is after the first frame.
  std::pair<double, float> StartWith(std::uint64_t seed) {
    host.reset();
    StartAuthoredGame();
    Random::InitState(seed);
    Runtime().Frame(1.0 / 60.0);
    SceneObject* rail = Runtime().Scenes().GetSceneByName("Game")->FindObject("Rail");
    return {rail->GetComponent<RandomPhase>()->Offset(), rail->GetTransform().Position().x};
  }
};

TEST_F(SwayPhase, TheLoopStartsWhereTheSeedSaysAndTheSameSeedStartsItThereAgain) {
  std::set<double> offsets;
  for (const std::uint64_t seed : {1u, 2u, 3u, 4u}) {
    SCOPED_TRACE(seed);
    const auto [offset, x] = StartWith(seed);
    EXPECT_GE(offset, 0.0);
    EXPECT_LE(offset, 4.0);
    // The rail stands at its offset into the loop, plus the first frame's step (wrapped).
    const double expected = std::fmod(offset + 1.0 / 60.0, 4.0);
    EXPECT_NEAR(x, expected, 1e-3) << "the rail is moved on by the offset";
    EXPECT_EQ(StartWith(seed).first, offset);
    offsets.insert(offset);
  }
  EXPECT_GT(offsets.size(), 1u) << "other seeds, other phases";
}

}  // namespace
