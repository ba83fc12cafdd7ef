#pragma once

// Registers every type of the signals kit, so data asset files and scenes can create and wire
// channels, variables, collections and listeners. Each typed family registers from one list.
// The families are heavy to compile, so their shares are defined in several files that compile in
// parallel: signal_types.cpp has the bases and the one registration, signal_<family>_types*.cpp
// a family or a share of its list each.
#include <cstddef>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>

#include "platform/assets/type_builder.h"
#include "signals/base_reference.h"
#include "signals/base_variable.h"
#include "signals/collection.h"
#include "signals/corvane_settings.h"
#include "signals/game_event_base.h"
#include "signals/game_event_listener.h"
#include "signals/payload_types.h"

namespace Corvane {

// Part `Part` of `Parts` of a type list, in list order: Share<VariableValues, 1, 3> is its middle third.
template <class List, std::size_t Part, std::size_t Parts>
struct ShareOf;
template <class... T, std::size_t Part, std::size_t Parts>
struct ShareOf<TypeList<T...>, Part, Parts> {
  static_assert(Part < Parts);
  static constexpr std::size_t begin = sizeof...(T) * Part / Parts;
  static constexpr std::size_t end = sizeof...(T) * (Part + 1) / Parts;
  template <std::size_t... I>
  static auto Pick(std::index_sequence<I...>) -> TypeList<std::tuple_element_t<begin + I, std::tuple<T...>>...>;
  using Type = decltype(Pick(std::make_index_sequence<end - begin>{}));
};
template <class List, std::size_t Part, std::size_t Parts>
using Share = typename ShareOf<List, Part, Parts>::Type;

struct SignalTypes {
  // Registers everything in one set order, whatever order the files link in: summaries and field
  // defaults are worked out as each type registers, and some use types registered before them
  // (SceneReference shows the fields of SceneInfo, SceneCollection holds SceneVariables).
  static void RegisterAll();

  // The untyped bases, settings and scene info (signal_types.cpp).
  static void Bases();
  // The shares of the typed families, each in its own file.
  static void ChannelsFirstThird();     // signal_channel_types_1.cpp
  static void ChannelsSecondThird();    // signal_channel_types_2.cpp
  static void ChannelsLastThird();      // signal_channel_types_3.cpp
  static void Variables();              // signal_variable_types.cpp
  static void References();             // signal_reference_types.cpp
  static void CollectionsFirstHalf();   // signal_collection_types_1.cpp
  static void CollectionsSecondHalf();  // signal_collection_types_2.cpp

  template <class... T>
  static void ChannelsOf(TypeList<T...>) {
    (Channel<T>(), ...);
  }
  template <class... T>
  static void VariablesOf(TypeList<T...>) {
    (Variable<T>(), ...);
  }
  template <class... T>
  static void ReferencesOf(TypeList<T...>) {
    (Reference<T>(), ...);
  }
  template <class... T>
  static void CollectionsOf(TypeList<T...>) {
    (Collection<T>(), ...);
  }

  template <class T>
  static std::string Named(std::string_view family) {
    return std::string(Stem<T>) + std::string(family);
  }

  template <class T>
  static void Channel() {
    using namespace Engine;
    const std::string payload = TypeName<T>();
    RegisterDataAsset<TypedGameEvent<T>>(Named<T>("GameEvent"))
        .Base("GameEventBase")
        .Summary("A channel with a payload of " + payload +
                 ": Raise(value) notifies its typed receivers and then its payload-less ones.")
        .Field("_debugValue", &GameEventBase<T>::_debugValue)
        .Operation("Raise", static_cast<void (GameEventBase<T>::*)(T)>(&GameEventBase<T>::Raise));

    using Typed = BaseGameEventListener<T, TypedGameEvent<T>, ResponseList<T>>;
    RegisterComponent<TypedGameEventListener<T>>(Named<T>("GameEventListener"))
        .Base("DebuggableGameEventListener")
        .Summary("Runs its response with the payload startDuration seconds after each Raise(value) of _event.")
        .Field("startDuration", &Typed::startDuration)
        .Field("_event", &Typed::_event)
        .Field("response", &TypedGameEventListener<T>::response)
        .Operation("Register", &Typed::Register);
  }

  template <class T>
  static void Variable() {
    using namespace Engine;
    using Base = BaseVariable<T>;
    auto builder = RegisterDataAsset<TypedVariable<T>>(Named<T>("Variable"));
    builder.Base("BaseVariable")
        .Summary("A shared " + TypeName<T>() + (IsClampable<T> ? " that can clamp into a range" : "") +
                 ". SetValue(value) stores it (read-only and clamping apply) and raises.")
        .Field("_value", &Base::_value)
        .Field("_readOnly", &Base::_readOnly)
        .Field("_raiseWarning", &Base::_raiseWarning)
        .Field("_isClamped", &Base::_isClamped)
        .Field("_minClampedValue", &Base::_minClampedValue)
        .Field("_maxClampedValue", &Base::_maxClampedValue)
        .Operation("SetValue", static_cast<void (Base::*)(const T&)>(&Base::Value));
  }

  template <class T>
  static void Reference() {
    using Base = BaseReference<T, TypedVariable<T>>;
    Engine::RegisterRecord<TypedReference<T>>(Named<T>("Reference"))
        .Base("BaseReference")
        .Summary("A " + TypeName<T>() + " from _constantValue when _useConstant is set or no _variable is, else from "
                 "the variable.")
        .Field("_useConstant", &Base::_useConstant)
        .Field("_constantValue", &Base::_constantValue)
        .Field("_variable", &Base::_variable);
  }

  template <class T>
  static void Collection() {
    using Element = typename CollectionElement<T>::Type;
    using List = Corvane::Collection<Element>;
    Engine::RegisterDataAsset<TypedCollection<T>>(Named<T>("Collection"))
        .Base("BaseCollection")
        .Summary("A shared list of " + TypeName<Element>() + "; Add keeps one of each value.")
        .Field("_list", &List::_list)
        .Operation("Add", &List::Add)
        .Operation("Remove", &List::Remove)
        .Operation("Clear", &List::Clear)
        .Operation("RemoveAt", &List::RemoveAt)
        .Operation("Insert", &List::Insert);
  }
};

}  // namespace Corvane
