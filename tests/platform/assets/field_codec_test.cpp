#include "platform/assets/field_codec.h"

#include <cstdint>

#include <gtest/gtest.h>

#include "platform/assets/type_builder.h"

using namespace Engine;

namespace {

template <class T>
bool ReadValue(T& out, const char* text, LoadReport& report) {
  ReadContext context(report, "assets/data/Numbers.json", nullptr);
  return FieldCodec<T>::Read(out, Json::parse(text), context);
}

// Whole numbers written with a fraction or beyond uint64 arrive as doubles; the largest 64-bit
// values round up to 2^63 and 2^64 there, which used to pass the range check and overflow the cast.
TEST(IntegerFields, DoublesJustPastTheTopOf64BitTypesAreRefused) {
  LoadReport report;
  std::uint64_t unsignedValue = 5;
  EXPECT_FALSE(ReadValue(unsignedValue, "18446744073709551616", report));
  EXPECT_FALSE(ReadValue(unsignedValue, "18446744073709551615.0", report));
  EXPECT_EQ(unsignedValue, 5u);
  std::int64_t signedValue = 5;
  EXPECT_FALSE(ReadValue(signedValue, "9223372036854775808.0", report));
  EXPECT_EQ(signedValue, 5);
  EXPECT_EQ(report.Count(), 3u);
  EXPECT_NE(report.Issues()[0].message.find("expected a whole number from 0 to 18446744073709551615"),
            std::string::npos)
      << report.Format();
}

TEST(IntegerFields, WholeDoublesInRangeAreRead) {
  LoadReport report;
  std::int64_t signedValue = 0;
  EXPECT_TRUE(ReadValue(signedValue, "-9223372036854775808.0", report));
  EXPECT_EQ(signedValue, INT64_MIN);
  std::uint64_t unsignedValue = 0;
  EXPECT_TRUE(ReadValue(unsignedValue, "9223372036854775808.0", report));
  EXPECT_EQ(unsignedValue, 9223372036854775808u);
  std::int32_t small = 0;
  EXPECT_TRUE(ReadValue(small, "2147483647.0", report));
  EXPECT_EQ(small, INT32_MAX);
  EXPECT_FALSE(ReadValue(small, "2147483648.0", report));
  EXPECT_EQ(report.Count(), 1u) << report.Format();
}

}  // namespace

namespace {

// Vector and colour components are floats: a number beyond a float's range used to become
// infinity, which a frame cannot use and which writes back as null.
TEST(VectorFields, ComponentsBeyondAFloatAreRefusedAtTheirIndex) {
  LoadReport report;
  ReadContext context(report, "assets/data/Numbers.json", nullptr);
  Vector3 vector{1.0f, 2.0f, 3.0f};
  EXPECT_FALSE(FieldCodec<Vector3>::Read(vector, Json::parse("[0, 3.5e38, 0]"), context));
  EXPECT_EQ(vector, Vector3(1.0f, 2.0f, 3.0f));
  Color color;
  EXPECT_FALSE(FieldCodec<Color>::Read(color, Json::parse("[1, 1, -1e39]"), context));
  ASSERT_EQ(report.Count(), 2u);
  EXPECT_EQ(report.Issues()[0].pointer, "/1");
  EXPECT_EQ(report.Issues()[0].message, "expected a number that fits a float, found the number 3.5e+38");
  EXPECT_EQ(report.Issues()[1].pointer, "/2");
}

TEST(VectorFields, TheLargestFloatIsRead) {
  LoadReport report;
  ReadContext context(report, "assets/data/Numbers.json", nullptr);
  Vector2 vector{};
  EXPECT_TRUE(FieldCodec<Vector2>::Read(vector, Json::parse("[3.4028234e38, -3.4028234e38]"), context));
  EXPECT_EQ(vector.x, std::numeric_limits<float>::max());
  EXPECT_FALSE(report.HasErrors()) << report.Format();
}

}  // namespace

