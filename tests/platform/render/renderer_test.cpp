#include "platform/render/renderer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/runtime.h"
#include "platform/core/scene.h"
#include "platform/core/scene_object.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/desktop/window.h"
#include "platform/media/camera.h"
#include "platform/mesh/material.h"
#include "platform/mesh/mesh_filter.h"
#include "platform/mesh/primitives.h"
#include "platform/render/directional_light.h"
#include "platform/render/particle_burst.h"
#include "platform/render/trail_ribbon.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/screen.h"
#include "support/virtual_display.h"
#include "support/window_leaks.h"

namespace Engine {
namespace {

// Width and height of the picture in pixels, also used to index the pixel buffer.
constexpr int kSize = 200;

// A square window on a virtual display (Mesa's software driver) and a scene with a camera five
// units in front of the origin, looking at it.
class RendererTest : public ::testing::Test {
protected:
  // A failed ASSERT here keeps the test body from running, so the tests can use window, renderer
  // and scene without checking them.
  void SetUp() override {
    ASSERT_FALSE(display.Display().empty()) << display.Error();
    // Has to be set before the window is opened, because that is where the display to connect to
    // is looked up.
    setenv("DISPLAY", display.Display().c_str(), 1);
    WindowOptions options;
    options.width = options.height = kSize;
    options.paced = false;
    WindowFailure failure = WindowFailure::None;
    std::string error;
    window = Window::Open(options, failure, error);
    ASSERT_TRUE(window) << error;
    renderer = Renderer::Create(error);
    ASSERT_TRUE(renderer) << error;
    scene = &runtime.Scenes().CreateScene("Test");
    SceneObject& eye = scene->CreateObject("Camera");
    eye.GetTransform().SetPosition({0.0f, 0.0f, -5.0f});
    eye.AddComponent<Camera>();
  }

  SceneObject& Shape(std::shared_ptr<const Mesh> mesh, Color color, Vector3 scale = Vector3(1.0f), Vector3 angles = Vector3(0.0f)) {
    // The mesh renderer is given a bare pointer, so the fixture keeps the material alive. Holding
    // each one through a unique_ptr keeps its address fixed while the vector grows.
    materials.push_back(std::make_unique<Material>("Paint"));
    materials.back()->SetColor("_Color", color);
    SceneObject& object = scene->CreateObject("Shape");
    object.GetTransform().SetLocalScale(scale);
    object.GetTransform().SetEulerAngles(angles);
    object.AddComponent<MeshFilter>().SetSharedMesh(std::move(mesh));
    auto& meshRenderer = object.AddComponent<MeshRenderer>();
    meshRenderer.materials = {materials.back().get()};
    // No shape throws a shadow on another, so a colour does not depend on what else is in the
    // scene.
    meshRenderer.castShadows = false;
    return object;
  }

  // Draws a frame and reads it back; pixels from the bottom-left.
  void Draw(const RenderOverlay& overlay = {}) {
    renderer->Render(runtime.Scenes(), kSize, kSize, overlay);
    renderer->ReadPixels(kSize, kSize, pixels);
  }
  // The buffer starts with the top row while y counts from the bottom, so the row is flipped; each
  // pixel takes four bytes. At(2, 2) is row 197, column 2: byte (197 * 200 + 2) * 4 = 157608. Both
  // coordinates must be from 0 to kSize - 1, as nothing checks them.
  const std::uint8_t* At(int x, int y) const {
    return &pixels[(static_cast<std::size_t>(kSize - 1 - y) * kSize + static_cast<std::size_t>(x)) * 4];
  }
  int Count(const std::function<bool(const std::uint8_t*)>& wanted) const {
    int count = 0;
    for (int y = 0; y < kSize; ++y) {
      for (int x = 0; x < kSize; ++x) count += wanted(At(x, y)) ? 1 : 0;
    }
    return count;
  }

