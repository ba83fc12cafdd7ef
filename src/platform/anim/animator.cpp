/*
 * Keeps the named triggers and bools that drive an animator, and checks its authored data. Reads
 * and writes reach a value through Find or FindForWrite, both resting on Values, which builds the
 * list on first use and again when the controller has changed. HasKind then turns away calls meant
 * for the other kind. The validator also tries to bind the events of the controller's clips to the
 * animator's object.
 */
#include "platform/anim/animator.h"

#include <algorithm>
#include <set>

#include "platform/anim/animator_controller.h"
#include "platform/assets/type_builder.h"
#include "platform/core/log.h"
#include "platform/core/scene_object.h"

namespace Engine {

const char* AnimatorParameterKindName(AnimatorParameterKind kind) {
  return kind == AnimatorParameterKind::Bool ? "bool" : "trigger";
}

// Merges three sources, the first to bring a name winning: the controller's parameters, the
// animator's own, then values left from the earlier list. With Jump and Run from the controller,
// Run and Glow of its own and an earlier Extra, the order is Jump, Run, Glow, Extra. Only an
// unready list or a different controller causes a rebuild; editing parameters alone does not.
std::vector<Animator::Value>& Animator::Values() const {
  const AnimatorController* wanted = controller.Get();
  if (!_valuesReady || _valuesController != wanted) {
    // The controller's parameters come first, so its transitions find them by their index; values
    // already set keep what they hold.
    std::vector<Value> earlier = std::move(_values);
    // A moved-from vector has an unspecified content, so it is emptied explicitly.
    _values.clear();
    const auto declare = [&](const AnimatorParameter& declared) {
      const auto sameName = [&declared](const Value& value) { return value.name == declared.name; };
      if (std::any_of(_values.begin(), _values.end(), sameName)) return;
      const auto kept = std::find_if(earlier.begin(), earlier.end(), sameName);
      // A value survives only if its kind still matches; otherwise it starts afresh. The copy also
      // carries mismatchReported, so a warning already given is not repeated.
      if (kept != earlier.end() && kept->kind == declared.kind) {
        _values.push_back(*kept);
        return;
      }
      // A trigger starts unset whatever default it declares.
      const bool start = declared.kind == AnimatorParameterKind::Bool && declared.defaultValue;
      _values.push_back({declared.name, declared.kind, start});
    };
    if (wanted) {
      for (const AnimatorParameter& declared : wanted->parameters) declare(declared);
    }
    for (const AnimatorParameter& declared : parameters) declare(declared);
    // Keeps names that calls created or that only the previous controller declared, so changing
    // controllers does not lose them.
    for (const Value& value : earlier) {
      const auto sameName = [&value](const Value& other) { return other.name == value.name; };
      if (std::none_of(_values.begin(), _values.end(), sameName)) _values.push_back(value);
    }
    _valuesReady = true;
    _valuesController = wanted;
  }
  return _values;
}

// The pointer leads into the vector, so it holds only until the list grows or is rebuilt; use it
// at once. Null means an unknown name.
Animator::Value* Animator::Find(std::string_view name) const {
  for (Value& value : Values()) {
    if (value.name == name) return &value;
  }
  return nullptr;
}

bool Animator::HasKind(Value& value, AnimatorParameterKind kind, const char* operation) const {
  if (value.kind == kind) return true;
  // The flag belongs to the value, not to the operation: after one warning, mismatched calls of
  // other operations on it are ignored silently too.
  if (!value.mismatchReported) {
    value.mismatchReported = true;
    const std::string owner = IsAttached() ? GetSceneObject().Name() : std::string("(no object)");
    Diagnostics::Warning("animator on '" + owner + "': " + operation + " wants a " + AnimatorParameterKindName(kind) +
                         " but parameter '" + value.name + "' is a " + AnimatorParameterKindName(value.kind) +
                         "; the call is ignored");
  }
  return false;
}

// The first write to an unknown name fixes its kind: after SetBool("Run", true), SetTrigger("Run")
// is refused. Returns null on such a mismatch.
Animator::Value* Animator::FindForWrite(const std::string& name, AnimatorParameterKind kind, const char* operation) {
  if (Value* value = Find(name)) return HasKind(*value, kind, operation) ? value : nullptr;
  // Find has just brought the list up to date, so the new value is added to the current one; its
  // address is taken after the growth that could move it.
  Values().push_back({name, kind, false});
  return &Values().back();
}

void Animator::SetTrigger(const std::string& name) {
  if (Value* value = FindForWrite(name, AnimatorParameterKind::Trigger, "SetTrigger")) value->value = true;
}

void Animator::ResetTrigger(const std::string& name) {
  // Uses Find, not FindForWrite, so resetting an unknown name does not create it.
  Value* value = Find(name);
  if (value && HasKind(*value, AnimatorParameterKind::Trigger, "ResetTrigger")) value->value = false;
}

bool Animator::IsTriggerSet(std::string_view name) const {
  Value* value = Find(name);
  return value && HasKind(*value, AnimatorParameterKind::Trigger, "IsTriggerSet") && value->value;
}

// Tests and clears in one step, so a set trigger is taken once. Setting it twice before that still
// counts as one.
bool Animator::ConsumeTrigger(std::string_view name) {
  Value* value = Find(name);
  if (!value || !HasKind(*value, AnimatorParameterKind::Trigger, "ConsumeTrigger") || !value->value) return false;
  value->value = false;
  return true;
}

void Animator::SetBool(const std::string& name, bool on) {
  if (Value* value = FindForWrite(name, AnimatorParameterKind::Bool, "SetBool")) value->value = on;
}

// An unknown name, a bool that is off and a trigger all give false; KindOf tells them apart.
bool Animator::GetBool(std::string_view name) const {
  Value* value = Find(name);
  return value && HasKind(*value, AnimatorParameterKind::Bool, "GetBool") && value->value;
}

// Lists declarations only, without names created by calls. A name declared in both places appears
// twice, the controller's first.
std::vector<AnimatorParameter> Animator::DeclaredParameters() const {
  std::vector<AnimatorParameter> declared;
  if (const AnimatorController* machine = controller.Get()) declared = machine->parameters;
  declared.insert(declared.end(), parameters.begin(), parameters.end());
  return declared;
}

std::optional<AnimatorParameterKind> Animator::KindOf(std::string_view name) const {
  if (const Value* value = Find(name)) return value->kind;
  return std::nullopt;
}

namespace {

// Every event of the controller's clips must reach an operation of a component of this object.
void CheckEvents(const Animator& animator, ValidationContext& context) {
  const AnimatorController* machine = animator.controller.Get();
  if (!machine || !animator.IsAttached()) return;
  const auto& clips = machine->StateClips();
  std::set<const ClipContent*> checked;
  for (std::size_t s = 0; s < clips.size(); ++s) {
    const ClipContent* clip = clips[s];
    // States can share a clip; it is checked once, and a message names the first state that uses
    // it.
    if (!clip || !checked.insert(clip).second) continue;
    for (std::size_t e = 0; e < clip->events.size(); ++e) {
      const AnimationEventKey& event = clip->events[e];
      // A fresh report for each event, so the first issue in it belongs to this event.
      LoadReport problems;
      ReadContext reading(problems, context.File(), machine->Resolver());
      // The callback discards what it is given, so this tries the binding without keeping any of
      // it.
      const bool ok = BindAnimationEvent(animator.GetSceneObject(), event.call, event.args.values, reading,
                                         [](Component&, std::function<void(Object&)>) {});
      if (ok) continue;
      const std::string message =
          problems.Issues().empty() ? std::string("cannot be bound") : problems.Issues().front().message;
      context.ErrorAt("/controller", "the event " + event.call + " at " + std::to_string(event.time) + " s of state '" +
                                         machine->states[s].name + "' (" + machine->File() + "): " + message);
    }
  }
}

const TypeRegistration registration([] {
  RegisterEnum<AnimatorParameterKind>("AnimatorParameterKind", {{"trigger", 0}, {"bool", 1}});
  RegisterRecord<AnimatorParameter>("AnimatorParameter")
      .Summary("A parameter of an animator: a trigger or a bool, with the value a bool starts with.")
      .Field("name", &AnimatorParameter::name)
      .Field("kind", &AnimatorParameter::kind)
      .Field("default", &AnimatorParameter::defaultValue);
  RegisterComponent<Animator>("Animator")
      .Summary(
          "Runs an animation state machine (\"animator:NAME\") on its object, driven by triggers and bools: the "
          "controller's, then its own. Names not listed are created by the first call that sets them.")
      .Field("controller", &Animator::controller)
      .Field("parameters", &Animator::parameters)
      .Operation("SetTrigger", &Animator::SetTrigger)
      .Operation("ResetTrigger", &Animator::ResetTrigger)
      .Operation("SetBool", &Animator::SetBool)
      .Operation("Play", &Animator::Play)
      .Validate([](const Animator& animator, ValidationContext& context) {
        CheckEvents(animator, context);
        // Catches repeats within the animator's own list only. A name the controller also declares
        // is not reported; Values lets the controller's win.
        std::set<std::string, std::less<>> seen;
        for (std::size_t i = 0; i < animator.parameters.size(); ++i) {
          const AnimatorParameter& parameter = animator.parameters[i];
          const std::string at = "/parameters/" + std::to_string(i);
          if (parameter.name.empty()) {
            context.ErrorAt(at + "/name", "expected a parameter name, found an empty one");
          } else if (!seen.insert(parameter.name).second) {
            context.ErrorAt(at + "/name", "parameter '" + parameter.name +
                                              "' is declared twice; the first declaration is the one used");
          }
          // Values ignores a trigger's default, so one set in data is reported.
          if (parameter.kind == AnimatorParameterKind::Trigger && parameter.defaultValue) {
            context.ErrorAt(at + "/default", "a trigger always starts unset; \"default\" applies to bools only");
          }
        }
      });
});

}  // namespace
}  // namespace Engine
