/*
 * Turns the "call" and "post" steps of a script into the fields of a ScriptStep, checking them as
 * it reads so that problems show before the script plays. A call's text is split into target and
 * operation, the target gives a type, the type gives the operation's overloads, and the one that
 * fits the arguments becomes the step's bound function. A post is copied field by field once each
 * field passes its test. Neither reader returns a result: errors go to the ReadContext, and a step
 * with errors may be left partly filled, so callers must go by the reported errors.
 */
#include "app/headless_script_calls.h"

#include <cctype>
#include <string>

#include "platform/assets/asset_database.h"
#include "platform/assets/asset_name.h"
#include "platform/assets/read_context.h"
#include "platform/assets/response_binding.h"
#include "platform/assets/type_registry.h"

namespace App {
namespace {

using Engine::DescribeJson;
using Engine::Json;
using Engine::ReadContext;
using Engine::TypeRegistry;

constexpr const char* kCallForms = "\"@Asset.Operation\", \"#id.Operation\" or \"#id/Type.Operation\"";

// "Add2" passes; "2Add" and an empty text do not. The casts matter because the <cctype> functions
// are undefined for negative char values.
bool IsIdentifier(std::string_view text) {
  if (text.empty() || std::isdigit(static_cast<unsigned char>(text[0]))) return false;
  for (char c : text) {
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
  }
  return true;
}

// Finds what "@Asset.Operation", "#id.Operation" or "#id/Type.Operation" names, as far as it can
// be found before the run; returns the type whose operation is called, or null after an error.
const Engine::TypeInfo* ReadTarget(const std::string& text, ReadContext& context, const ScriptChecks& checks,
                                   ScriptStep& out, std::string& operation) {
  const TypeRegistry& registry = TypeRegistry::Instance();
  // Splits at the last dot: "#card/Card.Throw" gives the target "#card/Card" and the operation
  // "Throw". Without a dot both come out empty, and the test below refuses them.
  const std::size_t dot = text.rfind('.');
  const std::string target = text.substr(0, dot == std::string::npos ? 0 : dot);
  operation = dot == std::string::npos ? std::string() : text.substr(dot + 1);
  auto malformed = [&]() -> const Engine::TypeInfo* {
    context.Error(std::string("expected ") + kCallForms + ", found \"" + text + "\"");
    return nullptr;
  };
  // A lone "@" or "#" is refused here too, and target[0] below can count on a non-empty target.
  if (target.size() < 2 || !IsIdentifier(operation)) return malformed();

  if (target[0] == '@') {
    const std::string name = target.substr(1);
    if (!Engine::IsValidAssetName(name)) return malformed();
    out.target = ScriptStep::Target::Asset;
    // Without an asset database the lookup ends in the same error as an unknown name.
    out.asset = checks.assets ? checks.assets->FindAsset(name) : nullptr;
    if (!out.asset) {
      context.Error("no data asset named \"" + name + "\"");
      return nullptr;
    }
    return registry.TypeOf(*out.asset);
  }
  if (target[0] != '#') return malformed();
  const std::size_t slash = target.find('/');
  // For "#card/Card" the slash is at 5, so 4 characters from index 1 give "card"; without a slash
  // the rest of the target is the id.
  out.objectId = target.substr(1, slash == std::string::npos ? std::string::npos : slash - 1);
  if (!IsObjectId(out.objectId)) return malformed();
  // A target without "/Type" calls an operation of the scene object itself; the branch below
  // replaces this type with the component's.
  const Engine::TypeInfo* type = registry.Find("SceneObject");
  out.target = ScriptStep::Target::SceneObject;
  if (slash != std::string::npos) {
    const std::string typeName = target.substr(slash + 1);
    if (typeName.empty()) return malformed();
    type = registry.Find(typeName);
    const Engine::TypeInfo* component = registry.Find("Component");
    if (!type) {
      context.Error("unknown type \"" + typeName + "\"");
      return nullptr;
    }
    // If "Component" itself is not registered, every "/Type" target is refused.
    if (!component || !registry.IsA(*type, *component)) {
      context.Error("\"" + typeName + "\" is not a component type");
      return nullptr;
    }
    out.target = ScriptStep::Target::Component;
    out.componentType = type;
  }
  // Only says that some object can have this id. The object itself is looked up when the step
  // runs.
  if (!checks.objectIds.contains(out.objectId)) {
    context.Error("no object has the id \"" + out.objectId + "\" in the scenes of the build or in a template");
    return nullptr;
  }
  return type;
}

}  // namespace

// Sets out.invoke only when target, operation and arguments all pass; any earlier return leaves it
// as it was.
void ReadCall(const Json& step, ReadContext& context, const ScriptChecks& checks, ScriptStep& out) {
  if (step.contains("finger")) {
    // No return after this error, so problems in the call itself are reported in the same pass.
    ReadContext::Step finger(context, "finger");
    context.Error("only finger steps take a finger");
  }
  // Declared outside the block because the "call" context must close before the one for "args"
  // opens, while the overloads are still needed after it.
  std::vector<const Engine::OperationInfo*> overloads;
  {
    ReadContext::Step call(context, "call");
    const Json& value = step["call"];
    if (!value.is_string()) {
      context.Error(std::string("expected ") + kCallForms + ", found " + DescribeJson(value));
      return;
    }
    out.call = value.get<std::string>();
    std::string operationName;
    const Engine::TypeInfo* type = ReadTarget(out.call, context, checks, out, operationName);
    if (!type) return;
    overloads = TypeRegistry::Instance().FindOperations(*type, operationName);
    if (overloads.empty()) {
      context.Error("unknown operation \"" + operationName + "\" of " + type->name);
      return;
    }
  }
  // Argument problems point at "args", or at the call when there are none.
  const bool hasArgs = step.contains("args");
  ReadContext::Step where(context, hasArgs ? "args" : "call");
  if (hasArgs) {
    if (!step["args"].is_array()) {
      context.Error("expected an array of arguments, found " + DescribeJson(step["args"]));
      return;
    }
    // A step without "args" keeps the empty array that ScriptStep starts with.
    out.args = step["args"];
  }
  // The same choice among an operation's forms as a response list makes; a step's arguments are
  // always given (default []), so it picks by them and nothing is forwarded.
  Engine::OverloadChoice chosen;
  if (Engine::ChooseOverload(overloads, &out.args, nullptr, context, chosen)) out.invoke = std::move(chosen.fixedCall);
}

// {"post": {"url": "https://...", "body": "text", "headers": {"Name": "value"}}}: an HTTP POST
// through the game's Post operation. Only http and https addresses; header names and values as
// the HTTP client takes them (a name, no line breaks, no colon in a name), so a header can never
// smuggle in another.
void ReadPost(const Json& step, ReadContext& context, ScriptStep& out) {
  // Each misplaced key gets its own error and reading goes on, so one pass reports them along with
  // the post's own problems.
  for (const char* key : {"finger", "args"}) {
    if (!step.contains(key)) continue;
    ReadContext::Step field(context, key);
    context.Error(std::string("a post step takes no ") + key);
  }
  ReadContext::Step post(context, "post");
  const Json& value = step["post"];
  if (!value.is_object()) {
    context.Error(R"(expected {"url": "http://...", "body": "text", "headers": {"Name": "value"}}, found )" +
                  DescribeJson(value));
    return;
  }
  // Reports a misspelt key such as "header" instead of silently dropping it.
  for (const auto& [key, field] : value.items()) {
    if (key == "url" || key == "body" || key == "headers") continue;
    ReadContext::Step unknown(context, key);
    context.Error("unknown field of a post (expected url, body or headers)");
  }
  if (!value.contains("url")) {
    context.Error("a post needs a \"url\": the http:// or https:// address to send it to");
  } else {
    ReadContext::Step url(context, "url");
    const Json& text = value["url"];
    std::string lower = text.is_string() ? text.get<std::string>() : std::string();
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const bool http =
        (lower.starts_with("http://") && lower.size() > 7) || (lower.starts_with("https://") && lower.size() > 8);
    if (!http) {
      context.Error("expected an http:// or https:// address, found " + DescribeJson(text));
    } else {
      out.url = text.get<std::string>();
    }
  }
  // With no "body" key out.body stays unset, which differs from an empty string given explicitly.
  if (value.contains("body")) {
    ReadContext::Step body(context, "body");
    if (value["body"].is_string()) {
      out.body = value["body"].get<std::string>();
    } else {
      context.Error("expected the body as a string, found " + DescribeJson(value["body"]));
    }
  }
  if (!value.contains("headers")) return;
  ReadContext::Step headers(context, "headers");
  if (!value["headers"].is_object()) {
    context.Error("expected an object of header names and their values, found " + DescribeJson(value["headers"]));
    return;
  }
  const auto breaks = [](const std::string& text) { return text.find_first_of("\r\n") != std::string::npos; };
  for (const auto& [name, header] : value["headers"].items()) {
    // The tests below run in order, so the value is read as text only once it is known to be a
    // string. A refused header is left out and the loop goes on to the next.
    ReadContext::Step field(context, name);
    if (name.empty()) {
      context.Error("a header needs a name");
    } else if (breaks(name) || name.find(':') != std::string::npos) {
      context.Error("a header name holds no line break and no colon");
    } else if (!header.is_string()) {
      context.Error("expected the header's value as a string, found " + DescribeJson(header));
    } else if (breaks(header.get<std::string>())) {
      context.Error("a header value holds no line break");
    } else {
      out.headers.emplace_back(name, header.get<std::string>());
    }
  }
}

}  // namespace App
