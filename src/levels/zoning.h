#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/data_asset.h"
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/mesh/material.h"
#include "platform/mesh/texture.h"

namespace BraskFramework::Game::Level {

// The variants of one element: variant i is textures[i] and colors[i]. Which of the two a
// selection sets is switched per kind.
struct MaterialProps {
  bool colorChangeIsActive = false;
  bool textureChangeIsActive = true;
  std::vector<Engine::Color> colors;
  std::vector<Engine::TextureProperty> textures;

  bool ColorChangeIsActive() const { return colorChangeIsActive; }
  bool TextureChangeIsActive() const { return textureChangeIsActive; }
  const std::vector<Engine::Color>& Colors() const { return colors; }
  const std::vector<Engine::TextureProperty>& Textures() const { return textures; }

  // Entry `index`, or none past the end (or below 0).
  std::shared_ptr<const Engine::Texture> GetTextureByIndex(std::int32_t index) const;
  // Entry `index`, or opaque white past the end (or below 0).
  Engine::Color GetColorByIndex(std::int32_t index) const;
};

// One environment material and its variants; the property names are those of its shader.
struct ZoneElement {
  std::string textureId = "Texture2D_7500B967";
  std::string colorId = "Color_1419722C";
  Engine::Ref<Engine::Material> material;
  Level::MaterialProps materialProps;

  const Level::MaterialProps& MaterialProps() const { return materialProps; }
  // Puts variant `index` into the material: the texture when there is one and texture changes
  // are on (else the texture stays), the colour when colour changes are on (white past the end).
  void SetMaterialTexture(std::int32_t index) const;
};

// Looks of the environment: selecting variant i changes every element's material at once, in
// place, so everything drawn with those materials changes together in every loaded scene until
// the next selection. Indices are clamped to 0 .. the largest variant any element has.
class Zoning final : public Engine::DataAsset {
public:
  using DataAsset::DataAsset;

  // Applies selectedZoningIndex.
  void Select();
  void SetZoningByIndex(std::int32_t index);
  // Applies a variant drawn uniformly from 0 .. Max with the engine's seeded generator.
  void SelectRandomZoning();

  std::vector<ZoneElement> elements;
  std::int32_t selectedZoningIndex = 0;

  // The largest variant index over all elements (0 when there are none).
  std::int32_t VariantMax() const { return Max(); }

private:
  std::int32_t Min() const { return 0; }
  std::int32_t Max() const;
};

}  // namespace BraskFramework::Game::Level
