#include "platform/tween/tween.h"

#include <string>
#include <utility>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/core/time.h"
#include "platform/tween/tween_manager.h"
#include "support/runtime_fixture.h"

using ::testing::ElementsAre;
using namespace Engine;
using TestSupport::RuntimeTest;

namespace {

struct Holder final : Component {
  float value = 0.0f;
  int writes = 0;
};

// One float on a component, tweened linearly unless a test says otherwise. Frames are 1/60 s,
// so a one-second tween has moved n/60 of the way after n frames.
class Tweens : public RuntimeTest {
protected:
  Tween ValueTo(float end, float duration = 1.0f) { return ValueTo(holder, end, duration); }
  static Tween ValueTo(Holder& target, float end, float duration) {
    Holder* h = &target;
    return Tween::To(
               target, [h] { return h->value; },
               [h](float v) {
                 h->value = v;
                 ++h->writes;
               },
               end, duration)
        .SetEase(Ease::Linear);
  }

  Holder& holder = scene.CreateObject("Holder").AddComponent<Holder>();
};

TEST_F(Tweens, ReadTheStartValueInTheirFirstStep) {
  holder.value = 2.0f;
  ValueTo(10.0f);
  // Whatever happens to the value before the first step is where the tween starts from.
  holder.value = 4.0f;
  EXPECT_EQ(holder.writes, 0);
  Frames(30);
  EXPECT_NEAR(holder.value, 7.0f, 1e-4f);
}

TEST_F(Tweens, RelativeEndIsAddedToTheStartValueOfTheFirstStep) {
  holder.value = 3.0f;
  ValueTo(5.0f).SetRelative();
  holder.value = 1.0f;
  Frames(60);
  EXPECT_FLOAT_EQ(holder.value, 6.0f);
}

TEST_F(Tweens, UseQuadraticEaseOutByDefault) {
  holder.value = 0.0f;
  Tween::To(
      holder, [this] { return holder.value; }, [this](float v) { holder.value = v; }, 10.0f, 1.0f);
  Frames(30);
  EXPECT_NEAR(holder.value, 7.5f, 1e-4f);
}

TEST_F(Tweens, RunOnScaledGameTime) {
  struct Case {
    float timeScale;
    float duration;
    int frames;  // frames until the tween completes
  };
  const Case cases[] = {{1.0f, 1.0f, 60}, {0.5f, 1.0f, 120}, {2.0f, 1.0f, 30}, {1.0f, 0.8f, 48}, {1.0f, 0.0f, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "scale " << c.timeScale << " duration " << c.duration);
    Time::SetTimeScale(c.timeScale);
    holder.value = 0.0f;
    int completions = 0;
    ValueTo(10.0f, c.duration).OnComplete([&] { ++completions; });
    Frames(c.frames - 1);
    EXPECT_EQ(completions, 0);
    EXPECT_LT(holder.value, 10.0f);
    Frames(1);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(holder.value, 10.0f);
  }
}

TEST_F(Tweens, PauseWhileGameTimeStands) {
  ValueTo(10.0f);
  Frames(30);
  Time::SetTimeScale(0.0f);
  Frames(100);
  EXPECT_NEAR(holder.value, 5.0f, 1e-4f);
}

struct LoopCase {
  const char* name;
  int loops;
  LoopType type;
  Ease ease;
  std::vector<std::pair<int, float>> samples;  // frame, value after it
  int completeFrame;
  float finalValue;
};
// The name only: the default print is a byte dump with the samples' heap address in it, which
// would change the test's name from run to run.
void PrintTo(const LoopCase& c, std::ostream* os) { *os << c.name; }

class Loops : public Tweens, public ::testing::WithParamInterface<LoopCase> {};

TEST_P(Loops, FollowTheirType) {
  const LoopCase& c = GetParam();
  int completions = 0;
  int completedAt = -1;
  int frame = 0;
  ValueTo(10.0f).SetLoops(c.loops, c.type).SetEase(c.ease).OnComplete([&] {
    ++completions;
    completedAt = frame;
  });
  for (const auto& [sampleFrame, expected] : c.samples) {
    while (frame < sampleFrame) {
      ++frame;
      Frames(1);
    }
    EXPECT_NEAR(holder.value, expected, 1e-3f) << "after frame " << frame;
  }
  while (frame < c.completeFrame + 60) {
    ++frame;
    Frames(1);
  }
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(completedAt, c.completeFrame);
  EXPECT_EQ(holder.value, c.finalValue);
}

INSTANTIATE_TEST_SUITE_P(
    Tweens, Loops,
    ::testing::Values(
        LoopCase{"YoyoTwiceEndsAtTheStart", 2, LoopType::Yoyo, Ease::Linear, {{30, 5}, {60, 10}, {90, 5}}, 120, 0},
        LoopCase{"YoyoOnceStaysAtTheEnd", 1, LoopType::Yoyo, Ease::Linear, {{30, 5}}, 60, 10},
        LoopCase{"YoyoThriceEndsAtTheEnd", 3, LoopType::Yoyo, Ease::Linear, {{90, 5}, {150, 5}}, 180, 10},
        LoopCase{
            "RestartJumpsBackToTheStart", 2, LoopType::Restart, Ease::Linear, {{30, 5}, {60, 0}, {90, 5}}, 120, 10},
        // The way back is the way out played backwards: a quarter into it the value is where
        // the way out was at three quarters.
        LoopCase{"YoyoReversesTheEase", 2, LoopType::Yoyo, Ease::OutQuad, {{15, 4.375f}, {75, 9.375f}}, 120, 0},
        LoopCase{"ZeroLoopsPlayOnce", 0, LoopType::Yoyo, Ease::Linear, {{30, 5}}, 60, 10}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(Tweens, EndlessLoopsNeverComplete) {
  bool completed = false;
  ValueTo(10.0f).SetLoops(-1, LoopType::Yoyo).OnComplete([&] { completed = true; });
  Frames(600);  // ten legs: back at the start
  EXPECT_NEAR(holder.value, 0.0f, 1e-3f);
  Frames(30);
  EXPECT_NEAR(holder.value, 5.0f, 1e-3f);
  Frames(60);
  EXPECT_NEAR(holder.value, 5.0f, 1e-3f);
  EXPECT_FALSE(completed);
}

TEST_F(Tweens, KillStopsWhereTheValueIsWithoutCompleting) {
  bool completed = false;
  Tween tween = ValueTo(10.0f).OnComplete([&] { completed = true; });
  Frames(30);
  tween.Kill();
  Frames(60);
  EXPECT_NEAR(holder.value, 5.0f, 1e-4f);
  EXPECT_FALSE(completed);
  EXPECT_FALSE(tween.IsActive());
}

TEST_F(Tweens, StopUntouchedWhenTheirTargetIsDestroyed) {
  // Frees the holder in the middle of the tween: any later write is a use after free.
  bool completed = false;
  Tween tween = ValueTo(10.0f).OnComplete([&] { completed = true; });
  Frames(10);
  Destroy(holder.GetSceneObject());
  Frames(100);
  EXPECT_FALSE(completed);
  EXPECT_FALSE(tween.IsActive());
  EXPECT_EQ(TweenManager::Current().ActiveCount(), 0u);
}

TEST_F(Tweens, NeverStartOnATargetDestroyedBeforeTheirFirstStep) {
  Tween tween = ValueTo(10.0f);
  Destroy(holder.GetSceneObject());
  runtime.ProcessDestructions();
  // Reading the start value now would read freed memory.
  Frames(1);
  EXPECT_FALSE(tween.IsActive());
}

TEST_F(Tweens, KeptAliveRestartWithTheirFirstStartAndEnd) {
  int completions = 0;
  Tween tween = ValueTo(5.0f).SetRelative().SetKeepAlive().OnComplete([&] { ++completions; });
  Frames(60);
  EXPECT_TRUE(tween.IsComplete());
  EXPECT_EQ(holder.value, 5.0f);

  holder.value = 100.0f;
  tween.Restart();
  EXPECT_TRUE(tween.IsPlaying());
  Frames(30);
  EXPECT_NEAR(holder.value, 2.5f, 1e-4f);
  Frames(30);
  EXPECT_EQ(holder.value, 5.0f);
  EXPECT_EQ(completions, 2);
  EXPECT_TRUE(tween.IsActive());
}

TEST_F(Tweens, RecycleFinishedTweensAndIgnoreStaleHandles) {
  Tween first = ValueTo(10.0f, 0.5f);
  Frames(30);
  EXPECT_FALSE(first.IsActive());

  Holder& other = scene.CreateObject("Other").AddComponent<Holder>();
  Tween second = ValueTo(other, 10.0f, 1.0f);
  ASSERT_EQ(second.Index(), first.Index()) << "the finished tween's slot should be reused";
  first.SetLoops(3).SetRelative().SetEase(Ease::InBack).OnComplete([] { FAIL(); });
  first.Restart();
  first.Kill();
  EXPECT_FALSE(first.IsActive());
  EXPECT_TRUE(second.IsPlaying());
  Frames(60);
  EXPECT_EQ(other.value, 10.0f);
  EXPECT_EQ(TweenManager::Current().Capacity(), 1u);
}

TEST_F(Tweens, StepInTheOrderTheyWereMade) {
  std::vector<std::string> order;
  auto make = [&](const char* name) {
    return Tween::To(
        holder, [] { return 0.0f; }, [&order, name](float) { order.push_back(name); }, 1.0f, 1.0f);
  };
  Tween a = make("a");
  make("b");
  a.Kill();
  // "c" takes the slot "a" had, ahead of "b"'s; it still runs after "b".
  Tween c = make("c");
  ASSERT_EQ(c.Index(), a.Index());
  Frames(1);
  EXPECT_THAT(order, ElementsAre("b", "c"));
}

TEST_F(Tweens, MadeInACompletionCallbackStartOnTheNextFrame) {
  Tween next;
  ValueTo(10.0f).OnComplete([&] { next = ValueTo(20.0f); });
  Frames(60);
  EXPECT_EQ(holder.value, 10.0f);
  EXPECT_TRUE(next.IsPlaying());
  Frames(1);
  EXPECT_NEAR(holder.value, 10.0f + 10.0f / 60.0f, 1e-4f);
  Frames(59);
  EXPECT_EQ(holder.value, 20.0f);
}

TEST_F(Tweens, CompletionCallbacksMayKillAnyTween) {
  Holder& other = scene.CreateObject("Other").AddComponent<Holder>();
  Tween later;
  Tween self = ValueTo(10.0f).SetKeepAlive().OnComplete([&] {
    later.Kill();
    self.Kill();
  });
  later = ValueTo(other, 10.0f, 2.0f);
  Frames(59);
  const float before = other.value;
  Frames(1);
  // Killed before its turn in the same step: it does not move again.
  EXPECT_EQ(other.value, before);
  EXPECT_FALSE(later.IsActive());
  EXPECT_FALSE(self.IsActive());
  Frames(10);
  EXPECT_EQ(TweenManager::Current().ActiveCount(), 0u);
}

TEST_F(Tweens, RestartedInAStepMoveFromTheNextOne) {
  Holder& other = scene.CreateObject("Other").AddComponent<Holder>();
  Tween first = ValueTo(10.0f, 1.0f).SetKeepAlive();
  Tween second = ValueTo(other, 10.0f, 0.5f).SetKeepAlive();
  first.OnComplete([&] { second.Restart(); });
  Frames(60);
  // Restarted before its turn in that same step: it waits, still showing its end.
  EXPECT_EQ(other.value, 10.0f);
  Frames(15);
  EXPECT_NEAR(other.value, 5.0f, 1e-4f);
}

TEST_F(Tweens, SettersMayKillTheirOwnTween) {
  // The setter's state is big enough to live on the heap; killing must not free it mid-call.
  Tween tween;
  const std::string label(64, 'x');
  tween = Tween::To(
      holder, [] { return 0.0f; },
      [this, &tween, label](float v) {
        if (v > 0.5f) tween.Kill();
        holder.value = v + static_cast<float>(label.size());
      },
      1.0f, 1.0f);
  Frames(60);
  EXPECT_FALSE(tween.IsActive());
  EXPECT_GT(holder.value, 64.5f);
  EXPECT_LT(holder.value, 65.0f);
}

// Slots come in blocks: tweens made from a completion callback while the step walks the running
// ones, past the end of a block, neither move the running ones nor get lost.
TEST_F(Tweens, ManyTweensMadeFromCallbacksAcrossBlocksAllRun) {
  constexpr std::size_t Count = 3 * TweenSlotStore::SlotsPerBlock / 2;
  std::vector<Holder*> targets;
  for (std::size_t i = 0; i < 2 * Count; ++i) targets.push_back(&scene.CreateObject("T").AddComponent<Holder>());
  for (std::size_t i = 0; i < Count; ++i) {
    ValueTo(*targets[i], 1.0f, 0.1f).OnComplete([&targets, i] { ValueTo(*targets[Count + i], 2.0f, 0.1f); });
  }
  Frames(20);
  for (std::size_t i = 0; i < Count; ++i) {
    EXPECT_EQ(targets[i]->value, 1.0f) << i;
    EXPECT_EQ(targets[Count + i]->value, 2.0f) << Count + i;
  }
  EXPECT_EQ(TweenManager::Current().ActiveCount(), 0u);
}

TEST_F(Tweens, EndlessRiseAndFallCycleReusesItsTweens) {
  // A rise kept for restarts and a fresh fall per cycle, each restarting the other when done.
  int cycles = 0;
  float lowest = 0.0f;
  Tween rise = ValueTo(1.5f, 0.25f).SetRelative().SetKeepAlive().SetEase(Ease::Unset);
  rise.OnComplete([&] {
    ValueTo(-1.5f, 1.0f).SetRelative().SetEase(Ease::Unset).OnComplete([&] {
      ++cycles;
      lowest = holder.value;
      rise.Restart();
    });
  });
  Frames(200);
  const std::size_t capacity = TweenManager::Current().Capacity();
  Frames(2000);
  EXPECT_GT(cycles, 20);
  EXPECT_EQ(TweenManager::Current().Capacity(), capacity);
  EXPECT_LE(capacity, 2u);
  EXPECT_EQ(lowest, 0.0f);
}

TEST(TweenRuntimes, EachRuntimeHasItsOwnTweens) {
  Tween old;
  {
    Runtime runtime;
    SceneObject& object = runtime.Scenes().CreateScene("First").CreateObject("Holder");
    Holder& first = object.AddComponent<Holder>();
    old = Tween::To(
              first, [] { return 0.0f; }, [&first](float v) { first.value = v; }, 1.0f, 1.0f)
              .OnComplete([] {})
              .SetKeepAlive();
    runtime.Frame(1.0);
  }
  EXPECT_EQ(TweenManager::Find(), nullptr);
  EXPECT_FALSE(old.IsActive());

  Runtime runtime;
  Holder& second = runtime.Scenes().CreateScene("Second").CreateObject("Holder").AddComponent<Holder>();
  Tween fresh = Tween::To(
      second, [] { return 0.0f; }, [&second](float v) { second.value = v; }, 1.0f, 1.0f);
  ASSERT_EQ(fresh.Index(), old.Index());
  old.Kill();
  EXPECT_TRUE(fresh.IsPlaying());
}

}  // namespace
