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
// A configured call names a target object and one of its operations, and either carries its own
// fixed arguments or takes the invocation's argument. A configured call whose target has been
// destroyed is skipped. Copying a list (as copying an object tree does) copies the configured
// calls, not the run-time ones.
template <class... Args>
class ResponseList {
public:
  struct Configured {
    Ref<Object> target;
    std::string operation;  // the operation's registered name, for messages and traces
    std::string arguments;  // the authored arguments as written (JSON text); empty for none
    bool enabled = true;
    std::function<void(Object&)> fixedCall;               // set when the call has its own arguments
    std::function<void(Object&, Args...)> argumentCall;  // set when it takes the invocation's
  };

  ResponseList() = default;
  ResponseList(const ResponseList& other) : _configured(other._configured) {}
  ResponseList& operator=(const ResponseList& other) {
    if (this != &other) {
      _configured = other._configured;
      _runtime.clear();
    }
    return *this;
  }

  // A configured call that takes the invocation's arguments.
  std::size_t AddConfigured(Object& target, std::string operation, std::function<void(Object&, Args...)> call,
                            bool enabled = true) {
    _configured.push_back({Ref<Object>(&target), std::move(operation), {}, enabled, {}, std::move(call)});
    return _configured.size() - 1;
  }
  // A configured call with its own, fixed arguments already bound.
  std::size_t AddConfiguredFixed(Object& target, std::string operation, std::function<void(Object&)> call,
                                 std::string arguments = {}, bool enabled = true) {
    _configured.push_back({Ref<Object>(&target), std::move(operation), std::move(arguments), enabled, std::move(call), {}});
    return _configured.size() - 1;
  }
  // Points configured targets inside a copied tree at their copies.
  template <class Map>
  void RemapTargets(const Map& map) {
    for (Configured& entry : _configured) entry.target = map.Remap(entry.target);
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
    // The guard keeps the depth right when a call throws, so removed calls are still dropped.
    struct Depth {
      ResponseList& list;
      explicit Depth(ResponseList& l) : list(l) { ++list._depth; }
      ~Depth() {
        --list._depth;
        list.Compact();
      }
    } depth(*this);
    const std::size_t configuredCount = _configured.size();
    for (std::size_t i = 0; i < configuredCount; ++i) {
      const Configured& entry = _configured[i];
      if (!entry.enabled) continue;
      Object* target = entry.target.Get();
      if (!target) continue;
      // Configured calls come from authored data at load time and are never added during an
      // invocation, so they are called in place (no copy, no allocation).
      if (entry.fixedCall) {
        entry.fixedCall(*target);
      } else if (entry.argumentCall) {
        entry.argumentCall(*target, args...);
      }
    }
    const std::size_t runtimeCount = _runtime.size();
    for (std::size_t i = 0; i < runtimeCount; ++i) {
      if (!_runtime[i].active) continue;
      Callback<Args...> callback = _runtime[i].callback;
      callback(args...);
    }
  }

private:
  struct RuntimeEntry {
    Callback<Args...> callback;
    bool active = true;
  };

  void Compact() {
    if (_depth == 0) std::erase_if(_runtime, [](const RuntimeEntry& e) { return !e.active; });
  }

  std::vector<Configured> _configured;
  std::vector<RuntimeEntry> _runtime;
  int _depth = 0;
};

}  // namespace Engine
