#pragma once

#include <cstdint>
#include <string>
#include <type_traits>

namespace Engine {

// Identifies an object for as long as it lives. A handle outlives its object safely: once the
// object is destroyed its slot's generation moves on and the handle resolves to nothing.
struct ObjectHandle {
  std::uint32_t index = 0;  // 0 is the empty handle
  std::uint32_t generation = 0;

  friend bool operator==(const ObjectHandle&, const ObjectHandle&) = default;
};

// Base of everything with a name and an identity: data assets, scene objects, components.
// Objects are not copyable; copying a component's authored state goes through its copy
// constructor, which gives the copy a fresh identity.
class Object {
public:
  explicit Object(std::string name = {});
  virtual ~Object();
  Object& operator=(const Object&) = delete;

  const std::string& Name() const { return _name; }
  void SetName(std::string name) { _name = std::move(name); }

  ObjectHandle Handle() const { return _handle; }
  // Unique for the whole run, never reused.
  std::uint64_t InstanceId() const { return _instanceId; }

  static bool IsAlive(ObjectHandle handle);
  static Object* Resolve(ObjectHandle handle);
  // Number of objects alive in the process; for leak checks in tests.
  static std::size_t LiveCount();

protected:
  // A copy is a new object with the same name.
  Object(const Object& other);

private:
  void Register();

  std::string _name;
  ObjectHandle _handle;
  std::uint64_t _instanceId = 0;
};

// A reference to an object that reads as empty once its target is destroyed. Cheap to copy and
// check: a pointer plus a generation-checked handle. Works for interfaces implemented by objects
// too, through the (owner, pointer) constructor.
template <class T>
class Ref {
public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  template <class U, std::enable_if_t<std::is_convertible_v<U*, T*> && std::is_base_of_v<Object, U>, int> = 0>
  Ref(U* target) : _ptr(target), _handle(target ? target->Handle() : ObjectHandle{}) {}
  template <class U, std::enable_if_t<std::is_convertible_v<U*, T*> && std::is_base_of_v<Object, U>, int> = 0>
  Ref(U& target) : _ptr(&target), _handle(target.Handle()) {}
  // For a pointer to an interface (or any part) of an object whose life decides the reference's.
  Ref(const Object& owner, T* target) : _ptr(target), _handle(target ? owner.Handle() : ObjectHandle{}) {}
  template <class U, std::enable_if_t<std::is_convertible_v<U*, T*>, int> = 0>
  Ref(const Ref<U>& other) : _ptr(other.RawPointer()), _handle(other.Handle()) {}

  T* Get() const { return Object::IsAlive(_handle) ? _ptr : nullptr; }
  T* operator->() const { return Get(); }
  T& operator*() const { return *Get(); }
  explicit operator bool() const { return Object::IsAlive(_handle); }
  bool IsAlive() const { return Object::IsAlive(_handle); }
  void Reset() { *this = Ref(); }

  ObjectHandle Handle() const { return _handle; }
  // The stored pointer whether or not the target still lives; for identity only, never deref.
  T* RawPointer() const { return _ptr; }

  template <class U>
  bool operator==(const Ref<U>& other) const { return _handle == other.Handle() && _ptr == other.RawPointer(); }
  bool operator==(std::nullptr_t) const { return !IsAlive(); }

private:
  T* _ptr = nullptr;
  ObjectHandle _handle;
};

// A checked downcast of a reference: empty when the target is gone or of another type.
template <class U, class T>
Ref<U> RefCast(const Ref<T>& ref) {
  T* target = ref.Get();
  if (!target) return {};
  U* cast = dynamic_cast<U*>(target);
  if (!cast) return {};
  return Ref<U>(*Object::Resolve(ref.Handle()), cast);
}

}  // namespace Engine
