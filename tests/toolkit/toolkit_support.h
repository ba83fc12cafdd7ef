#pragma once

#include <string>
#include <utility>

#include "platform/core/component.h"
#include "platform/core/scene.h"
#include "platform/core/scene_object.h"

namespace ToolkitTests {

// A label that takes its text through a registered SetText, as the interface's labels do.
class TestLabel final : public Engine::Component {
public:
  void SetText(std::string value) { text = std::move(value); }
  std::string text;
};

// An inactive object with one component of type T, for setting fields before it comes alive.
template <class T>
T& AddInactive(Engine::Scene& scene, const std::string& name) {
  Engine::SceneObject& object = scene.CreateObject(name);
  object.SetActive(false);
  return object.AddComponent<T>();
}

}  // namespace ToolkitTests
