#pragma once

#include <map>
#include <memory>
#include <string>

#include "platform/assets/json.h"
#include "platform/core/data_asset.h"
#include "platform/core/math.h"
#include "platform/mesh/texture.h"

namespace Engine {

// Values by property name, authored as a JSON object: {"_Color": [1, 0, 0], ...}.
template <class T>
struct NamedValues {
  std::map<std::string, T, std::less<>> values;
};

// A texture property: its authored form ("textures/wood.png" below the asset root, {"solid":
// colour} or {"checker": [colour, colour], "cells": 4}) and the image it gives.
struct TextureProperty {
  Json source;
  std::shared_ptr<const Texture> texture;
};

// How a surface looks: named colour, float and texture properties that the renderer reads and
// game code sets by name ("_Color", "_MainTex", "_Glossiness"). A data asset, shared by every
// renderer that names it, so a change shows on all of them.
//   {"type": "Material", "colors": {"_Color": "#C03020"}, "floats": {"_Glossiness": 0.4},
//    "textures": {"_MainTex": "textures/bottle.png"}}
class Material : public DataAsset {
public:
  using DataAsset::DataAsset;

  NamedValues<Color> colors;
  NamedValues<float> floats;
  NamedValues<TextureProperty> textures;

  void SetColor(const std::string& property, const Color& color) { colors.values[property] = color; }
  void SetFloat(const std::string& property, float value) { floats.values[property] = value; }
  void SetTexture(const std::string& property, std::shared_ptr<const Texture> texture);
  bool HasColor(std::string_view property) const { return colors.values.contains(property); }
  // White, 0 or none when the material does not have the property.
  Color GetColor(std::string_view property) const;
  float GetFloat(std::string_view property) const;
  std::shared_ptr<const Texture> GetTexture(std::string_view property) const;
};

}  // namespace Engine
