#pragma once

#include <gtest/gtest.h>

#include "platform/core/headless_driver.h"
#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/core/scene.h"
#include "support/recorder.h"

namespace TestSupport {

// A fresh engine per test with one empty loaded scene to build in. The fixed step equals the
// frame step, so every frame runs exactly one fixed step.
class RuntimeTest : public ::testing::Test {
protected:
  RuntimeTest() : scene(runtime.Scenes().CreateScene("Test")), driver(runtime) {
    runtime.GetClock().fixedDeltaTime = Engine::HeadlessDriver::DefaultStep;
  }

  void Frames(int count = 1) { driver.RunFrames(count); }

  CallLog log;  // first, so it outlives the components that write to it
  Engine::Runtime runtime;
  Engine::Scene& scene;
  Engine::HeadlessDriver driver;
};

}  // namespace TestSupport
