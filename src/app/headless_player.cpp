/*
 * Plays a script into the running game by game time. RunDue first lifts the fingers whose joystick
 * hold is over, then hands each due step to Run, which turns it into finger events, a screen
 * change, a post or a call. Objects are looked up by id when their step runs, because the loaded
 * scenes may have changed since the script was read. A step that cannot be played goes to Fail,
 * which counts it and lets the run continue; ReportUnrun does the same at the end for steps that
 * never came due.
 */
#include "app/headless_player.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>

#include "platform/assets/type_registry.h"
#include "platform/core/runtime.h"
#include "platform/core/scene.h"
#include "platform/core/time.h"
#include "platform/input/input.h"
#include "platform/input/joystick.h"
#include "platform/media/camera.h"
#include "platform/net/http_client.h"
#include "platform/trace/trace.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/screen.h"
#include "services/post.h"

namespace App {
namespace {

// Slack for game time summed frame by frame: 30 frames of 1/60 s may come to just under 0.5.
constexpr double kTimeSlack = 1e-9;

// The first live object with this file id, in the engine's lookup order.
Engine::SceneObject* FindObject(std::string_view id) {
  for (const auto& scene : Engine::Scenes().LoadedScenes()) {
    for (const auto& root : scene->RootObjects()) {
      Engine::SceneObject* found = nullptr;
      root->VisitTree([&](Engine::SceneObject& object) {
        // The visitor cannot stop the walk, so the test on `found` keeps a later match from
        // replacing the first.
        if (!found && !object.IsBeingDestroyed() && object.FileId() == id) found = &object;
      });
      if (found) return found;
    }
  }
  return nullptr;
}

// The first component of the object that is of the type, the transform first as in references.
Engine::Component* FindComponent(Engine::SceneObject& object, const Engine::TypeInfo& type) {
  const Engine::TypeRegistry& registry = Engine::TypeRegistry::Instance();
  auto matches = [&](const Engine::Component& component) {
    // A type the registry does not know gives null and never matches. IsA lets a component of a
    // derived type answer for its base.
    const Engine::TypeInfo* own = registry.TypeOf(component);
    return own && registry.IsA(*own, type);
  };
  if (matches(object.GetTransform())) return &object.GetTransform();
  for (const auto& component : object.Components()) {
    if (matches(*component)) return component.get();
  }
  return nullptr;
}

}  // namespace

ScriptPlayer::ScriptPlayer(const Script& script, ErrorSink onError) : _script(script), _onError(std::move(onError)) {}

// Defined here, where Post is a complete type, as destroying the posts in `_posts` needs.
ScriptPlayer::~ScriptPlayer() = default;

void ScriptPlayer::RunDue(Engine::Input& input, double gameTime) {
  // The releases are sorted by time, so looking at the front is enough. They go before the steps,
  // so a finger lifted at 1.5 can be put down again by a step at 1.5.
  while (!_releases.empty() && _releases.front().at <= gameTime + kTimeSlack) {
    input.QueueFingerUp(_releases.front().position, _releases.front().finger);
    _releases.erase(_releases.begin());
    input.DeliverQueued();
  }
  // Steps run in script order, and one that is not due holds back those after it. `_next` moves on
  // before the step runs, so a failed step is not tried again; several due in one frame all run in
  // it.
  while (_next < _script.steps.size() && _script.steps[_next].at <= gameTime + kTimeSlack) {
    Run(_script.steps[_next++], input);
  }
}

void ScriptPlayer::Run(const ScriptStep& step, Engine::Input& input) {
  // The plain finger cases and the tap break, to reach the delivery at the end. The other cases
  // return, having queued nothing or delivered it themselves.
  switch (step.action) {
    case ScriptStep::Action::FingerDown:
      input.QueueFingerDown(step.position, step.finger);
      break;
    case ScriptStep::Action::FingerUp:
      input.QueueFingerUp(step.position, step.finger);
      break;
    case ScriptStep::Action::FingerMove:
      input.QueueFingerMove(step.position, step.finger);
      break;
    case ScriptStep::Action::Tap: {
      Engine::Vector2 point = step.position;
      // The object's place is worked out now, not when the script is loaded, so the tap follows an
      // object that has moved.
      if (step.onObject) {
        std::string error;
        const std::optional<Engine::Vector2> found = ObjectPoint(step, error);
        if (!found) {
          Fail(step, "tap", error);
          return;
        }
        point = *found;
      }
      input.QueueTap(point, step.finger);
      break;
    }
    case ScriptStep::Action::Joystick:
      RunJoystick(step, input);
      return;
    // A screen step may bring a safe area along, so both kinds share this code. The size is set
    // first, the same order the start of a run uses; the vector holds x, y, width and height.
    case ScriptStep::Action::Screen:
    case ScriptStep::Action::SafeArea: {
      if (step.action == ScriptStep::Action::Screen) {
        Engine::Screen::SetSize(static_cast<int>(step.screenSize.x), static_cast<int>(step.screenSize.y));
      }
      if (step.safeArea) {
        const Engine::Vector4& area = *step.safeArea;
        Engine::Screen::SetSafeArea({area.x, area.y, area.z, area.w});
      }
      // Whole pixels, as the steps give them.
      const Engine::Rect safe = Engine::Screen::SafeArea();
      const auto pixels = [](float value) { return static_cast<std::int64_t>(std::lround(value)); };
      Engine::Trace::Write("screen.change",
                           {{"width", Engine::Screen::Width()},
                            {"height", Engine::Screen::Height()},
                            {"safeArea", Engine::Json::array({pixels(safe.x), pixels(safe.y), pixels(safe.width),
                                                              pixels(safe.height)})}});
      return;
    }
    case ScriptStep::Action::Post: {
      auto post = std::make_unique<BraskFramework::Network::Post>(
          step.url, step.body.value_or("0"), std::map<std::string, std::string>(step.headers.begin(), step.headers.end()));
      post->Process();
      // The answer is waited for (curl's time-out ends the wait at the latest), so it comes in
      // this frame's inbox step and a run that posts writes the same frames every time.
      Engine::Net::HttpClient::Current().AwaitAnswers(post->options.totalTimeoutSeconds + 1.0);
      _posts.push_back(std::move(post));
      return;
    }
    case ScriptStep::Action::Call: {
      std::string error;
      // The target is found before the trace line, so "call" appears only for calls that are made.
      // The line comes before the call, so whatever the call itself writes follows it.
      Engine::Object* target = FindTarget(step, error);
      if (!target) {
        Fail(step, "call", error);
        return;
      }
      Engine::Trace::Write("call", {{"step", step.index}, {"call", step.call}, {"args", step.args}});
      step.invoke(*target);
      return;
    }
  }
  input.DeliverQueued();
}

std::optional<Engine::Vector2> ScriptPlayer::ObjectPoint(const ScriptStep& step, std::string& error) const {
  Engine::SceneObject* object = FindObject(step.objectId);
  if (!object) {
    error = "no loaded scene has an object with the id \"" + step.objectId + "\"";
    return std::nullopt;
  }
  if (!object->ActiveInHierarchy()) {
    error = "object \"" + step.objectId + "\" is not active, so it is not on the screen";
    return std::nullopt;
  }
  const Engine::Vector2 screen = Engine::Screen::Size();
  // An element on a canvas is tapped at the middle of its rectangle. One without a canvas goes
  // through the camera below, like any other object.
  if (const auto* rect = object->GetComponent<Engine::RectTransform>(); rect && rect->GetCanvas()) {
    return rect->ScreenRect().Center();
  }
  const Engine::Camera* camera = Engine::Camera::Main();
  if (!camera) {
    error = "object \"" + step.objectId + "\" is not an interface element and there is no main camera to see it";
    return std::nullopt;
  }
  const Engine::Vector3 point = camera->WorldToScreenPoint(object->GetTransform().Position());
  // A depth of 0 or less is not in front of the camera, although x and y could still look valid.
  // The edges count as in view: x = 1080 passes on a screen 1080 wide.
  if (point.z <= 0.0f || point.x < 0.0f || point.y < 0.0f || point.x > screen.x || point.y > screen.y) {
    error = "object \"" + step.objectId + "\" is not in view of the main camera";
    return std::nullopt;
  }
  return Engine::Vector2(point.x, point.y);
}

void ScriptPlayer::RunJoystick(const ScriptStep& step, Engine::Input& input) {
  Engine::Joystick* joystick = nullptr;
  if (step.onObject) {
    Engine::SceneObject* object = FindObject(step.objectId);
    if (!object) {
      Fail(step, "on", "no loaded scene has an object with the id \"" + step.objectId + "\"");
      return;
    }
    joystick = object->GetComponent<Engine::Joystick>();
    if (!joystick) {
      Fail(step, "on", "object \"" + step.objectId + "\" has no Joystick component");
      return;
    }
  } else {
    // With no object named, the first joystick that is switched on is used, in the order the
    // search gives them.
    for (Engine::Joystick* candidate : Engine::FindObjectsOfType<Engine::Joystick>()) {
      if (candidate->IsActiveAndEnabled()) {
        joystick = candidate;
        break;
      }
    }
    if (!joystick) {
      Fail(step, "joystick", "no joystick is switched on in the loaded scenes");
      return;
    }
  }
  if (!joystick->IsActiveAndEnabled()) {
    Fail(step, "on", "the joystick of \"" + step.objectId + "\" is switched off");
    return;
  }
  // Happens when holds overlap. Because RunDue delivers due releases first, a hold from 1.0
  // lasting 0.5 can be followed by one at 1.5.
  if (joystick->IsHeld()) {
    Fail(step, "joystick", "the joystick is held by another finger");
    return;
  }
  const Engine::Vector2 center = joystick->ScreenCenter();
  // The deflection scales the reach: centre (200, 300), reach 100 and deflection (0.5, -1) give
  // (250, 200).
  const Engine::Vector2 target = center + step.deflection * joystick->ScreenReach();
  input.QueueFingerDown(center, step.finger);
  input.QueueFingerMove(target, step.finger);
  input.DeliverQueued();
  // The hold is counted from the step's own time, not the frame's, so a late frame does not push
  // the release back. The finger is lifted where it was moved to.
  const Release release{step.at + step.duration, step.finger, target};
  // Keeps the list in the order RunDue relies on; upper_bound puts a release after those with an
  // equal time, so ties are lifted in the order they were made.
  auto later = std::upper_bound(_releases.begin(), _releases.end(), release.at,
                                [](double at, const Release& r) { return at < r.at; });
  _releases.insert(later, release);
}

Engine::Object* ScriptPlayer::FindTarget(const ScriptStep& step, std::string& error) const {
  // The step carries its asset, so only objects and components are searched for in the scenes and
  // can turn out missing.
  if (step.target == ScriptStep::Target::Asset) return step.asset;
  Engine::SceneObject* object = FindObject(step.objectId);
  if (!object) {
    error = "no loaded scene has an object with the id \"" + step.objectId + "\"";
    return nullptr;
  }
  if (step.target == ScriptStep::Target::SceneObject) return object;
  // Only a component target is left here, so `componentType` must be set. If the object lacks one,
  // the null result goes back with `error` filled.
  Engine::Component* component = FindComponent(*object, *step.componentType);
  if (!component) error = "object \"" + step.objectId + "\" has no " + step.componentType->name + " component";
  return component;
}

// Each failure goes to three places: the count that feeds the exit status, the trace and the error
// sink. For file "a.json", step 3 and place "tap" the sink gets "a.json: /3/tap: ..." with the
// frame number at the end; an empty place leaves its part out.
void ScriptPlayer::Fail(const ScriptStep& step, const std::string& where, const std::string& message) {
  ++_failures;
  Engine::Trace::Write("script.error", {{"step", step.index}, {"error", message}});
  _onError(_script.file + ": /" + std::to_string(step.index) + (where.empty() ? "" : "/" + where) + ": " + message +
           " (frame " + std::to_string(Engine::Time::FrameCount()) + ")");
}

void ScriptPlayer::ReportUnrun() {
  // Moves `_next` itself, so a second call reports nothing more, and steps that already ran or
  // failed are not reported again.
  for (; _next < _script.steps.size(); ++_next) {
    Fail(_script.steps[_next], "", "never ran: the run ended first");
  }
}

}  // namespace App
