/*
 * Checks the order in which loaded data assets get their OnLoaded call: those an asset refers to
 * come before it, and the rest follow by name. Each case writes a set of files, loads them, and
 * compares both the recorded calls and the database's own list with one expected order.
 */
#include "platform/assets/asset_database.h"

#include <array>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/assets/type_builder.h"
#include "support/temp_folder.h"

namespace {

using ::testing::ElementsAreArray;

// Filled by OnLoaded in the order of the calls, and shared by all cases, so each must clear it
// before loading.
std::vector<std::string> g_hooks;

// An asset that can refer to others of its kind through "uses" and records its name once loaded.
class HookProbe : public Engine::DataAsset {
public:
  std::vector<Engine::Ref<HookProbe>> uses;
  void OnLoaded() override { g_hooks.push_back(Name()); }
};

// Of another allocation size, so that assets do not simply lie in memory in name order.
class BigHookProbe : public HookProbe {
public:
  std::array<char, 16384> padding{};
};

// Base ties the second type to the first, so a reference to a HookProbe can also name a
// BigHookProbe, as "@big" and "@m" do below.
const Engine::TypeRegistration registration([] {
  Engine::RegisterDataAsset<HookProbe>("HookProbe").Field("uses", &HookProbe::uses);
  Engine::RegisterDataAsset<BigHookProbe>("BigHookProbe").Base("HookProbe");
});

struct OrderCase {
  const char* name;
  std::vector<std::pair<std::string, std::string>> files;
  std::vector<std::string> order;
};
// Makes a failing case print its name, since googletest would otherwise dump the bytes of the
// struct.
void PrintTo(const OrderCase& c, std::ostream* os) { *os << c.name; }

class LoadedHookOrder : public ::testing::TestWithParam<OrderCase> {};

TEST_P(LoadedHookOrder, IsDependenciesFirstThenNameOrder) {
  TestSupport::TempFolder root;
  root.Write("project.json", R"({"scenes": ["Game"]})");
  for (const auto& [file, text] : GetParam().files) root.Write(file, text);
  g_hooks.clear();
  Engine::AssetDatabase database(root.Root());
  Engine::LoadReport report;
  ASSERT_TRUE(database.LoadAll(report)) << report.Format();
  EXPECT_THAT(g_hooks, ElementsAreArray(GetParam().order));
  std::vector<std::string> listed;
  for (const Engine::DataAsset* asset : database.Assets()) listed.push_back(asset->Name());
  // Assets() must list in the same order, so code that walks the list also meets dependencies
  // first.
  EXPECT_THAT(listed, ElementsAreArray(GetParam().order));
}

// Names are paths below data/ without the extension, hence "sub/c". In the third case "a" lists z,
// m and big, yet they load as big, m, z. In the cycle the walk starts at "a" and goes to "b",
// whose reference back to "a" is already under way and is passed over, so "b" finishes first.
INSTANTIATE_TEST_SUITE_P(
    Cases, LoadedHookOrder,
    ::testing::Values(OrderCase{"NameOrderWithoutReferences",
                                {{"data/b.json", R"({"type": "HookProbe"})"},
                                 {"data/a.json", R"({"type": "HookProbe"})"},
                                 {"data/sub/c.json", R"({"type": "HookProbe"})"}},
                                {"a", "b", "sub/c"}},
                      OrderCase{"DependenciesOfDependenciesFirst",
                                {{"data/a.json", R"({"type": "HookProbe", "uses": ["@b"]})"},
                                 {"data/b.json", R"({"type": "HookProbe", "uses": ["@c"]})"},
                                 {"data/c.json", R"({"type": "HookProbe"})"}},
                                {"c", "b", "a"}},
                      // However they lie in memory and in whatever order they are written.
                      OrderCase{"SeveralDependenciesInNameOrder",
                                {{"data/a.json", R"({"type": "HookProbe", "uses": ["@z", "@m", "@big"]})"},
                                 {"data/big.json", R"({"type": "BigHookProbe"})"},
                                 {"data/m.json", R"({"type": "BigHookProbe"})"},
                                 {"data/z.json", R"({"type": "HookProbe"})"}},
                                {"big", "m", "z", "a"}},
                      OrderCase{"ACycleIsBrokenWhereItCloses",
                                {{"data/a.json", R"({"type": "HookProbe", "uses": ["@b"]})"},
                                 {"data/b.json", R"({"type": "HookProbe", "uses": ["@a"]})"}},
                                {"b", "a"}}),
    [](const ::testing::TestParamInfo<OrderCase>& param) { return std::string(param.param.name); });

}  // namespace
