/*
 * Checks what a write to a variable does: the value is clamped where that applies, stored unless
 * the variable refuses writes, and then raised, even when it was refused. A std::any of the wrong
 * type is different, as it throws and neither stores nor raises. The typed suites repeat these
 * rules for each value type, ClampedNumbers tries the bounds on the numeric types, and the plain
 * tests follow concrete cases such as nested writes, text forms and a listener component.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>

#include "platform/core/log.h"
#include "signal_support.h"
#include "signals/base_variable.h"
#include "signals/game_event_listener.h"
#include "support/runtime_fixture.h"

using namespace Corvane;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

template <class T>
class Variables : public ::testing::Test {
protected:
  // Counts raises through a payload-less callback, so the same fixture fits each value type.
  Variables() { variable.AddListener(Engine::Callback<>([this] { ++raises; })); }
  SignalTests::Samples samples;
  TypedVariable<T> variable{"Shared"};
  int raises = 0;
};

TYPED_TEST_SUITE(Variables, SignalTests::VariableTypes, SignalTests::StemNames);

TYPED_TEST(Variables, AWriteStoresTheValueAndRaisesOnce) {
  const TypeParam value = this->samples.template First<TypeParam>();
  this->variable.Value(value);
  EXPECT_TRUE(this->variable.Value() == value);
  // Binding to a const reference goes through the variable's implicit conversion, so a variable
  // can be given where the plain value is expected.
  const TypeParam& converted = this->variable;
  EXPECT_TRUE(converted == value);
  EXPECT_EQ(this->raises, 1);
  this->variable.Value(value);
  EXPECT_EQ(this->raises, 2) << "writing the same value again raises again";
  EXPECT_EQ(this->variable.ToString(), ToText(value));
}

TYPED_TEST(Variables, TheTypeFreeSideReadsAndWritesTheSameValue) {
  EXPECT_EQ(this->variable.Type(), std::type_index(typeid(TypeParam)));
  const TypeParam value = this->samples.template Second<TypeParam>();
  BaseVariable<>& typeFree = this->variable;
  typeFree.BaseValue(std::any(value));
  EXPECT_TRUE(std::any_cast<TypeParam>(typeFree.BaseValue()) == value);
  EXPECT_EQ(this->raises, 1);

  // Unit is not the variable's type, so the cast throws before the stored value is touched.
  EXPECT_THROW(typeFree.BaseValue(std::any(Engine::Rx::Unit{})), std::bad_any_cast);
  EXPECT_EQ(this->raises, 1) << "a refused conversion neither stores nor raises";
  EXPECT_TRUE(this->variable.Value() == value);
}

TYPED_TEST(Variables, OnlyNumbersClampAndOnlyWhenClampingIsOn) {
  const TypeParam bound = this->samples.template First<TypeParam>();
  const TypeParam other = this->samples.template Second<TypeParam>();
  // Both bounds are the first sample, so a clamped write has one possible result: for an int, 120
  // is stored as 5.
  this->variable.SetClamp(true, bound, bound);
  this->variable.Value(other);
  if constexpr (IsClampable<TypeParam>) {
    EXPECT_TRUE(this->variable.Value() == bound);
    EXPECT_TRUE(this->variable.MinClampValue() == bound);
  } else {
    EXPECT_TRUE(this->variable.Value() == other);
    EXPECT_TRUE(this->variable.MinClampValue() == TypeParam{}) << "no range without clamping";
    EXPECT_TRUE(this->variable.MaxClampValue() == TypeParam{});
  }
}

TYPED_TEST(Variables, AReadOnlyVariableKeepsItsValueWarnsAndStillRaises) {
  const TypeParam value = this->samples.template First<TypeParam>();
  this->variable.SetReadOnly(true);
  Engine::LogCapture capture;
  this->variable.Value(value);
  // The sample differs from the type's zero, so a value that had been stored would show up here.
  EXPECT_TRUE(this->variable.Value() == TypeParam{});
  EXPECT_EQ(this->raises, 1);
  ASSERT_EQ(capture.Lines().size(), 1u);
  EXPECT_EQ(capture.Lines()[0].level, Engine::LogLevel::Warning);
  EXPECT_EQ(capture.Lines()[0].message, "Tried to set value on Shared, but value is readonly!");
  EXPECT_EQ(capture.Lines()[0].context, "Shared");

  this->variable.SetReadOnly(true, false);
  capture.Clear();
  this->variable.Value(value);
  EXPECT_THAT(capture.Lines(), IsEmpty()) << "the warning can be switched off";
  EXPECT_EQ(this->raises, 2);
}

// The clampable types, each over the same cases in small numbers every one of them holds.
template <class T>
class ClampedNumbers : public ::testing::Test {};
using NumberTypes = ::testing::Types<std::uint8_t, std::int8_t, std::int16_t, std::uint16_t, std::int32_t,
                                     std::uint32_t, std::int64_t, std::uint64_t, float, double>;
TYPED_TEST_SUITE(ClampedNumbers, NumberTypes);

// The first bound that applies decides. With the bounds reversed to 8 and 2, a 5 is below the
// minimum and gives 8, while 9 is not below 8 but is above 2 and gives 2. For unsigned types
// lowest() is 0, which is still below the minimum of 2.
TYPED_TEST(ClampedNumbers, TheLowerBoundIsTestedFirst) {
  using T = TypeParam;
  struct Case {
    T min, max, written, stored;
  };
  const Case cases[] = {
      {2, 8, 1, 2}, {2, 8, 9, 8}, {2, 8, 5, 5}, {2, 8, 2, 2}, {2, 8, 8, 8},
      // Reversed bounds: below the minimum gives the minimum, anything else the maximum.
      {8, 2, 1, 8}, {8, 2, 5, 8}, {8, 2, 9, 2},
      // The largest value is above the range, also for unsigned types.
      {2, 8, std::numeric_limits<T>::max(), 8}, {2, 8, std::numeric_limits<T>::lowest(), 2},
  };
  for (const Case& c : cases) {
    TypedVariable<T> variable;
    variable.SetClamp(true, c.min, c.max);
    variable.Value(c.written);
    // The unary plus promotes the 8-bit types to int, so the message shows numbers and not
    // characters.
    EXPECT_EQ(variable.Value(), c.stored) << "range " << +c.min << ".." << +c.max << ", written " << +c.written;
    EXPECT_EQ(variable.SetValue(c.written), c.stored) << "SetValue only works the value out";
  }
}

TYPED_TEST(ClampedNumbers, NotANumberClampsToTheMinimum) {
  // For the integer types the body is empty, as they have no NaN or infinity.
  if constexpr (std::is_floating_point_v<TypeParam>) {
    using T = TypeParam;
    TypedVariable<T> variable;
    variable.SetClamp(true, 0, 1);
    // In C++ both < and > are false when one side is NaN, so two plain comparisons would let it
    // through unclamped. The variable has to treat it as below the minimum.
    variable.Value(std::numeric_limits<T>::quiet_NaN());
    EXPECT_EQ(variable.Value(), 0);
    variable.Value(std::numeric_limits<T>::infinity());
    EXPECT_EQ(variable.Value(), 1);
    variable.Value(-std::numeric_limits<T>::infinity());
    EXPECT_EQ(variable.Value(), 0);
    variable.SetClamp(true, 1, 0);
    variable.Value(std::numeric_limits<T>::quiet_NaN());
    EXPECT_EQ(variable.Value(), 1) << "below every number, so the minimum even when reversed";
  }
}

TEST(Variable, AnIntClampedToZeroToTenRaisesOncePerWrite) {
  IntVariable variable;
  std::vector<int> seen;
  // The callback reads the variable back instead of being handed a value, so it shows that the
  // clamped value is stored before the raise.
  variable.AddListener(Engine::Callback<>([&] { seen.push_back(variable.Value()); }));
  variable.SetClamp(true, 0, 10);
  for (int written : {15, -3, 7}) variable.Value(written);
  EXPECT_THAT(seen, ElementsAre(10, 0, 7));
  // The bounds are unchanged and just the switch differs, so 15 is now stored as written.
  variable.SetClamp(false, 0, 10);
  variable.Value(15);
  EXPECT_EQ(variable.Value(), 15) << "clamping needs the switch as well as a clampable type";
}

TEST(Variable, TextIsNeverClamped) {
  StringVariable variable;
  variable.SetClamp(true, "b", "c");
  // The text "zebra" sorts after "c", so a clamp by string order would have stored "c".
  variable.Value("zebra");
  EXPECT_EQ(variable.Value(), "zebra");
  EXPECT_EQ(variable.MinClampValue(), "");
}

// A fresh scene variable answers true to ReadOnly(), yet the write of Level3 is stored; Level4 is
// refused after SetReadOnly(true). ReadOnly() therefore can't predict whether a scene write
// succeeds. Both writes raise, hence the count of 2.
TEST(Variable, ASceneVariableReportsReadOnlyButOnlyItsFieldRefusesWrites) {
  SceneVariable variable("CurrentScene");
  int raises = 0;
  variable.AddListener(Engine::Callback<>([&] { ++raises; }));
  EXPECT_TRUE(variable.ReadOnly());
  variable.Value(SceneInfo("Level3", 3, true));
  EXPECT_EQ(variable.Value().SceneName(), "Level3");
  EXPECT_TRUE(variable.Value().IsSceneInBuildSettings());

  variable.SetReadOnly(true);
  Engine::LogCapture capture;
  variable.Value(SceneInfo("Level4"));
  EXPECT_EQ(variable.Value().SceneName(), "Level3");
  EXPECT_EQ(raises, 2);
  EXPECT_FALSE(SceneInfo("Elsewhere").IsSceneInBuildSettings());
}

TEST(Variable, TextForms) {
  SignalTests::Samples samples;
  SceneObjectVariable noObject;
  EXPECT_EQ(noObject.ToString(), "null");
  SceneObjectVariable someObject;
  someObject.Value(Engine::Ref<Engine::SceneObject>(&samples.first));
  EXPECT_EQ(someObject.ToString(), "First");
  TransformVariable transform;
  transform.Value(Engine::Ref<Engine::Transform>(&samples.second.GetTransform()));
  EXPECT_EQ(transform.ToString(), "Second");

  struct Case {
    std::string text;
    std::string expected;
  };
  // The variable's type is deduced from the argument, so the exact types in the table matter:
  // std::uint8_t{200} has to print as a number and not as a character.
  auto text = [](auto value) {
    TypedVariable<decltype(value)> variable;
    variable.Value(value);
    return variable.ToString();
  };
  // The Quaternion constructor takes w first but the text puts it last, so (1, 0, 0, 0) prints as
  // (0, 0, 0, 1). The float 0.1f prints as 0.1, without the extra digits that widening it to
  // double would show.
  const Case cases[] = {
      {text(std::int32_t{-42}), "-42"},
      {text(std::uint8_t{200}), "200"},
      {text(std::int8_t{-5}), "-5"},
      {text(0.1f), "0.1"},
      {text(1e21), "1e+21"},
      {text(true), "true"},
      {text(u'\u00e9'), "\u00e9"},
      {text(std::string("hello")), "hello"},
      {text(Engine::Vector3(1, 2.5f, -3)), "(1, 2.5, -3)"},
      {text(Engine::Quaternion(1, 0, 0, 0)), "(0, 0, 0, 1)"},
      {text(Engine::Color{1, 0, 0, 0.5f}), "RGBA(1, 0, 0, 0.5)"},
      {text(Engine::Color32{255, 0, 10, 255}), "RGBA(255, 0, 10, 255)"},
      {text(SceneInfo("Game", 0)), "Game"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.text, c.expected);
}

TEST(Variable, TheTypeFreeWriteOfNothing) {
  IntVariable number;
  EXPECT_THROW(number.BaseValue(std::any()), std::bad_any_cast) << "a number needs a value";
  SignalTests::Samples samples;
  SceneObjectVariable object;
  object.Value(Engine::Ref<Engine::SceneObject>(&samples.first));
  int raises = 0;
  object.AddListener(Engine::Callback<>([&] { ++raises; }));
  // For a reference type an empty std::any means null, so this write succeeds. The callback was
  // added after the first write, so the count of 1 belongs to this one.
  object.BaseValue(std::any());
  EXPECT_FALSE(object.Value());
  EXPECT_EQ(raises, 1);
}

// The writing callback was added last and runs first. Writing 1 makes it write 2, which makes it
// write 3, before the recording callback has been called at all. The recorder then runs once for
// each of the three raises and reads 3 each time.
TEST(Variable, AReceiverMayWriteAgainAndThatWriteCompletesFirst) {
  IntVariable variable;
  std::vector<int> seen;
  variable.AddListener(Engine::Callback<>([&] { seen.push_back(variable.Value()); }));
  variable.AddListener(Engine::Callback<>([&] {
    // The limit of 3 ends the recursion; without it each write would start another raise.
    if (variable.Value() < 3) variable.Value(variable.Value() + 1);
  }));
  variable.Value(1);
  EXPECT_THAT(seen, ElementsAre(3, 3, 3)) << "each inner write finished before the outer raise went on";
  EXPECT_EQ(variable.Value(), 3);
}

// The source's 12 is clamped by the target's own range of 0 to 10. The result is just returned, so
// the target still holds its initial 0.
TEST(Variable, SetValueFromAnotherVariableUsesItsValue) {
  IntVariable source, target;
  source.Value(12);
  target.SetClamp(true, 0, 10);
  EXPECT_EQ(target.SetValue(source), 10);
  EXPECT_EQ(target.Value(), 0) << "SetValue stores nothing";
}

// The vector holds x, y, z, w, so w moves from first to last: (4, 1, 2, 3) becomes (1, 2, 3, 4).
// As the rotation is not of unit length, a conversion that normalised it would change the numbers
// and fail.
TEST(Variable, QuaternionsAndFourVectorsConvertComponentForComponent) {
  const Engine::Quaternion rotation(4, 1, 2, 3);  // w, x, y, z: deliberately not unit length
  const Engine::Vector4 vector = QuaternionExtensions::ToVector4(rotation);
  EXPECT_EQ(vector, Engine::Vector4(1, 2, 3, 4));
  EXPECT_EQ(Vector4Extensions::ToQuaternion(vector), rotation);
}

class VariableListeners : public TestSupport::RuntimeTest {};

TEST_F(VariableListeners, AListenerOnAVariableRespondsToEveryWrite) {
  FloatVariable aspect("Aspect");
  aspect.SetReadOnly(true, false);
  Engine::SceneObject& object = scene.CreateObject("listener");
  // The object stays inactive while the component is added and given its event and response, so
  // the listener is fully set up when it is activated.
  object.SetActive(false);
  auto& listener = object.AddComponent<GameEventListener>();
  listener.SetEvent(&aspect);
  int responses = 0;
  listener.Response()->AddListener(Engine::Callback<>([&] { ++responses; }));
  object.SetActive(true);
  aspect.Value(1.5f);
  // The same value is written again to a read-only variable: a response needs neither a change nor
  // a store.
  aspect.Value(1.5f);
  // A frame is run before the responses are counted; both raises get their own response in it.
  Frames(1);
  EXPECT_EQ(responses, 2) << "refused writes raise too";
}

}  // namespace
