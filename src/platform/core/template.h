#pragma once

#include <memory>
#include <string>

#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/core/scene_object.h"

namespace Engine {

// A stored object tree from which copies are made. Its root carries the template's name. The
// stored tree is in no scene, so nothing in it ever runs.
class Template final : public Object {
public:
  explicit Template(std::string name);
  explicit Template(std::unique_ptr<SceneObject> root);

  SceneObject& Root() { return *_root; }
  const SceneObject& Root() const { return *_root; }

private:
  std::unique_ptr<SceneObject> _root;
};

// Copies an object tree into the active scene (or under a parent, keeping the original's local
// pose) and runs the copy's Awake and OnEnable before returning. None when there is no scene.
SceneObject* Instantiate(const SceneObject& original, SceneObject* parent = nullptr);
SceneObject* Instantiate(const Template& original, SceneObject* parent = nullptr);
// The same, placed at a world pose.
SceneObject* Instantiate(const SceneObject& original, const Vector3& position, const Quaternion& rotation,
                         SceneObject* parent = nullptr);
SceneObject* Instantiate(const Template& original, const Vector3& position, const Quaternion& rotation,
                         SceneObject* parent = nullptr);
// Places a copy made ahead (CopyTree, kept out of every scene) as Instantiate places a fresh one,
// so the copying can happen before it is needed.
SceneObject* Instantiate(std::unique_ptr<SceneObject> copy, SceneObject* parent = nullptr);

}  // namespace Engine
