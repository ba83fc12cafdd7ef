/*
 * Covers the two ways of working with shared values: references, which read either their own
 * constant or a shared variable, and collections, which hold elements of one type. The typed
 * suites run the same body for each type in VariableTypes, with Samples supplying two distinct
 * values per type, while the plain tests follow concrete numbers. A reference's flag decides where
 * reads come from, but registrations go to its variable. Collections are also driven through
 * BaseCollection, where elements travel as std::any.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/core/log.h"
#include "signal_support.h"
#include "signals/base_reference.h"
#include "signals/collection.h"

using namespace Corvane;
using ::testing::ElementsAre;

namespace {

// Each test gets a fresh variable and fresh samples, so a value written in one test can't be seen
// in another.
template <class T>
class References : public ::testing::Test {
protected:
  SignalTests::Samples samples;
  TypedVariable<T> variable{"Shared"};
};

TYPED_TEST_SUITE(References, SignalTests::VariableTypes, SignalTests::StemNames);

TYPED_TEST(References, ReadTheConstantUnlessAVariableIsInUse) {
  const TypeParam constant = this->samples.template First<TypeParam>();
  const TypeParam shared = this->samples.template Second<TypeParam>();
  this->variable.Value(shared);

  // With neither a constant nor a variable the read falls back to the type's zero, and
  // IsValueDefined is what tells that nothing stands behind it.
  TypedReference<TypeParam> unset;
  EXPECT_TRUE(unset.Value() == TypeParam{});
  EXPECT_FALSE(unset.IsValueDefined());

  TypedReference<TypeParam> fromVariable;
  fromVariable.SetVariable(&this->variable);
  EXPECT_TRUE(fromVariable.Value() == shared);
  EXPECT_TRUE(fromVariable.IsValueDefined());
  EXPECT_EQ(fromVariable.ToString(), ToText(shared));

  TypedReference<TypeParam> constantFirst(constant);
  constantFirst.SetVariable(&this->variable);
  EXPECT_TRUE(constantFirst.Value() == constant) << "a reference made with a value uses it";
  EXPECT_EQ(constantFirst.ToString(), ToText(constant));
}

TYPED_TEST(References, ACopyHasTheSameFieldsAndSharesTheVariable) {
  TypedReference<TypeParam> original(this->samples.template First<TypeParam>());
  original.SetVariable(&this->variable);
  const std::unique_ptr<BaseReference<>> copy = original.CreateCopy();
  auto* typed = dynamic_cast<TypedReference<TypeParam>*>(copy.get());
  ASSERT_NE(typed, nullptr) << "the copy is of the same class";
  EXPECT_TRUE(typed->UseConstant());
  EXPECT_TRUE(typed->ConstantValue() == original.ConstantValue());
  EXPECT_EQ(typed->Variable(), &this->variable);

  // The flag was copied as true; turning it off on the copy points the write at the variable.
  typed->SetUseConstant(false);
  typed->Value(this->samples.template Second<TypeParam>());
  EXPECT_TRUE(original.Variable()->Value() == this->samples.template Second<TypeParam>())
      << "writing through the copy writes the shared variable";
}

// Follows one reference through both states. The 5 lands in the constant as there is no variable,
// attaching a variable that holds 9 doesn't change the read, and once the flag is off the read
// gives 9. The write of 11 then goes to the variable and leaves the constant at 5.
TEST(Reference, WritingWithoutAVariableSwitchesToTheConstant) {
  IntReference reference;
  EXPECT_EQ(reference.Value(), 0);
  reference.Value(5);
  EXPECT_TRUE(reference.UseConstant());
  EXPECT_EQ(reference.Value(), 5);

  IntVariable variable;
  variable.Value(9);
  reference.SetVariable(&variable);
  EXPECT_EQ(reference.Value(), 5) << "the constant is still chosen";
  reference.SetUseConstant(false);
  EXPECT_EQ(reference.Value(), 9);
  reference.Value(11);
  EXPECT_EQ(variable.Value(), 11);
  EXPECT_EQ(reference.ConstantValue(), 5);
}

TEST(Reference, WritingThroughToAReadOnlyVariableFollowsItsRules) {
  BoolVariable variable("Locked");
  variable.SetReadOnly(true);
  int raises = 0;
  variable.AddListener(Engine::Callback<>([&] { ++raises; }));
  BoolReference reference;
  reference.SetVariable(&variable);
  Engine::LogCapture capture;
  reference.Value(true);
  EXPECT_FALSE(variable.Value());
  EXPECT_FALSE(reference.Value());
  EXPECT_TRUE(capture.Contains("Tried to set value on Locked, but value is readonly!"));
  // The refused write still raises once, so receivers can't take a raise as proof that the value
  // changed.
  EXPECT_EQ(raises, 1);
}

TEST(Reference, RegistrationsGoToTheVariableEvenWhileTheConstantIsUsed) {
  SignalTests::Heard heard;
  SignalTests::Listener listener(heard, "listener");
  FloatVariable variable;
  FloatReference reference(2.0f);
  reference.AddListener(listener);  // no variable yet: nothing happens
  reference.AddListener(Engine::Callback<>([&] { heard.Add("callback"); }));
  EXPECT_EQ(variable.ListenerCount(), 0u);

  reference.SetVariable(&variable);
  reference.AddListener(listener);
  reference.AddListener(Engine::Callback<>([&] { heard.Add("callback"); }));
  EXPECT_EQ(reference.Value(), 2.0f);
  variable.Value(4.0f);
  // One entry of each kind: the registrations made before a variable was set are not kept and
  // replayed later.
  EXPECT_THAT(heard.lines, ElementsAre("listener", "callback"));

  reference.RemoveListener(listener);
  // The callback is still registered here; ListenerCount counts listener objects and leaves
  // callbacks out.
  EXPECT_EQ(variable.ListenerCount(), 0u);
}

// A collection of each value type; a scene collection lists scene variables.
template <class T>
class Collections : public ::testing::Test {
protected:
  using Element = typename CollectionElement<T>::Type;
  // A scene collection's element is made from the address of a SceneVariable, so the SceneInfo
  // samples don't fit and the fixture's own two variables are used.
  Element First() {
    if constexpr (std::is_same_v<T, SceneInfo>) {
      return Element(&sceneA);
    } else {
      return samples.template First<T>();
    }
  }
  Element Second() {
    if constexpr (std::is_same_v<T, SceneInfo>) {
      return Element(&sceneB);
    } else {
      return samples.template Second<T>();
    }
  }

  SignalTests::Samples samples;
  SceneVariable sceneA{"Menu"};
  SceneVariable sceneB{"Play"};
  // Declared after the scene variables, so it is destroyed before the objects its elements may
  // point at.
  TypedCollection<T> collection{"Shared"};
};

TYPED_TEST_SUITE(Collections, SignalTests::VariableTypes, SignalTests::StemNames);

// With F and S for the two values, the list becomes F, S (the second F is not added), then S, F, S
// after the insert. The removals leave F, S and then F, and the third changes nothing because no S
// is left.
TYPED_TEST(Collections, AddKeepsOneOfEachInsertDoesNot) {
  auto& list = this->collection;
  list.Add(this->First());
  list.Add(this->Second());
  list.Add(this->First());
  EXPECT_EQ(list.Count(), 2u);
  list.Insert(0, this->Second());
  EXPECT_EQ(list.Count(), 3u);
  EXPECT_TRUE(list[0] == this->Second());
  EXPECT_EQ(list.IndexOf(this->First()), 1);
  EXPECT_EQ(list.ToString(), "Collection<" + TypeName<typename TestFixture::Element>() + ">(3)");

  list.Remove(this->Second());
  EXPECT_EQ(list.IndexOf(this->Second()), 1) << "only the first equal element goes";
  list.Remove(this->Second());
  list.Remove(this->Second());
  EXPECT_EQ(list.IndexOf(this->Second()), -1);
  EXPECT_EQ(list.Count(), 1u);
  EXPECT_TRUE(list.Contains(this->First()));
}

TYPED_TEST(Collections, TheTypeFreeViewSeesTheSameElements) {
  using Held = typename TestFixture::Element;
  this->collection.Add(this->First());
  BaseCollection& typeFree = this->collection;
  EXPECT_EQ(typeFree.Type(), std::type_index(typeid(Held)));
  EXPECT_TRUE(typeFree.ContainsObject(std::any(this->First())));
  EXPECT_FALSE(typeFree.ContainsObject(std::any(this->Second())));
  // A std::any holding another type is treated differently by the two calls: the lookup answers
  // false, while the write below throws std::bad_any_cast.
  EXPECT_FALSE(typeFree.ContainsObject(std::any(Engine::Rx::Unit{})));
  typeFree.SetObjectAt(0, std::any(this->Second()));
  EXPECT_TRUE(std::any_cast<Held>(typeFree.ObjectAt(0)) == this->Second());
  EXPECT_THROW(typeFree.SetObjectAt(0, std::any(Engine::Rx::Unit{})), std::bad_any_cast);
  EXPECT_EQ(typeFree.Objects().size(), 1u);
}

// With three elements, position 3 is out of range for reading, writing and removing, but it is a
// valid insert position, which appends. For Insert, 4 is the first position refused.
TEST(Collection, PositionsOutsideTheListThrowAndChangeNothing) {
  IntCollection collection;
  for (int value : {4, 8, 15}) collection.Add(value);
  EXPECT_EQ(collection.ToString(), "Collection<int32>(3)");
  const BaseCollection& typeFree = collection;
  EXPECT_THROW(collection[3], std::out_of_range);
  EXPECT_THROW(collection[3] = 1, std::out_of_range);
  EXPECT_THROW(collection.RemoveAt(3), std::out_of_range);
  EXPECT_THROW(collection.Insert(4, 1), std::out_of_range);
  EXPECT_THROW(typeFree.ObjectAt(3), std::out_of_range);
  EXPECT_THROW(collection.SetObjectAt(3, std::any(1)), std::out_of_range);
  EXPECT_THAT(collection.ToArray(), ElementsAre(4, 8, 15));

  collection.Insert(3, 16);
  collection[0] = 8;  // the indexer writes without a duplicate test
  // The list is 8, 8, 15, 16 by now, so removing position 1 takes the second 8.
  collection.RemoveAt(1);
  EXPECT_THAT(collection.ToArray(), ElementsAre(8, 15, 16));
  collection.Clear();
  EXPECT_EQ(collection.Count(), 0u);
}

TEST(Collection, ObjectsAreEqualOnlyToThemselves) {
  Engine::SceneObject one("Card"), other("Card");
  SceneObjectCollection collection;
  collection.Add(Engine::Ref<Engine::SceneObject>(&one));
  collection.Add(Engine::Ref<Engine::SceneObject>(&other));
  EXPECT_EQ(collection.Count(), 2u) << "same name, different objects";
  Vector3Collection points;
  points.Add(Engine::Vector3(1, 2, 3));
  points.Add(Engine::Vector3(1, 2, 3));
  EXPECT_EQ(points.Count(), 1u) << "values compare by value";
}

}  // namespace
