/*
 * Checks Zoning against two real materials by applying selections and reading the materials back.
 * Element fills zoning.elements with numbered textures and colours and has to run before a
 * selection, which otherwise has nothing to act on. The map made ties each texture to its variant
 * number, so TextureVariant can tell from a material alone which variant was applied last.
 * Materials and zoning live for one test, and within a test later selections build on what earlier
 * ones left in the materials.
 */
#include "levels/zoning.h"

#include <map>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/random.h"
#include "support/runtime_fixture.h"

using BraskFramework::Game::Level::ZoneElement;
using BraskFramework::Game::Level::Zoning;
using Engine::Color;

namespace {

const Color White(1.0f, 1.0f, 1.0f, 1.0f);

// Two elements over two materials; each texture is a solid of its own, so which one a material
// holds tells the variant.
class ZoningTest : public TestSupport::RuntimeTest {
protected:
  ZoneElement& Element(Engine::Material& material, int textures, int colors, bool colorOn = true,
                       bool textureOn = true) {
    ZoneElement element;
    element.material = &material;
    element.materialProps.colorChangeIsActive = colorOn;
    element.materialProps.textureChangeIsActive = textureOn;
    for (int i = 0; i < textures; ++i) {
      Engine::TextureProperty texture;
      texture.texture = Engine::Texture::Solid(Engine::Color32{static_cast<std::uint8_t>(i), 0, 0, 255});
      // The key is the address of the texture, so a match means the very same object and not just
      // an equal colour.
      made[texture.texture.get()] = i;
      element.materialProps.textures.push_back(texture);
    }
    // Variant i gets red 0.1 * i: variant 0 is black and variant 1 is 0.1, the value the tests
    // work out again when they compare.
    for (int i = 0; i < colors; ++i) element.materialProps.colors.push_back(Color(0.1f * static_cast<float>(i), 0, 0, 1));
    zoning.elements.push_back(element);
    return zoning.elements.back();
  }
  // The variant whose texture the material holds, or -1 for one not from the zoning.
  int TextureVariant(const Engine::Material& material) const {
    const auto texture = material.GetTexture("Texture2D_7500B967");
    const auto found = made.find(texture.get());
    // A material without a texture gives a null pointer, which is never a key here, so it also
    // reads as -1.
    return found == made.end() ? -1 : found->second;
  }

  Engine::Material ground{"Ground"};
  Engine::Material walls{"Walls"};
  Zoning zoning{"Zoning"};
  std::map<const Engine::Texture*, int> made;
};

TEST_F(ZoningTest, ASelectionSwitchesTextureAndColourOfEveryElementTogether) {
  Element(ground, 2, 2);
  Element(walls, 2, 2);
  // Going back to 0 and up again shows that a selection replaces the one before it in both
  // directions.
  for (int variant : {1, 0, 1}) {
    zoning.SetZoningByIndex(variant);
    EXPECT_EQ(TextureVariant(ground), variant);
    EXPECT_EQ(TextureVariant(walls), variant);
    EXPECT_EQ(ground.GetColor("Color_1419722C"), Color(0.1f * static_cast<float>(variant), 0, 0, 1));
    EXPECT_EQ(walls.GetColor("Color_1419722C"), Color(0.1f * static_cast<float>(variant), 0, 0, 1));
  }
}

TEST_F(ZoningTest, IndicesAreClampedAndShortListsFallBack) {
  const struct {
    const char* name;
    int index;
    int groundTexture;  // ground has 3 textures, walls 5; -1: the material's own
    int wallsTexture;
  } cases[] = {
      {"PastTheLargestVariantAppliesIt", 9, 2, 4},  // ground keeps the last it was given
      {"BelowZeroAppliesVariantZero", -2, 0, 0},
      {"InsideBoth", 1, 1, 1},
      {"PastTheShortList", 3, 1, 3},
  };
  Element(ground, 3, 0, /*colorOn=*/false);
  Element(walls, 5, 0, false);
  // Gives ground its texture 2 beforehand. Index 9 is then clamped to 4, which walls has and
  // ground lacks, so ground still shows 2.
  zoning.SetZoningByIndex(2);
  // The rows share the materials and depend on their order: index 3 is past ground's list, and the
  // expected 1 is what the row before left there.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    zoning.SetZoningByIndex(c.index);
    EXPECT_EQ(TextureVariant(ground), c.groundTexture);
    EXPECT_EQ(TextureVariant(walls), c.wallsTexture);
    EXPECT_FALSE(ground.HasColor("Color_1419722C"));
  }
  // This is the largest index, not a count: the five textures of walls give 4.
  EXPECT_EQ(zoning.VariantMax(), 4);
}

TEST_F(ZoningTest, AColourPastTheListIsWhiteAndSwitchedOffKindsAreNeverSet) {
  Element(ground, 0, 2);
  // The lists of walls are switched off but still widen the range to index 3. Clamped to ground's
  // two colours, the selection would stop at 1 and never reach the white fallback.
  Element(walls, 4, 4, /*colorOn=*/false, /*textureOn=*/false);
  // Blue is in neither list, so any write to walls would show.
  walls.SetColor("Color_1419722C", Color(0, 0, 1, 1));
  zoning.SetZoningByIndex(3);
  EXPECT_EQ(ground.GetColor("Color_1419722C"), White);
  EXPECT_EQ(ground.GetTexture("Texture2D_7500B967"), nullptr);
  EXPECT_EQ(walls.GetColor("Color_1419722C"), Color(0, 0, 1, 1));
  EXPECT_EQ(TextureVariant(walls), -1);
}

TEST_F(ZoningTest, WithoutElementsEverySelectionDoesNothing) {
  EXPECT_EQ(zoning.VariantMax(), 0);
  zoning.Select();
  zoning.SetZoningByIndex(5);
  zoning.SelectRandomZoning();
}

TEST_F(ZoningTest, SelectAppliesTheAuthoredIndex) {
  Element(ground, 3, 3);
  zoning.selectedZoningIndex = 2;
  zoning.Select();
  EXPECT_EQ(TextureVariant(ground), 2);
}

TEST_F(ZoningTest, TheRandomChoiceIsUniformAndFollowsTheSeed) {
  Element(ground, 3, 0, false);
  // Each call seeds the generator afresh, so two calls with one seed must give the same 3000
  // variants.
  auto draws = [this](std::uint64_t seed) {
    Engine::Random::InitState(seed);
    std::vector<int> seen;
    for (int i = 0; i < 3000; ++i) {
      zoning.SelectRandomZoning();
      seen.push_back(TextureVariant(ground));
    }
    return seen;
  };
  const std::vector<int> first = draws(11);
  EXPECT_EQ(draws(11), first);
  int counts[3] = {0, 0, 0};
  for (int variant : first) ++counts[variant];
  // 3000 draws over three variants average 1000 each with a standard deviation of about 26, so 120
  // leaves wide room, and the fixed seed keeps the result the same in each run.
  for (int count : counts) EXPECT_NEAR(count, 1000, 120);
}

TEST_F(ZoningTest, WithOneVariantTheRandomChoiceIsAlwaysIt) {
  Element(ground, 1, 1);
  for (int i = 0; i < 20; ++i) {
    zoning.SelectRandomZoning();
    EXPECT_EQ(TextureVariant(ground), 0);
  }
}

}  // namespace
