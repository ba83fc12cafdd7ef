#include "presentation/delayed_panel.h"

#include <gtest/gtest.h>

#include "support/runtime_fixture.h"

namespace {

class Beat : public TestSupport::RuntimeTest {};

// The panel comes a beat after Show, in game time; a second Show in the meantime adds nothing.
TEST_F(Beat, ThePanelComesTheDelayAfterShowOnce) {
  Engine::SceneObject& panel = scene.CreateObject("WinPanel");
  panel.SetActive(false);
  auto& beat = scene.CreateObject("Beat").AddComponent<DelayedPanel>();
  beat.panel = &panel;
  beat.delaySeconds = 0.6f;
  beat.Show();
  Frames(20);
  beat.Show();
  EXPECT_TRUE(beat.IsPending());
  Frames(15);
  EXPECT_FALSE(panel.ActiveSelf()) << "0.58 s";
  Frames(2);
  EXPECT_TRUE(panel.ActiveSelf());
  EXPECT_FALSE(beat.IsPending());
  panel.SetActive(false);
  Frames(60);
  EXPECT_FALSE(panel.ActiveSelf()) << "the second Show was the same beat";
}

}  // namespace