  // The order of these members matters, as they are destroyed from last to first: the runtime goes
  // before the renderer, the renderer before its window, and the window before the display it is
  // shown on.
  TestSupport::WindowLeaksIgnored leaks;
  TestSupport::VirtualDisplay display;
  Screen::Scope screen;
  std::unique_ptr<Window> window;
  std::unique_ptr<Renderer> renderer;
  Runtime runtime;
  // Belongs to the runtime; set in SetUp.
  Scene* scene = nullptr;
  std::vector<std::unique_ptr<Material>> materials;
  std::vector<std::uint8_t> pixels;
};

// The limit for red is low so that a face dimmed by the lighting still counts, while the limits
// for green and blue keep out the background and other colours.
bool Reddish(const std::uint8_t* p) { return p[0] > 80 && p[1] < 40 && p[2] < 40; }

// Back faces are culled only where they cannot show: each of these must cover the middle.
TEST_F(RendererTest, DrawsEveryMeshFromWhereverItIsSeen) {
  const auto box = std::make_shared<const Mesh>(MakeBox());
  const auto plane = std::make_shared<const Mesh>(MakePlane(2.0f, 2.0f));
  const struct {
    const char* name;
    std::shared_ptr<const Mesh> mesh;
    // A negative scale on one axis reverses the winding of the triangles, so front faces look like
    // back faces; on two axes the reversals cancel out. Culling has to get both right.
    Vector3 scale;
    Vector3 angles;
  } cases[] = {
      {"a box", box, Vector3(1.0f), Vector3(0.0f)},
      {"a box turned", box, Vector3(1.0f), Vector3(30.0f, 40.0f, 0.0f)},
      {"a box mirrored by its scale", box, Vector3(-1.0f, 1.0f, 1.0f), Vector3(0.0f)},
      {"a box mirrored on two axes", box, Vector3(-1.0f, -1.0f, 1.0f), Vector3(0.0f)},
      {"a plane facing the camera", plane, Vector3(1.0f), Vector3(-90.0f, 0.0f, 0.0f)},
      {"a plane facing away (open, so both faces show)", plane, Vector3(1.0f), Vector3(90.0f, 0.0f, 0.0f)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SceneObject& shape = Shape(c.mesh, {1.0f, 0.0f, 0.0f, 1.0f}, c.scale, c.angles);
    Draw();
    const std::uint8_t* middle = At(kSize / 2, kSize / 2);
    EXPECT_TRUE(Reddish(middle)) << int(middle[0]) << " " << int(middle[1]) << " " << int(middle[2]);
    // Otherwise this shape would still cover the middle, and the next case could pass without
    // drawing anything.
    shape.SetActive(false);
  }
}

// A near object hides a far one wherever they overlap, whatever order the scene lists them in.
TEST_F(RendererTest, NearerHidesFartherInAnyOrder) {
  const auto box = std::make_shared<const Mesh>(MakeBox());
  for (const bool nearFirst : {true, false}) {
    SCOPED_TRACE(nearFirst ? "near listed first" : "far listed first");
    std::vector<SceneObject*> shapes;
    for (int i = 0; i < 2; ++i) {
      // With nearFirst the shape at i = 0 is the near one; without it, i = 0 is the far one and i
      // = 1 the near one.
      const bool nearOne = (i == 0) == nearFirst;
      // The near box has scale 0.5 and stands 4 from the camera, the far one scale 3 at a distance
      // of 7. That makes the far one look over three times as wide (3/7 against 0.5/4), so it
      // shows all round the near one.
      SceneObject& shape = Shape(box, nearOne ? Color{1, 0, 0, 1} : Color{0, 0, 1, 1}, Vector3(nearOne ? 0.5f : 3.0f));
      shape.GetTransform().SetPosition({0.0f, 0.0f, nearOne ? -1.0f : 2.0f});
      shapes.push_back(&shape);
    }
    Draw();
    EXPECT_TRUE(Reddish(At(kSize / 2, kSize / 2)));
    const std::uint8_t* beside = At(kSize / 2 + 40, kSize / 2);
    EXPECT_GT(beside[2], 80) << "the far box around the near one";
    for (SceneObject* shape : shapes) shape->SetActive(false);
  }
}

// The face of a white box turned to the camera takes the scene's light: the default without a
// live light, else the light's colour by how squarely it meets the face, over its ambient.
TEST_F(RendererTest, LightsTheWorldWithTheScenesLight) {
  Shape(std::make_shared<const Mesh>(MakeBox()), {1.0f, 1.0f, 1.0f, 1.0f});
  SceneObject& sun = scene->CreateObject("Sun");
  DirectionalLight& light = sun.AddComponent<DirectionalLight>();
  // The default light meets the face (its normal -z) at cos = 0.6 / |(-0.4, 1, -0.6)|.
  const float squareness = 0.6f / std::sqrt(1.52f);
  const Vector3 byDefault = 255.0f * Vector3(0.42f + 0.75f * squareness, 0.44f + 0.73f * squareness, 0.5f + 0.68f * squareness);
  const struct {
    const char* name;
    bool live;
    Vector3 angles;  // along +z with none: straight at the face
    Color color;
    float intensity;
    Color ambient;
    Vector3 expected;  // 0 to 255
  } cases[] = {
      {"no live light: the default", false, {}, {1, 0, 0, 1}, 1.0f, {0, 0, 0, 1}, byDefault},
      {"a red light on the face", true, {}, {1, 0, 0, 1}, 1.0f, {0, 0, 0, 1}, {255, 0, 0}},
      {"at half intensity", true, {}, {1, 1, 1, 1}, 0.5f, {0, 0, 0, 1}, {128, 128, 128}},
      {"from behind: the ambient alone", true, {0, 180, 0}, {1, 1, 1, 1}, 1.0f, {0, 0, 0.5f, 1}, {0, 0, 128}},
      {"from above: grazing the face", true, {90, 0, 0}, {1, 1, 1, 1}, 1.0f, {0.2f, 0.2f, 0.2f, 1}, {51, 51, 51}},
      {"the defaults as the default aims", true, {54.2f, 33.7f, 0}, {0.75f, 0.73f, 0.68f, 1}, 1.0f,
       {0.42f, 0.44f, 0.5f, 1}, byDefault},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    light.SetEnabled(c.live);
    sun.GetTransform().SetEulerAngles(c.angles);
    light.color = c.color;
    light.intensity = c.intensity;
    light.ambientColor = c.ambient;
    Draw();
    const std::uint8_t* middle = At(kSize / 2, kSize / 2);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(middle[i], c.expected[i], 3.0f) << "channel " << i;
  }
  // Where nothing is drawn the picture is the light's sky, or the default sky without a live light.
  light.skyColor = {0.1f, 0.2f, 0.3f, 1.0f};
  for (const bool live : {true, false}) {
    SCOPED_TRACE(live ? "the light's sky" : "the default sky");
    light.SetEnabled(live);
    Draw();
    const std::uint8_t* corner = At(1, 1);
    const Vector3 sky = live ? Vector3(26, 51, 77) : Vector3(135, 184, 219);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(corner[i], sky[i], 2.0f) << "channel " << i;
  }
}

TEST_F(RendererTest, DrawsParticleBurstsAndTrailRibbons) {
  SceneObject& burster = scene->CreateObject("Burst");
  ParticleBurst& burst = burster.AddComponent<ParticleBurst>();
  burst.count = 12;
  burst.color = {1.0f, 1.0f, 0.0f, 1.0f};
  burst.speed = 2.0f;
  // Without gravity the particles spread around the middle and stay clear of the ribbon below.
  burst.gravity = 0.0f;
  burst.size = 0.3f;
  // The ten frames take a sixth of a second out of sixty, so the particles hardly shrink. The
  // ribbon's time is just as long, to keep it from fading.
  burst.lifetime = 60.0f;
  SceneObject& trail = scene->CreateObject("Trail");
  TrailRibbon& ribbon = trail.AddComponent<TrailRibbon>();
  ribbon.color = {0.0f, 1.0f, 1.0f, 1.0f};
  ribbon.width = 0.4f;
  ribbon.time = 60.0f;
  for (int i = 0; i < 10; ++i) runtime.Frame(1.0 / 60.0);  // the burst flies out
  // The ribbon along the bottom, from left to right, in place of where the object stood.
  ribbon.Clear();
  const double now = Time::GameTime();
  // Five points from x = -1.5 to 1.5, with times that rise from just after now, because a second
  // sample at the same time would be ignored. After Clear the first sample adds no point by itself
  // and the second adds both, so five samples give five points.
  for (int i = 0; i < 5; ++i) ribbon.Sample({-1.5f + 0.75f * static_cast<float>(i), -1.5f, 0.0f}, now + 0.01 * (i + 1));
  ASSERT_EQ(ribbon.Count(), 5);
  Draw();
  // Yellow needs red above 240 and cyan needs it below 60, so no pixel counts as both.
  const auto yellow = [](const std::uint8_t* p) { return p[0] > 240 && p[1] > 240 && p[2] < 20; };
  const auto cyan = [](const std::uint8_t* p) { return p[0] < 60 && p[1] > 200 && p[2] > 200; };
  EXPECT_GT(Count(yellow), 100) << "the burst's particles";
  EXPECT_GT(Count(cyan), 100) << "the ribbon";
  // The ribbon lies across the lower part of the picture, the burst around the middle.
  int cyanAbove = 0;
  // The ribbon runs at y = -1.5, below the camera's line of sight, so no cyan may reach the upper
  // half.
  for (int y = kSize / 2; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) cyanAbove += cyan(At(x, y)) ? 1 : 0;
  }
  EXPECT_EQ(cyanAbove, 0);
  // Switched off, neither draws.
  burster.SetActive(false);
  trail.SetActive(false);
  Draw();
  EXPECT_EQ(Count(yellow), 0);
  EXPECT_EQ(Count(cyan), 0);
}

// A canvas below `parent` with one panel of `color` over the whole screen.
void Panel(SceneObject& parent, Color color) {
  SceneObject& holder = parent.CreateChild("Canvas");
  Canvas& canvas = holder.AddComponent<Canvas>();
  holder.AddComponent<RectTransform>();
  SceneObject& panel = holder.CreateChild("Panel");
  RectTransform& rect = panel.AddComponent<RectTransform>();
  rect.anchorMin = {0.0f, 0.0f};
  rect.anchorMax = {1.0f, 1.0f};
  rect.sizeDelta = {0.0f, 0.0f};
  panel.AddComponent<Engine::Image>().color = color;
  canvas.Layout();
}

// The scene is gathered parents first, children in order, however deep: a chain of objects
// deeper than a call stack can walk draws, and of two panels of one sort order the one after the
// chain covers the one before it.
TEST_F(RendererTest, GathersAHierarchyOfAnyDepthInOrder) {
  SceneObject& top = scene->CreateObject("Top");
  Panel(top, {1.0f, 0.0f, 0.0f, 1.0f});
  std::vector<SceneObject*> chain{&top.CreateChild("Link")};
  for (int i = 1; i < 100000; ++i) chain.push_back(&chain.back()->CreateChild("Link"));
  Panel(top, {0.0f, 1.0f, 0.0f, 1.0f});
  Draw();
  const std::uint8_t* middle = At(kSize / 2, kSize / 2);
  EXPECT_TRUE(middle[0] < 20 && middle[1] > 240 && middle[2] < 20)
      << int(middle[0]) << " " << int(middle[1]) << " " << int(middle[2]);
  // The scene's own teardown walks by recursion: cut the chain into short ones first.
  for (std::size_t i = 1000; i < chain.size(); i += 1000) chain[i]->SetParent(nullptr, false);
}

// Paused, the picture is dimmed and "Paused" is written in white across the middle.
TEST_F(RendererTest, PausedDimsThePictureAndSaysSo) {
  Draw();
  const std::uint8_t* corner = At(2, 2);
  // The values are copied because the next Draw overwrites the buffer that corner points into;
  // read afterwards, it would show the dimmed frame.
  const int background[3] = {corner[0], corner[1], corner[2]};
  RenderOverlay overlay;
  overlay.paused = true;
  Draw(overlay);
  const std::uint8_t* dimmed = At(2, 2);
  // Dimming leaves 55% of each channel, give or take 3 for rounding: 100 must come out between 52
  // and 58.
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(dimmed[i], background[i] * 0.55, 3) << "channel " << i;
  int white = 0, whiteOutside = 0;
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      const std::uint8_t* p = At(x, y);
      // All three channels must reach 200. The dimmed picture gets to 255 * 0.55 = 140 at most, so
      // what passes is the writing. It must lie wholly in the band between 35% and 65% of the
      // height.
      if (p[0] < 200 || p[1] < 200 || p[2] < 200) continue;
      (y > kSize * 0.35 && y < kSize * 0.65 ? white : whiteOutside) += 1;
    }
  }
  EXPECT_GT(white, 80);
  EXPECT_EQ(whiteOutside, 0);
}

}  // namespace
}  // namespace Engine

