#pragma once

#include <functional>
#include <string>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "platform/assets/json.h"
#include "platform/assets/read_context.h"
#include "platform/assets/reference_codec.h"
#include "platform/assets/type_registry.h"
#include "platform/core/object.h"
#include "platform/core/response_list.h"

namespace Engine {

// "(int32, string)": an operation's parameter types as messages and the type reference show them.
std::string ParameterList(const std::vector<std::string>& parameterTypes);

// The form of an operation that an authored call runs, and the call with its own arguments bound
// when it carries them (otherwise the operation receives the value the list is invoked with).
struct OverloadChoice {
  const OperationInfo* operation = nullptr;
  std::function<void(Object&)> fixedCall;
};

// Chooses among the forms (overloads) of one operation for an authored call; response lists and
// headless scripts both go through it, so a call means the same in either. With `arguments`: the
// form whose parameters fit them ([] picks the one without parameters). Without: the form whose
// single parameter is the `forwarded` type (a list's argument; null for none), else the one without
// parameters. Problems are reported at the context's position. False after reporting.
bool ChooseOverload(const std::vector<const OperationInfo*>& overloads, const Json* arguments,
                    const std::type_index* forwarded, ReadContext& context, OverloadChoice& chosen);

namespace internal {

template <class... A>
struct FirstType {
  using type = void;
};
template <class F, class... R>
struct FirstType<F, R...> {
  using type = F;
};

// One configured entry of a response list as read: the target, the operation's forms (the first
// also as `operation`) and the authored arguments (null when there are none).
struct ResponseEntry {
  Object* target = nullptr;
  const OperationInfo* operation = nullptr;
  std::vector<const OperationInfo*> overloads;
  bool enabled = true;
  const Json* arguments = nullptr;
};
bool ReadResponseEntry(const Json& value, ReadContext& context, ResponseEntry& entry);

// Chooses the form an entry calls; argument problems point at its "args".
bool ChooseEntryCall(const ResponseEntry& entry, const std::type_index* forwarded, ReadContext& context,
                     OverloadChoice& chosen);

}  // namespace internal

// How a response list is authored: an array of {"target": reference, "call": "Operation", "args":
// [...], "enabled": true}. Without "args", an operation of no parameters is called as it is, and
// one of a single parameter of the list's argument type receives the invocation's argument.
template <class... A>
struct ResponseListCodec {
  static bool Read(ResponseList<A...>& out, const Json& value, ReadContext& context) {
    if (!value.is_array()) {
      context.Error("expected an array of responses, found " + DescribeJson(value));
      return false;
    }
    ResponseList<A...> list;
    bool ok = true;
    for (std::size_t i = 0; i < value.size(); ++i) {
      ReadContext::Step step(context, i);
      internal::ResponseEntry entry;
      if (!internal::ReadResponseEntry(value[i], context, entry)) {
        ok = false;
        continue;
      }
      ok = AddEntry(list, entry, context) && ok;
    }
    if (ok) out = list;
    return ok;
  }
  static Json Write(const ResponseList<A...>& list) {
    Json array = Json::array();
    for (std::size_t i = 0; i < list.ConfiguredCount(); ++i) {
      const auto& entry = list.ConfiguredAt(i);
      Json item = Json::object();
      item["target"] = internal::ReferenceText(entry.target.Get());
      item["call"] = entry.operation;
      if (!entry.arguments.empty()) item["args"] = Json::parse(entry.arguments);
      if (!entry.enabled) item["enabled"] = false;
      array.push_back(std::move(item));
    }
    return array;
  }
  static void Remap(ResponseList<A...>& list, const CopyMap& map) { list.RemapTargets(map); }

private:
  static bool AddEntry(ResponseList<A...>& list, const internal::ResponseEntry& entry, ReadContext& context) {
    OverloadChoice chosen;
    const std::type_index* forwarded = nullptr;
    if constexpr (sizeof...(A) == 1) {
      static const std::type_index argumentType(typeid(std::decay_t<typename internal::FirstType<A...>::type>));
      forwarded = &argumentType;
    }
    if (!internal::ChooseEntryCall(entry, forwarded, context, chosen)) return false;
    const OperationInfo& operation = *chosen.operation;
    if (chosen.fixedCall) {
      list.AddConfiguredFixed(*entry.target, operation.name, std::move(chosen.fixedCall),
                              entry.arguments ? entry.arguments->dump() : std::string(), entry.enabled);
      return true;
    }
    if constexpr (sizeof...(A) == 1) {
      using Argument = std::decay_t<typename internal::FirstType<A...>::type>;
      auto invoke = operation.invokeWith;
      list.AddConfigured(
          *entry.target, operation.name,
          [invoke](Object& target, A... argument) {
            const Argument& value = (argument, ...);
            invoke(target, &value);
          },
          entry.enabled);
      return true;
    }
    return false;
  }
};

}  // namespace Engine
