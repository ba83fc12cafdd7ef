/*
 * Applies one variant index across a list of materials and registers the types involved for
 * authoring. Every selection ends in SetZoningByIndex, which clamps the index once against the
 * longest list of any element and hands it to each element, which then looks up its own texture
 * and colour. Lists may differ in length, so the lookups accept an index past their own end. The
 * selected index is not recorded; its effect stays only in the materials.
 */
#include "levels/zoning.h"

#include <algorithm>

#include "platform/assets/type_builder.h"
#include "platform/core/random.h"
#include "platform/mesh/mesh_codecs.h"

namespace BraskFramework::Game::Level {

std::shared_ptr<const Engine::Texture> MaterialProps::GetTextureByIndex(std::int32_t index) const {
  if (index < 0 || static_cast<std::size_t>(index) >= textures.size()) return nullptr;
  return textures[static_cast<std::size_t>(index)].texture;
}

Engine::Color MaterialProps::GetColorByIndex(std::int32_t index) const {
  if (index < 0 || static_cast<std::size_t>(index) >= colors.size()) return Engine::Color{1.0f, 1.0f, 1.0f, 1.0f};
  return colors[static_cast<std::size_t>(index)];
}

void ZoneElement::SetMaterialTexture(std::int32_t index) const {
  const std::shared_ptr<const Engine::Texture> texture = materialProps.GetTextureByIndex(index);
  const Engine::Color color = materialProps.GetColorByIndex(index);
  Engine::Material* target = material.Get();
  if (!target) return;
  // A null texture means a list that is too short or an entry with no texture set. With two
  // textures and three colours, index 2 keeps the texture of an earlier selection while the colour
  // can still change.
  if (texture && materialProps.textureChangeIsActive) target->SetTexture(textureId, texture);
  if (materialProps.colorChangeIsActive) target->SetColor(colorId, color);
}

std::int32_t Zoning::Max() const {
  // Starting at 0 absorbs the -1 an empty list gives, so the upper bound never drops below Min(),
  // which std::clamp requires.
  std::int32_t max = 0;
  for (const ZoneElement& element : elements) {
    // The size becomes signed before 1 is subtracted, otherwise an empty list would wrap around.
    // Lists count even when their kind is switched off.
    max = std::max(max, static_cast<std::int32_t>(element.materialProps.textures.size()) - 1);
    max = std::max(max, static_cast<std::int32_t>(element.materialProps.colors.size()) - 1);
  }
  return max;
}

void Zoning::SetZoningByIndex(std::int32_t index) {
  index = std::clamp(index, Min(), Max());
  for (const ZoneElement& element : elements) element.SetMaterialTexture(index);
}

// The upper bound is exclusive, hence the + 1: with Max() at 2, Range(0, 3) gives 0, 1 or 2.
void Zoning::SelectRandomZoning() { SetZoningByIndex(Engine::Random::Range(Min(), Max() + 1)); }

void Zoning::Select() { SetZoningByIndex(selectedZoningIndex); }

namespace {

const Engine::TypeRegistration registration([] {
  Engine::RegisterRecord<MaterialProps>("MaterialProps")
      .Summary("The variants of a zone element: colour i and texture i make variant i; each kind switched on or off.")
      .Field("colorChangeIsActive", &MaterialProps::colorChangeIsActive)
      .Field("textureChangeIsActive", &MaterialProps::textureChangeIsActive)
      .Field("colors", &MaterialProps::colors)
      .Field("textures", &MaterialProps::textures);
  Engine::RegisterRecord<ZoneElement>("ZoneElement")
      .Summary("An environment material and its variants, with the names of its texture and colour properties.")
      .Field("textureId", &ZoneElement::textureId)
      .Field("colorId", &ZoneElement::colorId)
      .Field("material", &ZoneElement::material)
      .Required()
      .Field("materialProps", &ZoneElement::materialProps);
  Engine::RegisterDataAsset<Zoning>("Zoning")
      .Summary(
          "Looks of the environment: Select applies selectedZoningIndex, SetZoningByIndex(i) variant i (clamped), "
          "SelectRandomZoning a seeded random one; every element's material changes in place.")
      .Field("elements", &Zoning::elements)
      .Field("selectedZoningIndex", &Zoning::selectedZoningIndex)
      .Operation("Select", &Zoning::Select)
      .Operation("SetZoningByIndex", &Zoning::SetZoningByIndex)
      .Operation("SelectRandomZoning", &Zoning::SelectRandomZoning)
      .Validate([](const Zoning& zoning, Engine::ValidationContext& context) {
        // Stricter than Select, which would clamp such an index silently. Without elements only 0
        // passes.
        if (zoning.selectedZoningIndex < 0 || zoning.selectedZoningIndex > zoning.VariantMax()) {
          context.ErrorAt("/selectedZoningIndex", "expected a variant from 0 to " + std::to_string(zoning.VariantMax()) +
                                                      ", the largest any element has");
        }
      });
});

}  // namespace
}  // namespace BraskFramework::Game::Level
