// The environment's authored looks, as the game reads them from its assets.
#include <gtest/gtest.h>

#include "levels/zoning.h"
#include "platform/assets/asset_database.h"
#include "platform/assets/load_report.h"
#include "platform/core/runtime.h"
#include "platform/mesh/material.h"

namespace {

TEST(AuthoredZoning, TheEnvironmentHasTwoLooksThatSwitchEveryMaterialTogether) {
  Engine::Runtime runtime;
  Engine::AssetDatabase assets(CARDDUEL_SOURCE_DIR "/assets");
  Engine::LoadReport report;
  ASSERT_TRUE(assets.LoadAll(report, /*runLoadedHooks=*/false));
  auto* zoning = assets.Get<BraskFramework::Game::Level::Zoning>("environment/Zoning");
  ASSERT_NE(zoning, nullptr);
  EXPECT_EQ(zoning->VariantMax(), 1);
  ASSERT_EQ(zoning->elements.size(), 2u);
  auto looks = [&] {
    std::vector<std::pair<const Engine::Texture*, Engine::Color>> seen;
    for (const auto& element : zoning->elements) {
      const Engine::Material* material = element.material.Get();
      seen.emplace_back(material->GetTexture(element.textureId).get(), material->GetColor(element.colorId));
    }
    return seen;
  };
  zoning->SetZoningByIndex(0);
  const auto first = looks();
  zoning->SetZoningByIndex(1);
  const auto second = looks();
  for (std::size_t i = 0; i < first.size(); ++i) {
    EXPECT_NE(first[i].first, second[i].first) << "element " << i << " keeps its texture";
    EXPECT_NE(first[i].second, second[i].second) << "element " << i << " keeps its colour";
  }
  zoning->Select();
  EXPECT_EQ(looks(), first);
}

}  // namespace
