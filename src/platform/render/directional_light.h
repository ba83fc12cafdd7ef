#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"

namespace Engine {

class DirectionalLight;

// The light the world is drawn in, as the shaders take it.
struct SceneLight {
  Vector3 toLight{0.0f, 1.0f, 0.0f};  // unit length, from a lit face towards the light
  Color color;                        // on a face turned straight to the light, already times the intensity
  Color ambient;                      // on every face, lit or not
  Color sky;                          // behind the world, where nothing is drawn

  // A scene without a light of its own: warm daylight from above, behind and to the left of the
  // player, over a cool ambient.
  static SceneLight Default();
  // The light's, or the default when there is none.
  static SceneLight Of(const DirectionalLight* light);
};

// A scene's sunlight: parallel rays along its object's forward axis (+z), so the object's rotation
// aims it and its position does not matter, in `color` times `intensity`, over `ambientColor`,
// which reaches every face alike, under `skyColor`. The fields' defaults are those of the default light.
//
// The active light is the first live one (enabled on an active object) in the engine's lookup
// order; any other is ignored. Without one the world is drawn in SceneLight::Default().
class DirectionalLight final : public Cloneable<DirectionalLight> {
public:
  // Authored.
  Color color{0.75f, 0.73f, 0.68f, 1.0f};         // alpha unused
  float intensity = 1.0f;                         // scales color, 0 (off) to 10
  Color ambientColor{0.42f, 0.44f, 0.5f, 1.0f};  // alpha unused
  Color skyColor{0.53f, 0.72f, 0.86f, 1.0f};     // alpha unused; a night level wants a night sky

  // Looked up by every frame the window draws: reads the live lights only.
  static DirectionalLight* Active();

  ~DirectionalLight() override;
  void OnEnable() override;
  void OnDisable() override;

  // Unit length, the way the light travels.
  Vector3 Direction() const;
};

}  // namespace Engine
