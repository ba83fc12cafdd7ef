#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/callback.h"
#include "platform/core/object.h"

namespace Engine {

// An ordered list of calls that authored data configures (each with an on/off switch) plus calls
// that code adds and removes at run time. Invoking runs the switched-on configured calls in order,
// then the run-time ones in the order they were added. Changes made during an invocation apply
// from the next one, except that a removed call is not run.
//
// A configured call either carries its own fixed arguments or takes the invocation's argument.
// Its target and operation name are kept for error messages and traces.
template <class... Args>
class ResponseList {
public:
  struct Configured {
    Ref<Object> target;      // empty for a call without a target object
    std::string operation;   // the operation's registered name, for messages
    bool enabled = true;
    bool hasTarget = false;  // a configured target that has since been destroyed is skipped
    std::function<void()> fixedCall;         // set when the call carries its own arguments
    std::function<void(Args...)> argumentCall;  // set when it takes the invocation's argument
  };

  // A configured call that takes the invocation's arguments.
  std::size_t AddConfigured(Callback<Args...> callback, std::string operation = {}, bool enabled = true) {
    Configured entry;
    entry.operation = std::move(operation);
    entry.enabled = enabled;
    SetTarget(entry, callback.Target());
    entry.argumentCall = [callback](Args... args) { callback(args...); };
    _configured.push_back(std::move(entry));
    return _configured.size() - 1;
  }
  // A configured call with its own, fixed arguments already bound.
  std::size_t AddConfiguredFixed(Object* target, std::function<void()> call, std::string operation = {},
                                 bool enabled = true) {
    Configured entry;
    entry.operation = std::move(operation);
    entry.enabled = enabled;
    SetTarget(entry, target);
    entry.fixedCall = std::move(call);
    _configured.push_back(std::move(entry));
    return _configured.size() - 1;
  }

  std::size_t ConfiguredCount() const { return _configured.size(); }
  const Configured& ConfiguredAt(std::size_t index) const { return _configured.at(index); }
  bool IsEnabled(std::size_t index) const { return _configured.at(index).enabled; }
  void SetEnabled(std::size_t index, bool enabled) { _configured.at(index).enabled = enabled; }

  void AddListener(Callback<Args...> callback) { _runtime.push_back({std::move(callback), true}); }
  // Removes every run-time call equal to this one.
  void RemoveListener(const Callback<Args...>& callback) {
    for (auto& entry : _runtime) {
      if (entry.active && entry.callback == callback) entry.active = false;
    }
    Compact();
  }
  void RemoveAllListeners() {
    for (auto& entry : _runtime) entry.active = false;
    Compact();
  }
  std::size_t ListenerCount() const {
    std::size_t count = 0;
    for (const auto& entry : _runtime) count += entry.active ? 1 : 0;
    return count;
  }

  void Invoke(Args... args) {
    ++_depth;
    const std::size_t configuredCount = _configured.size();
    for (std::size_t i = 0; i < configuredCount; ++i) {
      const Configured& entry = _configured[i];
      if (!entry.enabled) continue;
      if (entry.hasTarget && !entry.target.IsAlive()) continue;
      // Configured calls come from authored data at load time and are never added during an
      // invocation, so they are called in place (no copy, no allocation).
      if (entry.fixedCall) {
        entry.fixedCall();
      } else if (entry.argumentCall) {
        entry.argumentCall(args...);
      }
    }
    const std::size_t runtimeCount = _runtime.size();
    for (std::size_t i = 0; i < runtimeCount; ++i) {
      if (!_runtime[i].active) continue;
      Callback<Args...> callback = _runtime[i].callback;
      callback(args...);
    }
    --_depth;
    Compact();
  }

private:
  struct RuntimeEntry {
    Callback<Args...> callback;
    bool active = true;
  };

  static void SetTarget(Configured& entry, Object* target) {
    if (!target) return;
    entry.target = Ref<Object>(target);
    entry.hasTarget = true;
  }

  void Compact() {
    if (_depth == 0) std::erase_if(_runtime, [](const RuntimeEntry& e) { return !e.active; });
  }

  std::vector<Configured> _configured;
  std::vector<RuntimeEntry> _runtime;
  int _depth = 0;
};

}  // namespace Engine
