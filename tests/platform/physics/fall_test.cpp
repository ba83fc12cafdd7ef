// A dynamic body that falls far below everything static can meet nothing that stays still again:
// it is switched off after the step instead of being stepped for as long as the scene lasts.
#include <gtest/gtest.h>

#include <ostream>
#include <sstream>
#include <string>

#include "physics_fixture.h"
#include "platform/trace/trace.h"

namespace {

using namespace Engine;
using TestSupport::PhysicsTest;

struct FallCase {
  const char* name;
  Vector3 start;
  bool kinematic;
  bool floor;
  bool switchedOff;
};

void PrintTo(const FallCase& c, std::ostream* out) { *out << c.name; }

class Falls : public PhysicsTest, public ::testing::WithParamInterface<FallCase> {};

TEST_P(Falls, PastEverythingStaticIsSwitchedOff) {
  const FallCase& c = GetParam();
  std::ostringstream out;
  {
    TraceSession session(out);
    if (c.floor) Floor(Vector3(10.0f, 1.0f, 10.0f));
    SceneObject& object = Object("Crate", c.start);
    Box(object);
    Body(object, c.kinematic);
    // Three seconds: from 5 m up, past 10 m below the floor's bottom in under two.
    Frames(180);
    EXPECT_EQ(object.ActiveSelf(), !c.switchedOff);
  }
  const bool traced = out.str().find(R"("kind":"physics.fall","object":"Crate","position":[)") != std::string::npos;
  EXPECT_EQ(traced, c.switchedOff) << out.str();
}

INSTANTIATE_TEST_SUITE_P(
    Physics, Falls,
    ::testing::Values(FallCase{"OffTheFloorsEdge", Vector3(8.0f, 5.0f, 0.0f), false, true, true},
                      FallCase{"OntoTheFloor", Vector3(0.0f, 5.0f, 0.0f), false, true, false},
                      FallCase{"KinematicBelowTheFloor", Vector3(0.0f, -40.0f, 0.0f), true, true, false},
                      FallCase{"WithNothingStaticToFallPast", Vector3(0.0f, 5.0f, 0.0f), false, false, false}),
    [](const auto& param) { return std::string(param.param.name); });

// The limit follows the statics: a floor moved lower catches what falls beside the old one.
TEST_F(Falls, ALoweredFloorLowersTheLimit) {
  SceneObject& floor = Floor(Vector3(10.0f, 1.0f, 10.0f));
  SceneObject& catcher = Object("Catcher", Vector3(20.0f, -0.5f, 0.0f));
  Box(catcher, Vector3(10.0f, 1.0f, 10.0f));
  SceneObject& object = Object("Crate", Vector3(20.0f, 5.0f, 0.0f));
  Box(object);
  Body(object);
  Frames(1);
  catcher.GetTransform().SetPosition(Vector3(20.0f, -30.0f, 0.0f));
  floor.GetTransform().SetPosition(Vector3(0.0f, -0.5f, 0.0f));
  Frames(240);
  EXPECT_TRUE(object.ActiveSelf());
  EXPECT_NEAR(object.GetTransform().Position().y, -29.0f, 0.1f);
}

}  // namespace
