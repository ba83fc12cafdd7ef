/*
 * Runs a small scene built in code on the engine and prints how its objects move. The command
 * reads its words, then the demo makes a template card, hands the host a hook that registers the
 * scene, and lets the driver run until the game time is reached. The scene holds three spinning
 * copies of the card and a table that counts fixed steps. The callback given to the driver both
 * prints the reports and says when to stop.
 */
#include "app/demo.h"

#include <cmath>
#include <fmt/format.h>

#include "app/command_options.h"
#include "app/game_host.h"
#include "platform/core/copy.h"
#include "platform/core/headless_driver.h"
#include "platform/core/random.h"
#include "platform/core/runtime.h"
#include "platform/core/scene.h"
#include "platform/core/template.h"
#include "platform/core/time.h"

namespace App {
namespace {

using namespace Engine;

// Turns its object about y and bobs it up and down.
class Spinner final : public Cloneable<Spinner> {
public:
  float degreesPerSecond = 90.0f;
  float bobHeight = 0.5f;

  // Takes the height the object was placed at once, so the bob swings around it and does not add
  // up from frame to frame.
  void Start() override { _baseY = GetTransform().LocalPosition().y; }
  void Update() override {
    GetTransform().Rotate({0.0f, degreesPerSecond * Time::DeltaTime(), 0.0f});
    Vector3 position = GetTransform().LocalPosition();
    // The sine runs at 2 radians a second, so one bob lasts about 3.14 seconds of game time.
    position.y = _baseY + bobHeight * std::sin(static_cast<float>(Time::GameTime()) * 2.0f);
    GetTransform().SetLocalPosition(position);
  }

private:
  float _baseY = 0.0f;
};

// Counts fixed steps, to show the physics clock ticking beside the frame clock.
class StepCounter final : public Component {
public:
  int steps = 0;
  void FixedUpdate() override { ++steps; }
};

}  // namespace

int RunHeadlessDemo(std::ostream& out, double gameSeconds) {
  out << "A " << gameSeconds << "-second headless demo of the engine, without the game:\n";
  // A fixed seed gives the cards the same turning speeds in each run.
  Random::InitState(7);
  Template card("Card");
  card.Root().AddComponent<Spinner>();

  GameHostSettings settings;
  // The host calls this while it is being built, before it loads the start scene, so the factory
  // is there in time. The card is held by reference; declared before the host, it outlives it.
  settings.configure = [&card](Runtime& runtime) {
    runtime.Scenes().SetBuildScenes({"Demo"});
    runtime.Scenes().RegisterSceneFactory("Demo", [&card](Scene& scene) {
      scene.CreateObject("Table").AddComponent<StepCounter>();
      for (int i = 0; i < 3; ++i) {
        SceneObject& copy = scene.AdoptRoot(CopyTree(card.Root()));
        copy.SetName(fmt::format("Card{}", i + 1));
        // x is -2, 0 and 2 for the three cards.
        copy.GetTransform().SetLocalPosition({static_cast<float>(i) * 2.0f - 2.0f, 0.0f, 5.0f});
        copy.GetComponent<Spinner>()->degreesPerSecond = Random::Range(45.0f, 180.0f);
      }
    });
  };
  settings.startScene = "Demo";
  GameHost host(std::move(settings));
  Runtime& runtime = host.Runtime();
  SceneManager& scenes = runtime.Scenes();

  HeadlessDriver driver(runtime);
  double nextReport = 0.0;
  driver.RunUntil(
      [&] {
        // The small margin lets a time a hair under a mark, such as 0.4999999999, count as having
        // reached it.
        if (Time::GameTime() + 1e-9 < nextReport) return Time::GameTime() + 1e-9 >= gameSeconds;
        nextReport += 0.5;
        Scene& scene = *scenes.GetSceneByName("Demo");
        out << fmt::format("t={:.2f}s frame {:>3}:", Time::GameTime(), Time::FrameCount());
        for (const auto& root : scene.RootObjects()) {
          // Leaves out the table, which has no Spinner.
          if (!root->GetComponent<Spinner>()) continue;
          const Vector3 p = root->GetTransform().Position();
          out << fmt::format("  {} y={:+.2f} yaw={:>5.1f}", root->Name(), p.y, root->GetTransform().EulerAngles().y);
        }
        out << '\n';
        return Time::GameTime() + 1e-9 >= gameSeconds;
      },
      static_cast<std::int64_t>(gameSeconds * 120.0) + 10);
  // Read while the host still lives, since the counter belongs to its scene.
  const auto* counter = scenes.GetSceneByName("Demo")->FindObject("Table")->GetComponent<StepCounter>();
  out << fmt::format("Done: {} frames, {} fixed steps of {:.3f}s.\n", Time::FrameCount(), counter->steps,
                     Time::FixedDeltaTime());
  return 0;
}

int RunDemoCommand(const CommandLine& line, std::ostream& out, std::ostream& err) {
  // No options of its own: read the way every command reads its words, for the same texts.
  bool help = false;
  std::string error;
  // With an empty table and no operands, every word but the help ones is refused.
  if (!ReadCommandOptions(line.words, {}, help, error)) {
    err << "cardduel demo: " << error << "\n" << kDemoUsage;
    return 2;
  }
  if (help) {
    out << kDemoUsage;
    return 0;
  }
  return RunHeadlessDemo(out);
}

}  // namespace App
