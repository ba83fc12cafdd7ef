/*
 * Checks the Markdown reference generated from registered types, and the compact JSON text used
 * for values such as field defaults. A few small types are registered first; single entries are
 * then compared word for word, and the full reference is checked for order and for containing an
 * entry unchanged. Changing a type's defaults, fields or operations here therefore means changing
 * the expected Markdown too.
 */
#include "platform/assets/type_reference.h"

#include <limits>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/assets/type_builder.h"

namespace {

enum class DocShade { Light = 0, Dark = 5 };

struct DocSize {
  // 0.02 has no exact float form, and widened to double it is about 0.01999999955, yet the entry
  // has to show 0.02.
  float width = 0.02f;
  int count = 2;
};

class DocAsset : public Engine::DataAsset {};

// The pure virtual Move means no instance can be made to read defaults from, which is why the
// entry for this type shows a dash for speed.
class DocBase : public Engine::Component {
public:
  float speed = 1.5f;
  virtual void Move() = 0;
  void Stop() {}
};

class DocPart : public DocBase {
public:
  // Replaces the inherited 1.5, so the derived entry must show 4.0; a default copied from the base
  // would fail the test.
  DocPart() { speed = 4.0f; }
  // The bar would end a Markdown table cell, so the expected row has it escaped with a backslash.
  std::string label = "a|b";
  DocShade shade = DocShade::Dark;
  DocSize size;
  Engine::Ref<DocAsset> asset;
  Engine::ResponseList<int> onCount;
  void Move() override {}
  void SetLabel(const std::string& text) { label = text; }
  void Count(int) {}
};

const Engine::TypeRegistration registration([] {
  Engine::RegisterEnum<DocShade>("DocShade", {{"Light", 0}, {"Dark", 5}});
  Engine::RegisterRecord<DocSize>("DocSize").Field("width", &DocSize::width).Field("count", &DocSize::count);
  Engine::RegisterDataAsset<DocAsset>("DocAsset");
  // Move is not registered, so it appears in neither component's list of operations.
  Engine::RegisterComponent<DocBase>("DocBase").Field("speed", &DocBase::speed).Operation("Stop", &DocBase::Stop);
  Engine::RegisterComponent<DocPart>("DocPart")
      .Base("DocBase")
      .Summary("Labels things.")
      .Field("label", &DocPart::label)
      .Field("shade", &DocPart::shade)
      .Field("size", &DocPart::size)
      .Field("asset", &DocPart::asset)
      .Required()
      .Field("onCount", &DocPart::onCount)
      .Operation("SetLabel", &DocPart::SetLabel)
      .Operation("Count", &DocPart::Count);
});

struct EntryCase {
  const char* name;
  std::string expected;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// EntryCase. Failures then name the type instead of dumping the struct.
void PrintTo(const EntryCase& c, std::ostream* os) { *os << c.name; }

class TypeReferenceEntries : public ::testing::TestWithParam<EntryCase> {};

// A name that was never registered, DocMissing, yields an empty string rather than an error.
TEST_P(TypeReferenceEntries, ReadAsMarkdown) {
  EXPECT_EQ(Engine::TypeReferenceEntry(GetParam().name), GetParam().expected);
}

// Inherited fields show the derived type's own defaults; an abstract type has none to show.
INSTANTIATE_TEST_SUITE_P(Cases, TypeReferenceEntries,
                         ::testing::Values(EntryCase{"DocPart", R"(## DocPart

Component, based on [DocBase](#docbase). Labels things.

| field | type | default |
|---|---|---|
| `speed` *(DocBase)* | float | `4.0` |
| `label` | string | `"a\|b"` |
| `shade` | enum [DocShade](#docshade) | `"Dark"` |
| `size` | record [DocSize](#docsize) | `{"width": 0.02, "count": 2}` |
| `asset` | reference to DocAsset, required | `null` |
| `onCount` | response list (int32) | `[]` |

Operations:

- `SetLabel(string)`
- `Count(int32)`
- `Stop()` *(DocBase)*
- `SetEnabled(bool)` *(Component)*
)"},
                                           EntryCase{"DocBase", R"(## DocBase

Component.

| field | type | default |
|---|---|---|
| `speed` | float | — |

Operations:

- `Stop()`
- `SetEnabled(bool)` *(Component)*
)"},
                                           EntryCase{"DocSize", R"(## DocSize

Record.

| field | type | default |
|---|---|---|
| `width` | float | `0.02` |
| `count` | int32 | `2` |
)"},
                                           EntryCase{"DocAsset", "## DocAsset\n\nData asset.\n"},
                                           EntryCase{"DocShade", R"(## DocShade

Enum, authored by name or number.

| value | number |
|---|---|
| `Light` | 0 |
| `Dark` | 5 |
)"},
                                           EntryCase{"DocMissing", ""}),
                         [](const ::testing::TestParamInfo<EntryCase>& param) {
                           // GoogleTest accepts only letters, digits and underscores in these
                           // suffixes and needs each to be unique, so a type can be listed just
                           // once.
                           return std::string(param.param.name);
                         });

TEST(TypeReference, ListsTypesAndEnumsTogetherByName) {
  const std::string reference = Engine::TypeReference();
  EXPECT_THAT(reference, ::testing::StartsWith("# Types\n\n"));
  // The newlines on both sides match a whole heading line, not a mention in a table or link. The
  // position found is that of the leading newline, one before the heading itself.
  const std::size_t asset = reference.find("\n## DocAsset\n");
  const std::size_t base = reference.find("\n## DocBase\n");
  const std::size_t part = reference.find("\n## DocPart\n");
  const std::size_t shade = reference.find("\n## DocShade\n");
  const std::size_t size = reference.find("\n## DocSize\n");
  // Checking the last heading is enough: npos is the largest size_t, so an earlier heading that is
  // missing would fail its less-than comparison below.
  ASSERT_NE(size, std::string::npos);
  EXPECT_LT(asset, base);
  EXPECT_LT(base, part);
  EXPECT_LT(part, shade);
  EXPECT_LT(shade, size);
  // The single entry has to occur verbatim in the full reference, beginning right at its heading,
  // hence the plus one.
  EXPECT_EQ(reference.find(Engine::TypeReferenceEntry("DocPart")), part + 1);
}

TEST(ReadableJson, WritesNumbersAsShortAsTheyReadBack) {
  struct Case {
    Engine::Json value;
    std::string text;
  };
  // A float is stored in Json as a double, so the short text has to be one that reads back to the
  // same float. Whole floats keep ".0" while integers do not, and infinity, which JSON cannot
  // express, becomes null. In the object case "say" stays ahead of "at", so keys follow insertion
  // order, not the alphabet.
  const Case cases[] = {
      {0.02f, "0.02"},
      {0.1, "0.1"},
      {1.0f, "1.0"},
      {-3, "-3"},
      {1e20f, "1e+20"},
      {std::numeric_limits<float>::infinity(), "null"},
      {Engine::Json::array({1.5f, 2, "x"}), R"([1.5, 2, "x"])"},
      {Engine::Json::array(), "[]"},
      {Engine::Json{{"say", "\"hi\""}, {"at", {{"x", 0.25f}}}}, R"({"say": "\"hi\"", "at": {"x": 0.25}})"},
      {Engine::Json::object(), "{}"},
      {nullptr, "null"},
  };
  for (const Case& c : cases) EXPECT_EQ(Engine::ReadableJson(c.value), c.text) << c.value.dump();
}

}  // namespace
