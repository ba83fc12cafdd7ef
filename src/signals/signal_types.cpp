// Registers every type of the signals kit, so data asset files and scenes can create and wire
// channels, variables, collections and listeners. Each typed family registers from one list.
#include <string>

#include "platform/assets/type_builder.h"
#include "signals/base_reference.h"
#include "signals/base_variable.h"
#include "signals/collection.h"
#include "signals/corvane_settings.h"
#include "signals/game_event_base.h"
#include "signals/game_event_listener.h"

namespace Corvane {

struct SignalTypes {
  static void RegisterAll() {
    Bases();
    Channels(ChannelPayloads{});
    Values(VariableValues{});
  }

  static void Bases() {
    using namespace Engine;
    RegisterDataAsset<CorvaneBaseObject>("CorvaneBaseObject")
        .Summary("Base of every data asset of the signals kit.")
        .Field("DeveloperDescription", &CorvaneBaseObject::_description);
    RegisterDataAsset<GameEventBase<>>("GameEventBase")
        .Base("CorvaneBaseObject")
        .Summary("Any channel or variable: Raise() notifies its payload-less receivers.")
        .Operation("Raise", &GameEventBase<>::Raise)
        .Operation("RemoveAll", &GameEventBase<>::RemoveAll);
    RegisterDataAsset<GameEvent>("GameEvent")
        .Base("GameEventBase")
        .Summary("A channel without a payload.");
    RegisterDataAsset<BaseVariable<>>("BaseVariable")
        .Base("GameEventBase")
        .Summary("Any shared variable; every write raises it.");
    RegisterDataAsset<BaseCollection>("BaseCollection")
        .Base("CorvaneBaseObject")
        .Summary("Any shared list.");
    RegisterDataAsset<Corvane_Settings>("Corvane_Settings")
        .Summary("Authoring options of the signals kit; nothing at run time reads them.")
        .Field("drawEventGizmos", &Corvane_Settings::drawEventGizmos)
        .Field("codeGenerationTargetDirectory", &Corvane_Settings::codeGenerationTargetDirectory)
        .Field("allowOverwritingGeneratedCode", &Corvane_Settings::allowOverwritingGeneratedCode)
        .Field("defaultCreateAssetMenuOrder", &Corvane_Settings::defaultCreateAssetMenuOrder)
        .Field("enableDebug", &Corvane_Settings::enableDebug);

    RegisterComponent<CorvaneBaseComponent>("CorvaneBaseComponent")
        .Summary("Base of the signals kit's components.")
        .Field("DeveloperDescription", &CorvaneBaseComponent::_description);
    RegisterComponent<DebuggableGameEventListener>("DebuggableGameEventListener")
        .Base("CorvaneBaseComponent")
        .Summary("Any listener component.");
    using Plain = BaseGameEventListener<GameEventBase<>, ResponseList<>>;
    RegisterComponent<GameEventListener>("GameEventListener")
        .Base("DebuggableGameEventListener")
        .Summary("Runs its response startDuration seconds after each payload-less raise of _event, any channel or "
                 "variable.")
        .Field("startDuration", &Plain::startDuration)
        .Field("_event", &Plain::_event)
        .Field("_response", &Plain::_response)
        .Operation("Register", &Plain::Register);

    RegisterRecord<SceneInfo>("SceneInfo")
        .Summary("Names one scene; _sceneIndex is its place in the build list, -1 when it is not there.")
        .Field("_sceneName", &SceneInfo::_sceneName)
        .Field("_sceneIndex", &SceneInfo::_sceneIndex)
        .Field("_isSceneEnabled", &SceneInfo::_isSceneEnabled);
    RegisterRecord<BaseReference<>>("BaseReference").Summary("Any constant-or-variable reference.");
  }

  template <class... T>
  static void Channels(TypeList<T...>) {
    (Channel<T>(), ...);
  }
  template <class... T>
  static void Values(TypeList<T...>) {
    (Variable<T>(), ...);
    (Reference<T>(), ...);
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

namespace {

const Engine::TypeRegistration registration(&SignalTypes::RegisterAll);

}  // namespace
}  // namespace Corvane
