/*
 * Checks how a runtime owns modules and runs them. A module names the frame points it wants in a
 * hook set, and the runtime calls RunHook at those points, in the order modules were added.
 * Modules are stored by type, one of each, and can be added explicitly or made on first request.
 * The noting modules write into a CallLog, which also shows when they are destroyed.
 */
#include <memory>
#include <stdexcept>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/core/runtime.h"
#include "platform/core/scene.h"
#include "support/recorder.h"

using ::testing::ElementsAre;
using namespace Engine;
using TestSupport::CallLog;
using TestSupport::Recorder;

namespace {

// Notes each point it runs at, and its destruction.
class NotingModule : public RuntimeModule {
public:
  NotingModule(CallLog& log, std::string name, FrameHookSet hooks) : _log(log), _name(std::move(name)), _hooks(hooks) {}
  ~NotingModule() override { _log.lines.push_back(_name + " destroyed"); }
  FrameHookSet Hooks() const override { return _hooks; }
  void RunHook(FrameHook hook) override {
    _log.lines.push_back(_name + " " + FrameHookName(hook));
  }

private:
  // Not owned. The destructor writes to it as well, so the log must outlive the runtime; the tests
  // declare it first for that reason.
  CallLog& _log;
  std::string _name;
  FrameHookSet _hooks;
};

// Two module types, since a runtime holds one of each.
class PhysicsLike final : public NotingModule {
  using NotingModule::NotingModule;
};
class RenderLike final : public NotingModule {
  using NotingModule::NotingModule;
};

// Made on first use from the runtime.
class MadeOnFirstUse final : public RuntimeModule {
public:
  explicit MadeOnFirstUse(Runtime& runtime) : owner(&runtime) {}
  FrameHookSet Hooks() const override { return {}; }
  void RunHook(FrameHook) override {}
  Runtime* owner;
};

TEST(RuntimeModules, RunAtTheirPointsInTheOrderTheyWereAdded) {
  CallLog log;
  Runtime runtime;
  // Makes the fixed step as long as the frame run below, so that frame holds exactly one physics
  // step.
  runtime.GetClock().fixedDeltaTime = 1.0 / 60.0;
  runtime.AddHook(FrameHook::Render, [&log] { log.lines.push_back("hook Render"); });
  auto& physics = runtime.AddModule(std::make_shared<PhysicsLike>(
      log, "physics", FrameHookSet{FrameHook::PhysicsStep, FrameHook::PhysicsEvents, FrameHook::Render}));
  runtime.AddModule(std::make_shared<RenderLike>(log, "render", FrameHookSet{FrameHook::Render, FrameHook::Input}));
  EXPECT_EQ(runtime.FindModule<PhysicsLike>(), &physics);
  runtime.Frame(1.0 / 60.0);
  // The frame decides the order of points, so Input comes first although the render module lists
  // it after Render. Within Render, the plain hook was added first, then physics, then render.
  EXPECT_THAT(log.lines, ElementsAre("render Input", "physics PhysicsStep", "physics PhysicsEvents", "hook Render",
                                     "physics Render", "render Render"));
}

TEST(RuntimeModules, OneOfEachTypeFoundOrMadeOnFirstUse) {
  CallLog log;
  Runtime runtime;
  EXPECT_EQ(runtime.FindModule<MadeOnFirstUse>(), nullptr);
  // Builds the module by passing the runtime to its constructor and keeps it, so the second
  // request below returns the same object.
  MadeOnFirstUse& made = runtime.Module<MadeOnFirstUse>();
  EXPECT_EQ(made.owner, &runtime);
  EXPECT_EQ(&runtime.Module<MadeOnFirstUse>(), &made);
  EXPECT_THROW(runtime.AddModule(std::make_shared<MadeOnFirstUse>(runtime)), std::logic_error);
  // The slot is already taken here, so getting invalid_argument shows that a null pointer is
  // rejected before the duplicate check.
  EXPECT_THROW(runtime.AddModule(std::shared_ptr<MadeOnFirstUse>()), std::invalid_argument);
  EXPECT_EQ(runtime.FindModule<PhysicsLike>(), nullptr) << "each type has its own slot";
}

// Components may use any module up to their OnDestroy; modules then go last added first.
TEST(RuntimeModules, GoInReverseOrderAfterTheScenes) {
  CallLog log;
  {
    Runtime runtime;
    runtime.AddModule(std::make_shared<PhysicsLike>(log, "physics", FrameHookSet{FrameHook::Render}));
    runtime.AddModule(std::make_shared<RenderLike>(log, "render", FrameHookSet{}));
    Recorder& recorder = runtime.Scenes().CreateScene("Test").CreateObject("Card").AddComponent<Recorder>(log);
    recorder.recordUpdates = false;
    // Runs while the runtime is being torn down, so module lookup has to keep working until the
    // scenes are gone.
    recorder.onDestroy = [&runtime, &log](Recorder&) {
      log.lines.push_back(runtime.FindModule<PhysicsLike>() ? "physics still there" : "physics gone");
    };
    runtime.Frame(1.0 / 60.0);
    // Leaves only teardown lines in the log, since the runtime is destroyed at the end of this
    // block.
    log.Clear();
  }
  EXPECT_THAT(log.lines,
              ElementsAre("Card.OnDisable", "Card.OnDestroy", "physics still there", "render destroyed", "physics destroyed"));
}

}  // namespace