namespace {

// The length of a quaternion with large components overflowed a float, and it normalised to
// zero: no rotation at all, accepted as one.
TEST(RotationFields, QuaternionsWithLargeComponentsNormaliseToARotation) {
  LoadReport report;
  ReadContext context(report, "assets/data/Rotations.json", nullptr);
  Quaternion rotation = IdentityRotation();
  ASSERT_TRUE(FieldCodec<Quaternion>::Read(rotation, Json::parse("[0, 0, 3e38, 3e38]"), context)) << report.Format();
  EXPECT_NEAR(glm::length(rotation), 1.0f, 1e-6f);
  EXPECT_NEAR(rotation.z, 0.70710678f, 1e-6f);
  EXPECT_NEAR(rotation.w, 0.70710678f, 1e-6f);
}

TEST(RotationFields, AQuaternionOfLengthZeroIsRefused) {
  LoadReport report;
  ReadContext context(report, "assets/data/Rotations.json", nullptr);
  Quaternion rotation = IdentityRotation();
  EXPECT_FALSE(FieldCodec<Quaternion>::Read(rotation, Json::parse("[0, 0, 0, 1e-30]"), context));
  EXPECT_EQ(rotation, IdentityRotation());
  ASSERT_EQ(report.Count(), 1u);
  EXPECT_EQ(report.Issues()[0].message, "a quaternion of length 0 is no rotation");
}

}  // namespace

namespace {

enum class Small : std::int8_t { Minus = -1, One = 1 };
enum class Wide : std::uint64_t { Zero = 0, Top = 1ull << 63 };

const TypeRegistration enums([] {
  RegisterEnum<Small>("FieldCodecTestSmall", {{"Minus", -1}, {"One", 1}});
  RegisterEnum<Wide>("FieldCodecTestWide", {{"Zero", 0}, {"Top", static_cast<std::int64_t>(Wide::Top)}});
});

template <class E>
bool ReadEnum(E& out, const char* text) {
  LoadReport report;
  ReadContext context(report, "assets/data/Enums.json", nullptr);
  const bool ok = FieldCodec<E>::Read(out, Json::parse(text), context);
  EXPECT_EQ(ok, !report.HasErrors()) << report.Format();
  return ok;
}

// Numbers were read as int64 whatever the enum's type, so 255 or 2^64 - 1 passed for -1.
TEST(EnumFields, NumbersOutsideTheEnumsTypeAreRefused) {
  Small small = Small::One;
  EXPECT_FALSE(ReadEnum(small, "255"));
  EXPECT_FALSE(ReadEnum(small, "18446744073709551615"));
  EXPECT_EQ(small, Small::One);
  Wide wide = Wide::Zero;
  EXPECT_FALSE(ReadEnum(wide, "-9223372036854775808"));
  EXPECT_EQ(wide, Wide::Zero);
}

TEST(EnumFields, NumbersOfTheEnumsTypeAreRead) {
  Small small = Small::One;
  EXPECT_TRUE(ReadEnum(small, "-1"));
  EXPECT_EQ(small, Small::Minus);
  Wide wide = Wide::Zero;
  EXPECT_TRUE(ReadEnum(wide, "9223372036854775808"));
  EXPECT_EQ(wide, Wide::Top);
  EXPECT_EQ(FieldCodec<Wide>::Write(wide), "Top");
}

}  // namespace

namespace {

// Both colour kinds read hex text through one parser: the short form is opaque, anything that is
// not '#' and six or eight hex digits is refused and leaves the colour as it was.
TEST(ColourFields, HexTextReadsTheSameForBothKinds) {
  struct Case {
    const char* text;
    bool ok;
    Color32 expected;
  };
  const Case cases[] = {
      {R"("#FF8000")", true, {255, 128, 0, 255}},
      {R"("#ff800040")", true, {255, 128, 0, 64}},
      {R"("#000000")", true, {0, 0, 0, 255}},
      {R"("#FF80")", false, {}},
      {R"("FF800040")", false, {}},
      {R"("#GG8000")", false, {}},
      {R"("#FF80001")", false, {}},
      {R"("#FF8000 ")", false, {}},
      {R"("#+F8000")", false, {}},
      {R"("#-18000")", false, {}},
      {R"("#0xFF00")", false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    LoadReport report;
    const Color32 before{1, 2, 3, 4};
    Color32 bytes = before;
    EXPECT_EQ(ReadValue(bytes, c.text, report), c.ok);
    EXPECT_EQ(bytes, c.ok ? c.expected : before);
    Color colour{0.5f, 0.5f, 0.5f, 0.5f};
    EXPECT_EQ(ReadValue(colour, c.text, report), c.ok);
    const Color expected = c.ok ? Color{c.expected.r / 255.0f, c.expected.g / 255.0f, c.expected.b / 255.0f,
                                        c.expected.a / 255.0f}
                                : Color{0.5f, 0.5f, 0.5f, 0.5f};
    EXPECT_EQ(colour, expected);
    EXPECT_EQ(report.Count(), c.ok ? 0u : 2u) << report.Format();
  }
}

}  // namespace