namespace Engine {
namespace {

// A notice is small light type on a dark band along the bottom; a long one wraps onto more lines
// and the band grows with it, never past the text's own lines.
TEST_F(RendererTest, ANoticeWrapsAlongTheBottomOnADarkBand) {
  const auto highestTextRow = [&] {
    int highest = -1;
    for (int y = 0; y < kSize; ++y) {
      for (int x = 0; x < kSize; ++x) {
        const std::uint8_t* p = At(x, y);
        if (p[0] > 200 && p[1] > 170 && p[2] < 170) highest = std::max(highest, y);
      }
    }
    return highest;
  };
  Draw();
  ASSERT_EQ(highestTextRow(), -1) << "the scene itself has no notice colour";
  const std::uint8_t* clear = At(kSize / 2, kSize - 3);
  const int above[3] = {clear[0], clear[1], clear[2]};
  const std::uint8_t* corner = At(2, 2);
  const int below = corner[0] + corner[1] + corner[2];

  RenderOverlay overlay;
  overlay.notice = "Saving is off";
  Draw(overlay);
  const int oneLine = highestTextRow();
  EXPECT_GE(oneLine, 0);
  EXPECT_LT(oneLine, 25);
  const std::uint8_t* band = At(2, 2);
  EXPECT_LT(band[0] + band[1] + band[2], below * 0.4 + 3) << "a dark band behind the text";
  const std::uint8_t* untouched = At(kSize / 2, kSize - 3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(untouched[i], above[i]) << "nothing above the band changes";

  overlay.notice = "  Progress cannot be saved: this user may not change /var/games/save.db (Permission denied) — ünïcode";
  Draw(overlay);
  const int wrapped = highestTextRow();
  EXPECT_GT(wrapped, oneLine + 10) << "the long notice takes several lines";
  EXPECT_LT(wrapped, kSize / 2);
}

}  // namespace
}  // namespace Engine
