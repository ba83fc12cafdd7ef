/*
 * Keeps the set of enabled sun lights and turns one of them into the plain values used for
 * drawing. OnEnable and OnDisable add and remove a light, Active picks from that set, and
 * SceneLight::Of accepts the resulting pointer, null included. Registration ties the authored
 * fields to their names and attaches two kinds of check: one on a single light's values, one on
 * the number of lights in a whole scene.
 */
#include "platform/render/directional_light.h"

#include <cmath>
#include <string>

#include <glm/geometric.hpp>

#include "platform/assets/type_builder.h"
#include "platform/core/live_components.h"
#include "platform/core/scene.h"
#include "platform/core/scene_object.h"
#include "platform/core/transform.h"

namespace Engine {
namespace {

constexpr float kMaxIntensity = 10.0f;

void CheckChannels(ValidationContext& context, const char* field, const Color& color) {
  for (const float channel : {color.r, color.g, color.b}) {
    // Written as a negated range test so that NaN, which fails every comparison, is reported too.
    // One error covers the field, however many channels are out.
    if (!(channel >= 0.0f && channel <= 1.0f)) {
      context.ErrorAt(std::string("/") + field, std::string(field) + " has channels from 0 to 1; intensity brightens the light");
      return;
    }
  }
}

// Only one light is used, so a second one that would be live when the scene loads is a mistake
// that shows nowhere but in the picture.
void CheckOneLight(const Scene& scene, ValidationContext& context) {
  // Declared outside the loop over roots, so a light under one root is also compared with those
  // under later roots.
  const DirectionalLight* first = nullptr;
  for (const auto& root : scene.RootObjects()) {
    root->ForEachComponentInChildren<DirectionalLight>([&](const DirectionalLight& light) {
      if (!light.Enabled()) return;
      if (first == nullptr) {
        first = &light;
        return;
      }
      context.ErrorOn(light, "a second DirectionalLight in the scene is ignored: the one on '" +
                                 first->GetSceneObject().Name() + "' lights it");
    });
  }
}

const TypeRegistration registration([] {
  RegisterComponent<DirectionalLight>("DirectionalLight")
      .Summary(
          "The scene's sunlight: parallel rays along its object's +z in color times intensity, over ambientColor on "
          "every face, under skyColor. The first live one in lookup order is used; without any, the world has the default light: "
          "these defaults, aimed as a rotation of [54.2, 33.7, 0] aims them.")
      .Field("color", &DirectionalLight::color)
      .Field("intensity", &DirectionalLight::intensity)
      .Field("ambientColor", &DirectionalLight::ambientColor)
      .Field("skyColor", &DirectionalLight::skyColor)
      .Validate([](const DirectionalLight& light, ValidationContext& context) {
        CheckChannels(context, "color", light.color);
        CheckChannels(context, "ambientColor", light.ambientColor);
        CheckChannels(context, "skyColor", light.skyColor);
        // Negated for the same reason as the channel test: a NaN intensity is refused.
        if (!(light.intensity >= 0.0f && light.intensity <= kMaxIntensity)) {
          context.ErrorAt("/intensity", "expected an intensity from 0 to 10, found " + std::to_string(light.intensity));
        }
      });
  TypeRegistry::Instance().AddSceneCheck(&CheckOneLight);
});

}  // namespace

SceneLight SceneLight::Default() {
  // Values follow the field order of SceneLight: toLight, color, ambient, sky. Normalizing keeps
  // toLight at unit length.
  return {glm::normalize(Vector3(-0.4f, 1.0f, -0.6f)), {0.75f, 0.73f, 0.68f, 1.0f}, {0.42f, 0.44f, 0.5f, 1.0f},
          {0.53f, 0.72f, 0.86f, 1.0f}};
}

SceneLight SceneLight::Of(const DirectionalLight* light) {
  if (light == nullptr) return Default();
  const float k = light->intensity;
  // Direction is the way the light travels, so it is negated to point back at the light. The
  // product is not clamped: a channel of 0.75 at intensity 2 gives 1.5. Intensity leaves ambient
  // and sky alone.
  return {-light->Direction(), {light->color.r * k, light->color.g * k, light->color.b * k, 1.0f}, light->ambientColor,
          {light->skyColor.r, light->skyColor.g, light->skyColor.b, 1.0f}};
}

DirectionalLight* DirectionalLight::Active() {
  // The predicate accepts every light because OnDisable has already taken the disabled ones out.
  return LiveComponents<DirectionalLight>::FirstInLookupOrder([](const DirectionalLight&) { return true; });
}

// Removes again in case the light is destroyed while still listed, which would leave a dangling
// pointer for Active.
DirectionalLight::~DirectionalLight() { LiveComponents<DirectionalLight>::Remove(*this); }
void DirectionalLight::OnEnable() { LiveComponents<DirectionalLight>::Add(*this); }
void DirectionalLight::OnDisable() { LiveComponents<DirectionalLight>::Remove(*this); }

Vector3 DirectionalLight::Direction() const { return glm::normalize(GetTransform().Forward()); }

}  // namespace Engine
