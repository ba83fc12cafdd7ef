/*
 * Looks up and sets a material's named properties; the getters use find and fall back to a
 * default, so a lookup never adds an entry.
 */
#include "platform/mesh/material.h"

namespace Engine {

// A null texture keeps the property's slot but empties it, with a null source. The name is read
// before the pointer is moved away.
void Material::SetTexture(const std::string& property, std::shared_ptr<const Texture> texture) {
  TextureProperty& slot = textures.values[property];
  slot.source = texture ? Json(texture->Name()) : Json();
  slot.texture = std::move(texture);
}

Color Material::GetColor(std::string_view property) const {
  auto it = colors.values.find(property);
  return it == colors.values.end() ? Color{1.0f, 1.0f, 1.0f, 1.0f} : it->second;
}

float Material::GetFloat(std::string_view property) const {
  auto it = floats.values.find(property);
  return it == floats.values.end() ? 0.0f : it->second;
}

std::shared_ptr<const Texture> Material::GetTexture(std::string_view property) const {
  auto it = textures.values.find(property);
  return it == textures.values.end() ? nullptr : it->second.texture;
}

}  // namespace Engine
