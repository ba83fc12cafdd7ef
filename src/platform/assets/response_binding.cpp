/*
 * Turns one authored response into a target object and the form of the operation to run on it.
 * ReadResponseEntry checks the JSON, resolves the target and collects the operation's forms;
 * ChooseEntryCall then passes them to ChooseOverload, which picks one by the arguments or by the
 * type the list passes. Problems go to the context, whose position the step guards move to the
 * field at fault.
 */
#include "platform/assets/response_binding.h"

#include "platform/assets/field_codec.h"
#include "platform/core/join.h"

namespace Engine {
namespace {

std::string Forms(const std::vector<const OperationInfo*>& overloads) {
  std::string forms;
  for (const OperationInfo* operation : overloads) {
    forms += (forms.empty() ? "" : " or ") + ParameterList(operation->parameterTypes);
  }
  return forms;
}

}  // namespace

std::string ParameterList(const std::vector<std::string>& parameterTypes) {
  return "(" + Engine::JoinWithCommas(parameterTypes) + ")";
}

// The overloads must not be empty, because the first one supplies the name for messages;
// ReadResponseEntry refuses an operation without forms. The choice is only meaningful when this
// returns true, as a failed binding can still have filled it in.
bool ChooseOverload(const std::vector<const OperationInfo*>& overloads, const Json* arguments,
                    const std::type_index* forwarded, ReadContext& context, OverloadChoice& chosen) {
  const std::string& name = overloads.front()->name;
  if (arguments) {
    std::vector<const OperationInfo*> candidates;
    for (const OperationInfo* operation : overloads) {
      if (operation->parameterIds.size() == arguments->size()) candidates.push_back(operation);
    }
    // With one form to choose from, its own messages say best what does not fit.
    if (overloads.size() == 1 || candidates.size() == 1) {
      // No candidate here means a single form whose parameter count differs; it is bound all the
      // same so that it reports the mismatch itself.
      const OperationInfo* operation = candidates.empty() ? overloads.front() : candidates.front();
      chosen.fixedCall = operation->bindArguments(*arguments, context);
      chosen.operation = operation;
      return static_cast<bool>(chosen.fixedCall);
    }
    // With forms (int32) and (int32, string) and three arguments, the message lists both forms and
    // ends in "found 3 arguments".
    if (candidates.empty()) {
      context.Error(name + " takes " + Forms(overloads) + ", found " + std::to_string(arguments->size()) +
                    " argument" + (arguments->size() == 1 ? "" : "s"));
      return false;
    }
    // Several forms take this many arguments: the first that reads them without a problem.
    for (const OperationInfo* operation : candidates) {
      // Each trial reports into its own scratch list, so the problems of a form that does not fit
      // never reach the real report. The order of the overloads decides when more than one would
      // fit.
      LoadReport scratch;
      ReadContext trial(scratch, context.File(), context.Resolver());
      std::function<void(Object&)> call = operation->bindArguments(*arguments, trial);
      if (call && !scratch.HasErrors()) {
        chosen.fixedCall = std::move(call);
        chosen.operation = operation;
        return true;
      }
    }
    context.Error("the arguments fit no form of " + name + ": " + Forms(candidates));
    return false;
  }
  // Without arguments, a list that passes a value hands it on where a form takes it (a typed
  // listener's response calling Raise forwards the payload); otherwise the parameterless form.
  if (forwarded) {
    for (const OperationInfo* operation : overloads) {
      // The fixed call stays empty here, which tells the response list to go through invokeWith
      // with the passed value; a form without invokeWith therefore cannot be taken.
      if (operation->parameterIds.size() == 1 && operation->parameterIds[0] == *forwarded && operation->invokeWith) {
        chosen.operation = operation;
        return true;
      }
    }
  }
  for (const OperationInfo* operation : overloads) {
    if (!operation->parameterIds.empty()) continue;
    // Binding an empty array gives a fixed call, so a value the list passes is not handed to this
    // form.
    chosen.fixedCall = operation->bindArguments(Json::array(), context);
    chosen.operation = operation;
    return static_cast<bool>(chosen.fixedCall);
  }
  context.Error(name + " takes " + Forms(overloads) + "; give its arguments in \"args\"" +
                (forwarded ? " or call an operation that takes the list's argument" : ""));
  return false;
}

namespace internal {

// An unknown key, a bad "enabled" or a bad "args" only clears the result and reading goes on, so
// one pass can report several problems. A missing or unusable target or call ends it at once,
// since the later steps depend on them.
bool ReadResponseEntry(const Json& value, ReadContext& context, ResponseEntry& entry) {
  if (!value.is_object()) {
    context.Error("expected a response {\"target\": ..., \"call\": ...}, found " + DescribeJson(value));
    return false;
  }
  bool ok = true;
  for (const auto& [key, item] : value.items()) {
    if (key == "target" || key == "call" || key == "args" || key == "enabled") continue;
    ReadContext::Step step(context, key);
    context.Error("unknown field of a response (expected target, call, args, enabled)");
    ok = false;
  }
  if (!value.contains("target") || !value.contains("call")) {
    context.Error("a response needs a \"target\" and a \"call\"");
    return false;
  }
  if (value.contains("enabled")) {
    ReadContext::Step step(context, "enabled");
    ok = FieldCodec<bool>::Read(entry.enabled, value["enabled"], context) && ok;
  }
  if (value.contains("args")) {
    ReadContext::Step step(context, "args");
    if (!value["args"].is_array()) {
      context.Error("expected an array of arguments, found " + DescribeJson(value["args"]));
      ok = false;
    } else {
      // This points into the JSON being read, so the value has to outlive the entry.
      entry.arguments = &value["args"];
    }
  }
  {
    // The braces end this step before the one for "call" starts; otherwise problems of the call
    // would be placed under "target/call".
    ReadContext::Step step(context, "target");
    const Json& target = value["target"];
    // "#door" is read as an object, "#door/Switch" as a component and anything else as an asset. A
    // target that is not a string takes the asset path with its JSON unchanged.
    const std::string text = target.is_string() ? target.get<std::string>() : std::string();
    const FieldKind kind = text.starts_with('#') ? (text.find('/') == std::string::npos ? FieldKind::ObjectReference
                                                                                        : FieldKind::ComponentReference)
                                                 : FieldKind::AssetReference;
    // Any registered kind of object will do at this point; the operation lookup below decides
    // whether the target can be called.
    entry.target = ResolveReference(target, context, kind, nullptr, [](const Object&) { return true; }, "object");
    if (!entry.target) return false;
  }
  ReadContext::Step step(context, "call");
  if (!value["call"].is_string()) {
    context.Error("expected the name of an operation, found " + DescribeJson(value["call"]));
    return false;
  }
  const std::string call = value["call"].get<std::string>();
  const TypeInfo* type = TypeRegistry::Instance().TypeOf(*entry.target);
  if (!type) {
    context.Error("the target's type is not registered, so it has no operations");
    return false;
  }
  entry.overloads = TypeRegistry::Instance().FindOperations(*type, call);
  if (entry.overloads.empty()) {
    context.Error("unknown operation \"" + call + "\" of " + type->name);
    return false;
  }
  entry.operation = entry.overloads.front();
  return ok;
}

bool ChooseEntryCall(const ResponseEntry& entry, const std::type_index* forwarded, ReadContext& context,
                     OverloadChoice& chosen) {
  // Without arguments there is no "args" field to point at, so problems are placed at the entry
  // itself.
  if (!entry.arguments) return ChooseOverload(entry.overloads, nullptr, forwarded, context, chosen);
  ReadContext::Step step(context, "args");
  return ChooseOverload(entry.overloads, entry.arguments, forwarded, context, chosen);
}

}  // namespace internal
}  // namespace Engine
