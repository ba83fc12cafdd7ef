/*
 * Copies the number held by a shared variable into a camera's aspect ratio, one time, as the
 * component awakes.
 */
#include "presentation/camera_aspect_setter.h"

#include "platform/assets/type_builder.h"
#include "platform/core/scene_object.h"

namespace BraskFramework::Game::AspectSetter {

void CameraAspectSetter::Awake() {
  // An authored camera takes precedence over one found on this object; without a camera or a
  // variable nothing is set.
  if (!camera) camera = GetSceneObject().GetComponent<Engine::Camera>();
  Engine::Camera* target = camera.Get();
  const Corvane::FloatVariable* value = aspect.Get();
  if (target && value) target->SetAspect(value->Value());
}

namespace {

const Engine::TypeRegistration registration([] {
  Engine::RegisterComponent<CameraAspectSetter>("CameraAspectSetter")
      .Summary("When created, sets its object's camera to the aspect ratio in `aspect`, once.")
      .Field("aspect", &CameraAspectSetter::aspect)
      .Required()
      .Field("camera", &CameraAspectSetter::camera);
});

}  // namespace
}  // namespace BraskFramework::Game::AspectSetter
