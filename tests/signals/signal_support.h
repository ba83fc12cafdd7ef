/*
 * Gives the signal tests their common parts: type lists turned into GoogleTest suites, sample
 * values for each type, and receivers that write to a common log. A test makes a Heard, hands it
 * to its receivers, raises something, and compares the lines to see who was called and in what
 * order. Receivers keep a plain pointer to the Heard, and Samples hands out references to its own
 * members, so both must outlive whatever uses them.
 */
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/anim/animation_curve.h"
#include "platform/core/object.h"
#include "platform/core/scene_object.h"
#include "platform/media/audio_clip.h"
#include "signals/game_event_base.h"
#include "signals/payload_types.h"

namespace SignalTests {

// Has no definition, so naming it with something other than a Corvane::TypeList fails to compile.
template <class List>
struct GTestTypes;
template <class... T>
struct GTestTypes<Corvane::TypeList<T...>> {
  using type = ::testing::Types<T...>;
};

using ChannelTypes = GTestTypes<Corvane::ChannelPayloads>::type;
using VariableTypes = GTestTypes<Corvane::VariableValues>::type;

// Names typed test cases after the family stem: Channels/Int, Variables/SceneObject.
struct StemNames {
  template <class T>
  static std::string GetName(int) {
    return std::string(Corvane::Stem<T>);
  }
};

// Two distinct values of every payload and variable type, neither of them the type's zero
// (except false). References point at objects the samples own.
class Samples {
public:
  template <class T>
  T First() {
    return Pick<T>(0);
  }
  template <class T>
  T Second() {
    return Pick<T>(1);
  }

  Engine::SceneObject first{"First"};
  Engine::SceneObject second{"Second"};
  Engine::AnimationCurve ease{"Ease"};
  Engine::AnimationCurve bounce{"Bounce"};
  Engine::AudioClip hit{"Hit"};
  Engine::AudioClip miss{"Miss"};

private:
  // Picks by type at compile time, so the branches for other types are discarded and needn't
  // convert to T. The bool and char16_t branches come before the integral one because
  // std::is_integral_v is true for both.
  template <class T>
  T Pick(int which) {
    using namespace Engine;
    const bool a = which == 0;
    if constexpr (std::is_same_v<T, bool>) {
      return a;
    } else if constexpr (std::is_same_v<T, char16_t>) {
      return a ? u'A' : u'\u00e9';
    } else if constexpr (std::is_integral_v<T>) {
      // Both numbers fit the narrowest integers: 120 is below the signed 8-bit maximum of 127.
      return static_cast<T>(a ? 5 : 120);
    } else if constexpr (std::is_floating_point_v<T>) {
      // Both 0.5 and 2.25 are exact in binary, so float and double hold the same value.
      return static_cast<T>(a ? 0.5 : 2.25);
    } else if constexpr (std::is_same_v<T, std::string>) {
      return a ? "alpha" : "beta";
    } else if constexpr (std::is_same_v<T, Vector2>) {
      return a ? Vector2(1, 2) : Vector2(3, 4);
    } else if constexpr (std::is_same_v<T, Vector3>) {
      return a ? Vector3(1, 2, 3) : Vector3(-1, 0.5f, 9);
    } else if constexpr (std::is_same_v<T, Vector4>) {
      return a ? Vector4(1, 2, 3, 4) : Vector4(0, 0, 0, 1);
    } else if constexpr (std::is_same_v<T, Quaternion>) {
      return a ? Quaternion(1, 0, 0, 0) : Quaternion(0.5f, 0.5f, 0.5f, 0.5f);
    } else if constexpr (std::is_same_v<T, Color>) {
      return a ? Color{1, 0, 0, 1} : Color{0, 0, 1, 0.5f};
    } else if constexpr (std::is_same_v<T, Color32>) {
      return a ? Color32{255, 0, 0, 255} : Color32{0, 0, 255, 128};
    } else if constexpr (std::is_same_v<T, Corvane::SceneInfo>) {
      return a ? Corvane::SceneInfo("Game", 0, true) : Corvane::SceneInfo("Level1", 1, true);
    } else if constexpr (std::is_same_v<T, Ref<SceneObject>>) {
      return Ref<SceneObject>(a ? &first : &second);
    } else if constexpr (std::is_same_v<T, Ref<Transform>>) {
      return Ref<Transform>(a ? &first.GetTransform() : &second.GetTransform());
    } else if constexpr (std::is_same_v<T, Ref<Object>>) {
      // The two objects are of different classes, so a Ref<Object> is tried with more than one
      // concrete type behind it.
      return a ? Ref<Object>(&ease) : Ref<Object>(&second);
    } else if constexpr (std::is_same_v<T, Ref<AnimationCurve>>) {
      return Ref<AnimationCurve>(a ? &ease : &bounce);
    } else if constexpr (std::is_same_v<T, Ref<AudioClip>>) {
      return Ref<AudioClip>(a ? &hit : &miss);
    } else {
      // The condition depends on T, so it fails when an uncovered type reaches this branch; a
      // plain false could reject the template itself.
      static_assert(sizeof(T) == 0, "no samples for this type");
    }
  }
};

// A shared record of who was notified, in order.
struct Heard {
  std::vector<std::string> lines;
  void Add(std::string line) { lines.push_back(std::move(line)); }
};

// A payload-less listener object that notes its name and can act while it is notified.
class Listener : public Engine::Object, public Corvane::IGameEventListener<> {
public:
  Listener(Heard& heard, std::string name) : Object(std::move(name)), _heard(&heard) {}
  std::function<void()> during;
  // Notes the name before it runs during, so whatever that action sets off is logged after this
  // listener. An empty during is skipped.
  void OnEventRaised() override {
    _heard->Add(Name());
    if (during) during();
  }

private:
  Heard* _heard;
};

// A typed listener object that notes its name and the payload's text.
template <class T>
class TypedListener : public Engine::Object, public Corvane::IGameEventListener<T> {
public:
  TypedListener(Heard& heard, std::string name) : Object(std::move(name)), _heard(&heard) {}
  // A listener named "newer" that is given 5 logs "newer(5)". Tests build their expected lines
  // with the same ToText.
  void OnEventRaised(const T& value) override { _heard->Add(Name() + "(" + Corvane::ToText(value) + ")"); }

private:
  Heard* _heard;
};

// A target for member callbacks, which compare equal when made separately.
class Receiver : public Engine::Object {
public:
  explicit Receiver(Heard& heard, std::string name = "receiver") : Object(std::move(name)), _heard(&heard) {}
  void Hear() { _heard->Add(Name() + ".Hear"); }
  void HearOther() { _heard->Add(Name() + ".HearOther"); }

private:
  Heard* _heard;
};

}  // namespace SignalTests
