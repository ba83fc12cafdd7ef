/*
 * Follows each finger from down to up as a press, and when the press was short and still enough,
 * delivers a tap where it ended. Deliver finds the target with HitTest, writes the trace, runs the
 * target's handlers and then tells the tapped listeners. Presses depend on the input's events,
 * which Attach subscribes to once the runtime has taken the module.
 */
#include "platform/input/taps.h"

#include <algorithm>
#include <memory>
#include <stdexcept>

#include "platform/core/runtime.h"
#include "platform/core/scene_object.h"
#include "platform/core/time.h"
#include "platform/input/input.h"
#include "platform/media/camera.h"
#include "platform/trace/trace.h"
#include "platform/ui/canvas.h"

namespace Engine {
namespace {

Taps* g_taps = nullptr;

const char* ViaName(const std::optional<Tap>& tap) {
  if (!tap) return "none";
  return tap->via == Tap::Via::Interface ? "interface" : "collider";
}

// The tap handlers of the hit object, or of its nearest ancestor that has any.
std::vector<TapHandler*> HandlersFor(SceneObject* object) {
  std::vector<TapHandler*> handlers;
  for (; object; object = object->Parent()) {
    for (const auto& component : object->Components()) {
      // Inactive handlers do not count, so an object with only those is passed over and the search
      // goes on to its parent.
      if (!component->IsActiveAndEnabled()) continue;
      if (auto* handler = dynamic_cast<TapHandler*>(component.get())) handlers.push_back(handler);
    }
    if (!handlers.empty()) break;
  }
  return handlers;
}

}  // namespace

Taps::Taps() {
  if (g_taps) throw std::logic_error("only one tap recogniser may exist at a time");
  g_taps = this;
}

Taps::~Taps() {
  // The callbacks capture this, so they are cut off before the members they use are destroyed.
  _subscriptions.Dispose();
  if (g_taps == this) g_taps = nullptr;
}

Taps& Taps::Current() {
  if (g_taps) return *g_taps;
  // Added after the input, so it lets go of the input's events before the input goes.
  Input::Current();
  Taps& taps = Runtime::Current().AddModule(std::make_shared<Taps>());
  taps.Attach();
  return taps;
}

Taps* Taps::Find() { return g_taps; }

void Taps::Attach() {
  Input& input = Input::Current();
  _subscriptions.Add(input.fingerDown.Subscribe([this](const FingerEvent& e) { OnDown(e); }));
  _subscriptions.Add(input.fingerMove.Subscribe([this](const FingerEvent& e) { OnMove(e); }));
  _subscriptions.Add(input.fingerUp.Subscribe([this](const FingerEvent& e) { OnUp(e); }));
}

void Taps::OnDown(const FingerEvent& event) {
  // Drops a press left over from a down with no up, so a finger has at most one press.
  std::erase_if(_presses, [&](const Press& p) { return p.finger == event.finger; });
  _presses.push_back({event.finger, event.position, Time::UnscaledTime(), false});
}

void Taps::OnMove(const FingerEvent& event) {
  for (Press& press : _presses) {
    // The flag is sticky: with the default 30 pixels, a finger that strays 40 and comes back to 5
    // is no longer a tap.
    if (press.finger == event.finger && glm::distance(press.start, event.position) > maxDistance) press.moved = true;
  }
}

void Taps::OnUp(const FingerEvent& event) {
  auto press = std::find_if(_presses.begin(), _presses.end(), [&](const Press& p) { return p.finger == event.finger; });
  if (press == _presses.end()) return;
  // The distance is checked again because the up may lie farther away than the last move reported.
  // The tiny slack keeps rounding from rejecting a press of exactly maxDuration.
  const bool isTap = !press->moved && glm::distance(press->start, event.position) <= maxDistance &&
                     Time::UnscaledTime() - press->time <= maxDuration + 1e-9;
  // Erased before delivery, so the press is already gone if a handler causes more finger events.
  _presses.erase(press);
  if (isTap) Deliver(event.position, event.finger);
}

std::optional<Tap> Taps::HitTest(Vector2 screenPoint) const {
  Tap tap;
  tap.position = screenPoint;
  if (SceneObject* element = Canvas::HitTestAll(screenPoint)) {
    tap.hit = element;
    tap.via = Tap::Via::Interface;
    return tap;
  }
  if (!_rayCaster) return std::nullopt;
  Camera* camera = Camera::Main();
  if (!camera) return std::nullopt;
  // The ray starts on the near plane and sees as far as the far plane.
  const Ray ray = camera->ScreenPointToRay(screenPoint);
  // Clip distances are measured along the camera's forward axis, so a slanted ray needs more
  // length: a depth of 100 with a dot product of 0.8 gives 125. The lower bound avoids dividing by
  // zero.
  const float reach =
      (camera->farClipPlane - camera->nearClipPlane) / std::max(glm::dot(ray.direction, camera->Forward()), 1e-6f);
  const std::optional<TapRayHit> hit = _rayCaster(ray, reach);
  if (!hit || !hit->object) return std::nullopt;
  tap.hit = hit->object;
  tap.via = Tap::Via::Collider;
  tap.worldPoint = hit->point;
  return tap;
}

std::optional<Tap> Taps::Deliver(Vector2 screenPoint, int finger) {
  std::optional<Tap> tap = HitTest(screenPoint);
  if (tap) tap->finger = finger;
  Trace::Write("input.tap", {{"finger", finger},
                             {"position", screenPoint},
                             {"via", ViaName(tap)},
                             {"object", tap ? tap->hit->Name() : std::string()},
                             {"id", tap ? tap->hit->FileId() : std::string()}});
  if (tap) {
    // Held by reference: a handler may destroy the object or switch other handlers off.
    std::vector<Ref<Component>> handlers;
    // The whole list is turned into references before the first handler runs, since the raw
    // pointers may not outlive it.
    for (TapHandler* handler : HandlersFor(tap->hit)) handlers.emplace_back(dynamic_cast<Component*>(handler));
    const Ref<SceneObject> hit(tap->hit);
    for (const Ref<Component>& handler : handlers) {
      Component* component = handler.Get();
      if (!component || !component->IsActiveAndEnabled()) continue;
      dynamic_cast<TapHandler*>(component)->OnTap(*tap);
    }
    // Read again through the reference, so listeners and the caller do not get the raw pointer of
    // an object a handler destroyed.
    tap->hit = hit.Get();
  }
  // A miss is reported with a null hit but via set to Interface, so listeners must test hit before
  // trusting via. The caller gets an empty result instead.
  Tap reported = tap.value_or(Tap{finger, screenPoint, nullptr, Tap::Via::Interface, Vector3(0.0f)});
  tapped.Invoke(reported);
  return tap;
}

}  // namespace Engine
