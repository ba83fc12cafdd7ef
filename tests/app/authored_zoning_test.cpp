// The environment's authored looks, as the game reads them from its assets: each level has a
// zoning of its own over the ground and wall materials.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "levels/zoning.h"
#include "platform/assets/asset_database.h"
#include "platform/assets/json.h"
#include "platform/assets/load_report.h"
#include "platform/core/random.h"
#include "platform/core/runtime.h"
#include "platform/mesh/material.h"

namespace {

using BraskFramework::Game::Level::Zoning;

// The scene name serves twice, as the suffix of the test's name and as the file name under
// assets/scenes, so it has to match the file and hold only characters that googletest accepts in a
// test name.
struct LevelLooks {
  const char* scene;
  const char* zoning;
};
// googletest finds this overload by argument lookup and prints the scene's name for a failing
// parameter instead of the struct's raw bytes.
void PrintTo(const LevelLooks& c, std::ostream* os) { *os << c.scene; }

const LevelLooks kLevels[] = {
    {"Level1", "environment/Level1Zoning"},
    {"Level2", "environment/Level2Zoning"},
    {"Level3", "environment/Level3Zoning"},   {"Level4", "environment/Level4Zoning"},
    {"Level5", "environment/Level5Zoning"},   {"Level6", "environment/Level6Zoning"},
    {"Level7", "environment/Level7Zoning"},   {"Level8", "environment/Level8Zoning"},
    {"Level9", "environment/Level9Zoning"},   {"Level10", "environment/Level10Zoning"},
    {"Level11", "environment/Level11Zoning"}, {"Level12", "environment/Level12Zoning"},
};

// What every element's material shows: its texture's pixels and its colour.
using Look = std::vector<std::pair<std::vector<Engine::Color32>, Engine::Color>>;

// Reads what the materials show at this moment, one pair per element in the zoning's order. Each
// element must have its material set, as it is used without a null check.
Look CurrentLook(const Zoning& zoning) {
  Look look;
  for (const auto& element : zoning.elements) {
    const Engine::Material* material = element.material.Get();
    const auto texture = material->GetTexture(element.textureId);
    // The pixels are held by value, so a look stays as it was when another variant is applied
    // later. An element without a texture counts as one with no pixels.
    look.emplace_back(texture ? texture->Pixels() : std::vector<Engine::Color32>{}, material->GetColor(element.colorId));
  }
  return look;
}

// Every variant of a zoning, in index order.
std::vector<Look> Variants(Zoning& zoning) {
  std::vector<Look> looks;
  // VariantMax is the last index, not a count: with 1, the loop applies variants 0 and 1 and
  // returns two looks.
  for (std::int32_t i = 0; i <= zoning.VariantMax(); ++i) {
    // Applying a variant changes the materials themselves, so each look must be read before the
    // next index is applied. The last variant is still applied on return.
    zoning.SetZoningByIndex(i);
    looks.push_back(CurrentLook(zoning));
  }
  return looks;
}

// googletest builds a new fixture for each test, so variants applied by one test do not reach the
// next.
class AuthoredZoning : public ::testing::Test {
protected:
  void SetUp() override {
    Engine::LoadReport report;
    // A fatal failure in SetUp keeps the test's body from running, so no test works on assets that
    // did not load.
    ASSERT_TRUE(assets.LoadAll(report, /*runLoadedHooks=*/false)) << report.Format();
  }
  Zoning* Get(const char* name) { return assets.Get<Zoning>(name); }

