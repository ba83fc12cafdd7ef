#pragma once

#include <cstring>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

#include "platform/core/object.h"

namespace Engine {

// A call that can be stored, compared and removed again: "this operation on that target".
// Two callbacks made separately from the same target and member function compare equal, so an
// owner can remove what it added without keeping the value around. A callback made from a free
// function or a lambda is equal only to itself and its copies. Calling a callback whose target
// object has been destroyed does nothing.
template <class... Args>
class Callback {
public:
  Callback() = default;

  template <class T>
  Callback(T& target, void (T::*method)(Args...)) {
    BindMember(target, method, &InvokeMember<T, void (T::*)(Args...)>);
  }
  template <class T>
  Callback(T& target, void (T::*method)(Args...) const) {
    BindMember(target, method, &InvokeMember<T, void (T::*)(Args...) const>);
  }
  template <class T>
  Callback(T* target, void (T::*method)(Args...)) : Callback(*target, method) {}

  // Any callable; identity is the stored copy.
  template <class F, std::enable_if_t<std::is_invocable_v<F&, Args...> &&
                                          !std::is_same_v<std::decay_t<F>, Callback>, int> = 0>
  Callback(F&& function)
      : _function(std::make_shared<std::function<void(Args...)>>(std::forward<F>(function))) {}

  void operator()(Args... args) const {
    if (_function) {
      (*_function)(args...);
    } else if (_invoke && TargetAlive()) {
      _invoke(*this, args...);
    }
  }

  bool IsEmpty() const { return !_function && !_invoke; }
  explicit operator bool() const { return !IsEmpty(); }
  // False once the target object has been destroyed; always true for plain functions.
  bool TargetAlive() const { return !_targetIsObject || Object::IsAlive(_handle); }
  // The target object of a member callback, while it lives.
  Object* Target() const { return _targetIsObject ? Object::Resolve(_handle) : nullptr; }

  friend bool operator==(const Callback& a, const Callback& b) {
    if (a._function || b._function) return a._function == b._function;
    return a._target == b._target && a._invoke == b._invoke && a._handle == b._handle &&
           std::memcmp(a._method, b._method, sizeof(a._method)) == 0;
  }

private:
  // Large enough for a member function pointer under every common ABI.
  static constexpr std::size_t MethodSize = 2 * sizeof(void*);
  using Invoker = void (*)(const Callback&, Args...);

  template <class T, class Method>
  void BindMember(T& target, Method method, Invoker invoke) {
    static_assert(sizeof(Method) <= MethodSize, "member function pointer larger than expected");
    _target = const_cast<void*>(static_cast<const void*>(&target));
    std::memcpy(_method, &method, sizeof(Method));
    _invoke = invoke;
    if constexpr (std::is_base_of_v<Object, T>) {
      _targetIsObject = true;
      _handle = static_cast<const Object&>(target).Handle();
    }
  }

  template <class T, class Method>
  static void InvokeMember(const Callback& self, Args... args) {
    Method method;
    std::memcpy(&method, self._method, sizeof(Method));
    (static_cast<T*>(self._target)->*method)(args...);
  }

  void* _target = nullptr;
  unsigned char _method[MethodSize] = {};
  // One invoker per target type and method signature, so it tells member callbacks apart too.
  Invoker _invoke = nullptr;
  ObjectHandle _handle;
  bool _targetIsObject = false;
  std::shared_ptr<std::function<void(Args...)>> _function;
};

}  // namespace Engine
