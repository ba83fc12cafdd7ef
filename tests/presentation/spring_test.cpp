#include "presentation/spring.h"

#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/transform.h"
#include "platform/physics/rigidbody.h"
#include "support/runtime_fixture.h"

using namespace Engine;
using TestSupport::RuntimeTest;

namespace {

class SpringPlatform : public RuntimeTest {
protected:
  SpringPlatform() {
    SceneObject& object = scene.CreateObject("Platform");
    object.GetTransform().SetPosition({2.0f, 1.0f, 0.0f});
    body = &object.AddComponent<Rigidbody>();
    body->isKinematic = true;
    springObject = &scene.CreateObject("Spring");
    springObject->SetActive(false);
    spring = &springObject->AddComponent<Spring>();
    spring->platform = body;
  }

  float Height() const { return body->GetSceneObject().GetTransform().Position().y; }

  // Frames of 1/60 s; the frame's tween step moves the body.
  void Seconds(double seconds) { Frames(static_cast<int>(seconds * 60.0 + 0.5)); }

  Rigidbody* body = nullptr;
  SceneObject* springObject = nullptr;
  Spring* spring = nullptr;
};

TEST_F(SpringPlatform, RisesQuicklyFallsSlowlyAndEndsEveryCycleAtTheSameLowestPoint) {
  springObject->SetActive(true);
  // The body follows its kinematic moves in the next physics step, a frame behind the tween.
  Seconds(0.25);
  Frames(1);
  EXPECT_NEAR(Height(), 2.5f, 1e-3f);
  Seconds(0.5);
  // Halfway down the fall, which eases out (the tweens' default): 3/4 of the way.
  EXPECT_NEAR(Height(), 2.5f - 1.5f * 0.75f, 0.05f);

  // The lowest and highest point of every cycle over ten seconds.
  std::vector<float> lows, highs;
  bool rising = false;
  float extreme = Height();
  for (int frame = 0; frame < 600; ++frame) {
    const float before = Height();
    Frames(1);
    const float now = Height();
    if (now > before && !rising) {
      lows.push_back(extreme);
      rising = true;
      extreme = now;
    } else if (now < before && rising) {
      highs.push_back(extreme);
      rising = false;
      extreme = now;
    }
    extreme = rising ? std::max(extreme, now) : std::min(extreme, now);
  }
  ASSERT_GE(lows.size(), 7u);
  for (float low : lows) EXPECT_NEAR(low, 1.0f, 1e-3f);
  for (float high : highs) EXPECT_NEAR(high, 2.5f, 1e-3f);
  EXPECT_EQ(body->GetSceneObject().GetTransform().Position().x, 2.0f);
}

TEST_F(SpringPlatform, DisablingDoesNotStopTheCycle) {
  springObject->SetActive(true);
  Seconds(0.1);
  springObject->SetActive(false);
  Seconds(0.15);
  Frames(1);
  EXPECT_NEAR(Height(), 2.5f, 1e-3f);
  Seconds(1.0);
  EXPECT_NEAR(Height(), 1.0f, 0.05f);
}

TEST_F(SpringPlatform, ABodyThatIsGoneEndsTheCycleQuietly) {
  springObject->SetActive(true);
  Seconds(0.3);
  Destroy(body->GetSceneObject());
  Seconds(3.0);
  // The fall was killed with its body, so the rise is never played again.
  EXPECT_FALSE(spring->UpTween().IsPlaying());
}

}  // namespace
