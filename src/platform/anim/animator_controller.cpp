/*
 * Turns an authored state machine file into the index tables the animator runs on, and registers
 * the types and asset kind behind it. LoadControllerFile reads the document into a controller and
 * then calls Compile, which resolves names to indices and clip pointers. Compile works through
 * parameters, clips, states, the default state and transitions in that order, since states look up
 * clips and transitions look up states and parameters. It goes on after a problem, so one load can
 * report many, and the controller is dropped if it added even one.
 */
#include "platform/anim/animator_controller.h"

#include <set>

#include "platform/anim/clip_fields.h"
#include "platform/assets/asset_kind.h"
#include "platform/assets/load_report.h"

namespace Engine {

// The first match wins; an unknown name gives -1. Compiled transitions also use -1 for "any
// state", so a caller must tell the two apart itself.
int AnimatorController::FindState(std::string_view name) const {
  for (std::size_t i = 0; i < states.size(); ++i) {
    if (states[i].name == name) return static_cast<int>(i);
  }
  return -1;
}

bool AnimatorController::Compile(const std::string& file, const ReferenceResolver& resolver, LoadReport& report) {
  // Success is judged by whether the count grows from here, so problems already in the report do
  // not fail this controller.
  const std::size_t before = report.Count();
  // Only the address is kept. Binding reads it later through Resolver(), so the resolver has to
  // outlive that use.
  _resolver = &resolver;
  _file = file;

  // One set serves parameters, clips and states in turn, cleared in between: a clip and a state
  // may share a name, two states may not.
  std::set<std::string, std::less<>> names;
  for (std::size_t i = 0; i < parameters.size(); ++i) {
    const AnimatorParameter& parameter = parameters[i];
    const std::string at = "/parameters/" + std::to_string(i);
    if (parameter.name.empty()) {
      report.Add(file, at + "/name", "expected a parameter name, found an empty one");
    } else if (!names.insert(parameter.name).second) {
      report.Add(file, at + "/name", "parameter '" + parameter.name + "' is declared twice");
    }
    if (parameter.kind == AnimatorParameterKind::Trigger && parameter.defaultValue) {
      report.Add(file, at + "/default", "a trigger always starts unset; \"default\" applies to bools only");
    }
  }

  names.clear();
  for (std::size_t i = 0; i < clips.size(); ++i) {
    const std::string at = "/clips/" + std::to_string(i);
    if (clips[i].name.empty()) {
      report.Add(file, at + "/name", "expected a clip name, found an empty one");
    } else if (clips[i].name.find(':') != std::string::npos) {
      report.Add(file, at + "/name", "a clip's name has no ':' (\"clip:NAME\" names a clip file)");
    } else if (!names.insert(clips[i].name).second) {
      report.Add(file, at + "/name", "clip '" + clips[i].name + "' is written twice");
    }
    clips[i].Check(file, at, report);
  }

  if (states.empty()) report.Add(file, "/states", "a controller needs at least one state");
  names.clear();
  // Parallel to `states`: a state whose clip does not resolve keeps a null entry, so later indices
  // do not shift.
  _stateClips.assign(states.size(), nullptr);
  for (std::size_t i = 0; i < states.size(); ++i) {
    const AnimatorState& state = states[i];
    const std::string at = "/states/" + std::to_string(i);
    if (state.name.empty() || state.name == AnimatorTransition::AnyState) {
      report.Add(file, at + "/name", "expected a state name (not empty, not \"*\"), found \"" + state.name + "\"");
    } else if (!names.insert(state.name).second) {
      report.Add(file, at + "/name", "state '" + state.name + "' is declared twice");
    }
    // Written as a negated comparison so that NaN, which fails every ordered comparison, is
    // reported too. The exit time and blend checks below do the same.
    if (!(state.speed >= 0.0f)) {
      report.Add(file, at + "/speed", "expected a speed of 0 or more, found " + std::to_string(state.speed));
    }
    if (state.clip.starts_with("clip:")) {
      // The cast gives null both for a missing asset and for one of another type, so both end in
      // the same report.
      auto* clip = dynamic_cast<const AnimationClip*>(resolver.FindAsset(state.clip));
      if (!clip) {
        report.Add(file, at + "/clip", "no clip file " + state.clip.substr(5) + " in clips/ that loaded");
      }
      _stateClips[i] = clip;
    } else {
      for (const ControllerClip& clip : clips) {
        // Points into `clips`, so that vector must not grow, shrink or be reordered once Compile
        // has run.
        if (clip.name == state.clip) _stateClips[i] = &clip;
      }
      if (!_stateClips[i]) {
        report.Add(file, at + "/clip",
                   "expected the name of a clip of this controller or \"clip:NAME\", found \"" + state.clip + "\"");
      }
    }
  }

  // An empty name selects state 0. An unknown one leaves -1 here, but it is reported, so the load
  // fails before an animator could use it.
  _defaultState = 0;
  if (!defaultState.empty()) {
    _defaultState = FindState(defaultState);
    if (_defaultState < 0) report.Add(file, "/defaultState", "unknown state \"" + defaultState + "\"");
  }

  _compiled.clear();
  for (std::size_t i = 0; i < transitions.size(); ++i) {
    const AnimatorTransition& authored = transitions[i];
    const std::string at = "/transitions/" + std::to_string(i);
    Transition compiled;
    // -1 can mean "*" or a name that was not found, which is why the next check looks at the
    // authored name again.
    compiled.from = authored.from == AnimatorTransition::AnyState ? -1 : FindState(authored.from);
    if (authored.from != AnimatorTransition::AnyState && compiled.from < 0) {
      report.Add(file, at + "/from", "unknown state \"" + authored.from + "\" (or \"*\" for any state)");
    }
    compiled.to = FindState(authored.to);
    if (compiled.to < 0) report.Add(file, at + "/to", "unknown state \"" + authored.to + "\"");
    if (authored.conditions.empty() && !authored.hasExitTime) {
      report.Add(file, at, "a transition needs a condition or an exit time, or it would fire every frame");
    }
    if (authored.hasExitTime && !(authored.exitTime >= 0.0f)) {
      report.Add(file, at + "/exitTime", "expected an exit time of 0 or more");
    }
    if (!(authored.blend >= 0.0f)) report.Add(file, at + "/blend", "expected a blend time of 0 seconds or more");
    for (std::size_t c = 0; c < authored.conditions.size(); ++c) {
      const AnimatorCondition& condition = authored.conditions[c];
      const std::string conditionAt = at + "/conditions/" + std::to_string(c);
      int parameter = -1;
      // The index is into the controller's own parameters, and the animator uses it directly on
      // its run-time values. That works because the controller's parameters are declared ahead of
      // the component's and a repeated name is refused above, so both lists begin in the same
      // order.
      for (std::size_t p = 0; p < parameters.size(); ++p) {
        if (parameters[p].name == condition.parameter && parameter < 0) parameter = static_cast<int>(p);
      }
      if (parameter < 0) {
        report.Add(file, conditionAt + "/parameter", "unknown parameter \"" + condition.parameter + "\"");
        // The compiled transition now lacks this condition and would fire too easily, but the
        // reported problem makes Compile return false.
        continue;
      }
      const bool isTrigger = parameters[static_cast<std::size_t>(parameter)].kind == AnimatorParameterKind::Trigger;
      if (isTrigger && !condition.value) {
        report.Add(file, conditionAt + "/value",
                   "a trigger condition holds when the trigger is set; it takes no false");
      }
      compiled.conditions.push_back({parameter, isTrigger, condition.value});
    }
    compiled.hasExitTime = authored.hasExitTime;
    compiled.exitTime = authored.exitTime;
    compiled.blend = authored.blend;
    _compiled.push_back(std::move(compiled));
  }
  return report.Count() == before;
}

namespace {

// Gives null when reading or compiling fails. Compile runs on the heap object itself; returning
// the asset moves just the owning pointer, so the clip pointers taken into the controller stay
// valid.
std::unique_ptr<DataAsset> LoadControllerFile(const std::filesystem::path& file, const std::string& display,
                                              const std::string& name, const ReferenceResolver& resolver,
                                              LoadReport& report) {
  std::unique_ptr<DataAsset> asset = ReadKindDocument<AnimatorController>(file, display, name, resolver, report);
  if (!asset) return nullptr;
  if (!static_cast<AnimatorController&>(*asset).Compile(display, resolver, report)) return nullptr;
  return asset;
}

// The field names are the keys of the authored files, so renaming one here breaks files that use
// it, while renaming only the C++ member does not.
const TypeRegistration registration([] {
  RegisterRecord<AnimatorState>("AnimatorState")
      .Summary(
          "A state of an animator controller: the clip it plays (a clip of the controller by name, or "
          "\"clip:NAME\") and its speed.")
      .Field("name", &AnimatorState::name)
      .Field("clip", &AnimatorState::clip)
      .Field("speed", &AnimatorState::speed);
  RegisterRecord<AnimatorCondition>("AnimatorCondition")
      .Summary("Holds while the parameter has the value: a trigger is set, a bool equals value.")
      .Field("parameter", &AnimatorCondition::parameter)
      .Field("value", &AnimatorCondition::value);
  RegisterRecord<AnimatorTransition>("AnimatorTransition")
      .Summary(
          "From a state (\"*\" any state) to another once the conditions hold and, with an exit time, the "
          "state has played that fraction of its clip; blends the poses over blend seconds.")
      .Field("from", &AnimatorTransition::from)
      .Field("to", &AnimatorTransition::to)
      .Field("conditions", &AnimatorTransition::conditions)
      .Field("hasExitTime", &AnimatorTransition::hasExitTime)
      .Field("exitTime", &AnimatorTransition::exitTime)
      .Field("blend", &AnimatorTransition::blend);
  RegisterKindAsset<AnimatorController>("AnimatorController")
      .Summary("An animation state machine, animators/NAME.json, referenced as \"animator:NAME\".")
      .Field("parameters", &AnimatorController::parameters)
      .Field("clips", &AnimatorController::clips)
      .Field("states", &AnimatorController::states)
      .Field("transitions", &AnimatorController::transitions)
      .Field("defaultState", &AnimatorController::defaultState);
  // Passing LoadControllerFile as the loader is what ties Compile to loading: a controller that
  // only had its fields read would have empty clip and transition tables.
  RegisterAssetKind(
      {"animator", "animators", ".json", "animator controller", typeid(AnimatorController), 2, &LoadControllerFile});
});

}  // namespace
}  // namespace Engine
