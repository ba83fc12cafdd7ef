// Registers the signals kit: the untyped bases here, the typed families from their own files.
#include "signals/signal_types.h"

namespace Corvane {

// The typed families name their bases by strings registered in Bases, such as "GameEventBase" and
// "BaseCollection", so it comes first.
void SignalTypes::RegisterAll() {
  Bases();
  // Share bounds round down, so the 20 payloads split unevenly: 20 * 1 / 3 = 6 and 20 * 2 / 3 = 13
  // give shares of 6, 7 and 7 types, with none skipped or repeated.
  ChannelsFirstThird();
  ChannelsSecondThird();
  ChannelsLastThird();
  Variables();
  References();
  // The 25 value types split at 25 * 1 / 2 = 12, so this half registers 12 and the next 13.
  CollectionsFirstHalf();
  CollectionsSecondHalf();
}

void SignalTypes::Bases() {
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
  // No value fields here: each typed variable registers its own _value, clamping and read-only
  // fields in Variable<T>.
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
  // Plain has to spell GameEventListener's base exactly, as the member pointers are taken through
  // it; the private ones are reachable because the listener templates befriend SignalTypes.
  // _previouslyRegisteredEvent is not a field here; Register sets it at run time.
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

namespace {

// Constructed during static initialisation, with no call needed from elsewhere; it passes on a
// pointer to RegisterAll rather than calling it here.
const Engine::TypeRegistration registration(&SignalTypes::RegisterAll);

}  // namespace
}  // namespace Corvane
