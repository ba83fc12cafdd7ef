#pragma once

#include <string>

#include "platform/core/component.h"
#include "platform/core/math.h"

namespace Engine {

// A filled rectangle over its element: a texture tinted by `color`, or the colour alone when no
// texture is named. By default it takes taps, so it keeps them from what lies below.
class Image final : public Component {
public:
  // Authored.
  std::string texture;  // a file under assets/textures, e.g. "coin.png"; empty: plain colour
  Color color{1.0f, 1.0f, 1.0f, 1.0f};
  bool tapTarget = true;

  void SetColor(Color value) { color = value; }
  void SetTexture(const std::string& value) { texture = value; }
};

}  // namespace Engine
