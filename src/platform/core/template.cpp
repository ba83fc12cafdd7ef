/*
 * Copies stored or live object trees and hands each copy over to its new owner. The overloads
 * narrow down to one placement step: a template gives its root, the tree is copied while it
 * belongs to nothing, and the finished copy goes under a parent or among the active scene's roots.
 * The pose must be final before that handover, because attaching already runs the copy's own code.
 */
#include "platform/core/template.h"

#include "platform/core/copy.h"
#include "platform/core/log.h"
#include "platform/core/runtime.h"

namespace Engine {

// The base is initialized before the member, so it takes its copy of the name before the root
// moves the string away.
Template::Template(std::string name) : Object(name), _root(std::make_unique<SceneObject>(std::move(name))) {}

// Needs a root that is not null: its name is read through the pointer before ownership moves.
Template::Template(std::unique_ptr<SceneObject> root) : Object(root->Name()), _root(std::move(root)) {}

namespace {

// Attaches a fresh copy where it belongs; attaching runs its Awake and OnEnable.
SceneObject* Place(std::unique_ptr<SceneObject> copy, SceneObject* parent, bool worldPose) {
  if (parent) {
    if (parent->IsBeingDestroyed()) {
      // On this and the other refusal the copy is still owned here, so it is destroyed and the
      // caller gets null.
      Diagnostics::Error("cannot instantiate '" + copy->Name() + "' under '" + parent->Name() +
                         "': the parent is being destroyed");
      return nullptr;
    }
    if (!worldPose) return &parent->AdoptChild(std::move(copy));
    // The copy's local pose holds the requested world pose; express it under the parent.
    const Transform& parentTransform = parent->GetTransform();
    Transform& transform = copy->GetTransform();
    // The parent's scale counts here: under a parent at x = 10 with scale 2, a requested world x
    // of 14 becomes local (14 - 10) / 2 = 2.
    transform.SetLocalPosition(parentTransform.InverseTransformPoint(transform.LocalPosition()));
    transform.SetLocalRotation(glm::inverse(parentTransform.Rotation()) * transform.LocalRotation());
    return &parent->AdoptChild(std::move(copy));
  }
  // Only a copy without a parent needs an active scene; the runtime is checked first because there
  // may be none.
  Scene* scene = Runtime::Exists() ? Runtime::Current().Scenes().ActiveScene() : nullptr;
  if (!scene) {
    Diagnostics::Error("cannot instantiate '" + copy->Name() + "': no scene is loaded");
    return nullptr;
  }
  return &scene->AdoptRoot(std::move(copy));
}

}  // namespace

SceneObject* Instantiate(const SceneObject& original, SceneObject* parent) {
  return Place(CopyTree(original), parent, false);
}

SceneObject* Instantiate(const Template& original, SceneObject* parent) { return Instantiate(original.Root(), parent); }

SceneObject* Instantiate(std::unique_ptr<SceneObject> copy, SceneObject* parent) {
  return copy ? Place(std::move(copy), parent, false) : nullptr;
}

SceneObject* Instantiate(const SceneObject& original, const Vector3& position, const Quaternion& rotation,
                         SceneObject* parent) {
  std::unique_ptr<SceneObject> copy = CopyTree(original);
  // World values go into the local fields for now. For a root the two are the same; Place converts
  // them when there is a parent.
  copy->GetTransform().SetLocalPosition(position);
  copy->GetTransform().SetLocalRotation(rotation);
  return Place(std::move(copy), parent, true);
}

SceneObject* Instantiate(const Template& original, const Vector3& position, const Quaternion& rotation,
                         SceneObject* parent) {
  return Instantiate(original.Root(), position, rotation, parent);
}

}  // namespace Engine