  // Declared before the assets, so the runtime is built first and outlives them.
  Engine::Runtime runtime;
  Engine::AssetDatabase assets{CARDDUEL_SOURCE_DIR "/assets"};
};

class AuthoredLevelZoning : public AuthoredZoning, public ::testing::WithParamInterface<LevelLooks> {};

TEST_P(AuthoredLevelZoning, HasLooksThatSwitchEveryMaterialTogether) {
  Zoning* zoning = Get(GetParam().zoning);
  ASSERT_NE(zoning, nullptr);
  ASSERT_GE(zoning->VariantMax(), 1) << "a reload could never look different";
  ASSERT_EQ(zoning->elements.size(), 2u);
  const std::vector<Look> looks = Variants(*zoning);
  // Compares each pair of variants once; three variants give 0-1, 0-2 and 1-2. Texture and colour
  // are checked apart, so a variant that changes just one of them fails.
  for (std::size_t a = 0; a < looks.size(); ++a) {
    for (std::size_t b = a + 1; b < looks.size(); ++b) {
      for (std::size_t i = 0; i < looks[a].size(); ++i) {
        EXPECT_NE(looks[a][i].first, looks[b][i].first) << "variants " << a << " and " << b << ": element " << i
                                                        << " keeps its texture";
        EXPECT_NE(looks[a][i].second, looks[b][i].second) << "variants " << a << " and " << b << ": element " << i
                                                          << " keeps its colour";
      }
    }
  }
  // Variants left the highest index applied, so Select has to bring back the look of
  // selectedZoningIndex.
  zoning->Select();
  EXPECT_EQ(CurrentLook(*zoning), looks[static_cast<std::size_t>(zoning->selectedZoningIndex)]);
}

// The same seed draws the same looks, and a few draws reach every look.
TEST_P(AuthoredLevelZoning, TheRandomChoiceFollowsTheSeed) {
  Zoning* zoning = Get(GetParam().zoning);
  ASSERT_NE(zoning, nullptr);
  const std::vector<Look> looks = Variants(*zoning);
  // Seeds the shared generator, makes 32 draws and names each by the index of the look it matches.
  // Equal looks would be taken for the first of them.
  const auto draw = [&](std::uint64_t seed) {
    Engine::Random::InitState(seed);
    std::vector<std::size_t> chosen;
    for (int i = 0; i < 32; ++i) {
      zoning->SelectRandomZoning();
      const Look now = CurrentLook(*zoning);
      std::size_t index = 0;
      while (index < looks.size() && looks[index] != now) ++index;
      // A lambda that returns a value cannot use ASSERT, so an unmatched draw is recorded as
      // looks.size() and the draws go on.
      EXPECT_LT(index, looks.size()) << "draw " << i << " applied no authored look";
      chosen.push_back(index);
    }
    return chosen;
  };
  // The repeat with seed 7 starts from whatever look the first run ended on, so equal sequences
  // also show that the earlier state does not matter.
  const std::vector<std::size_t> first = draw(7);
  EXPECT_EQ(draw(7), first);
  EXPECT_NE(draw(8), first);
  for (std::size_t index = 0; index < looks.size(); ++index) {
    EXPECT_NE(std::find(first.begin(), first.end(), index), first.end()) << "look " << index << " is never drawn";
  }
}

// The level's environment picks a look of its own zoning when it starts.
TEST_P(AuthoredLevelZoning, IsTheOneTheLevelsEnvironmentDrawsFrom) {
  std::ifstream file(std::string(CARDDUEL_SOURCE_DIR "/assets/scenes/") + GetParam().scene + ".json");
  const Engine::Json scene = Engine::Json::parse(file);
  // Gathers the start responses as target.call, for example
  // "@environment/Level1Zoning.SelectRandomZoning" for Level1.
  std::vector<std::string> calls;
  for (const Engine::Json& object : scene["objects"]) {
    if (object.value("id", "") != "environment") continue;
    for (const Engine::Json& component : object["components"]) {
      if (component.value("type", "") != "StartRaiser") continue;
      for (const Engine::Json& response : component["onHappened"]) {
        calls.push_back(response["target"].get<std::string>() + "." + response["call"].get<std::string>());
      }
    }
  }
  EXPECT_NE(std::find(calls.begin(), calls.end(), std::string("@") + GetParam().zoning + ".SelectRandomZoning"),
            calls.end());
}

INSTANTIATE_TEST_SUITE_P(Levels, AuthoredLevelZoning, ::testing::ValuesIn(kLevels),
                         [](const auto& param) { return std::string(param.param.scene); });

TEST_F(AuthoredZoning, NoTwoLevelsShareALook) {
  std::vector<std::pair<std::string, Look>> seen;
  for (const LevelLooks& level : kLevels) {
    Zoning* zoning = Get(level.zoning);
    ASSERT_NE(zoning, nullptr) << level.zoning;
    const std::vector<Look> looks = Variants(*zoning);
    for (std::size_t i = 0; i < looks.size(); ++i) {
      // Whole looks are compared, so levels may share a texture or a colour as long as something
      // else differs.
      for (const auto& [other, look] : seen) {
        EXPECT_NE(look, looks[i]) << level.scene << " look " << i << " is also " << other << "'s";
      }
    }
    // Added only after the level's own comparisons, or each look would be found equal to itself.
    for (std::size_t i = 0; i < looks.size(); ++i) seen.emplace_back(std::string(level.scene) + " look " + std::to_string(i), looks[i]);
  }
}

}  // namespace
