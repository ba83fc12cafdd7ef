#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/component.h"

namespace Engine {

enum class AnimatorParameterKind {
  Trigger,  // set until a transition consumes it or it is reset
  Bool,
};

// One parameter as authored: {"name": "isWalking", "kind": "bool", "default": false}.
struct AnimatorParameter {
  std::string name;
  AnimatorParameterKind kind = AnimatorParameterKind::Trigger;
  // The value a bool starts with; triggers always start unset.
  bool defaultValue = false;
};

// An animation state machine's parameters: named triggers and bools that game code and authored
// wiring set, and that the machine's transitions read and consume.
//
// Parameters come from the authored list; a name that is not declared is created by the first
// call that sets it (SetTrigger makes a trigger, SetBool a bool), so code may drive parameters
// the file does not list. Reads and ResetTrigger of an unknown name give false and create
// nothing. A call of the other kind on an existing parameter (SetBool on a trigger, say) changes
// nothing and is reported once per parameter in the engine diagnostics.
class Animator final : public Component {
public:
  // Authored; read when the run-time values are first needed and not changed afterwards.
  std::vector<AnimatorParameter> parameters;

  void SetTrigger(const std::string& name);
  void ResetTrigger(const std::string& name);
  bool IsTriggerSet(std::string_view name) const;
  // Reads the trigger and clears it: what a transition does when it fires on the trigger.
  bool ConsumeTrigger(std::string_view name);

  void SetBool(const std::string& name, bool value);
  bool GetBool(std::string_view name) const;

  // The kind of a declared or created parameter, or none.
  std::optional<AnimatorParameterKind> KindOf(std::string_view name) const;

private:
  struct Value {
    std::string name;
    AnimatorParameterKind kind = AnimatorParameterKind::Trigger;
    bool value = false;
    bool mismatchReported = false;
  };

  // The run-time values, built from the declarations on first use; the first declaration of a
  // name wins.
  std::vector<Value>& Values() const;
  Value* Find(std::string_view name) const;
  // The parameter of this name and kind, created if the name is unknown; none on a kind clash.
  Value* FindForWrite(const std::string& name, AnimatorParameterKind kind, const char* operation);
  // Whether `value` has the kind an operation wants; reports the first clash.
  bool HasKind(Value& value, AnimatorParameterKind kind, const char* operation) const;

  mutable std::vector<Value> _values;
  mutable bool _valuesReady = false;
};

const char* AnimatorParameterKindName(AnimatorParameterKind kind);

}  // namespace Engine
