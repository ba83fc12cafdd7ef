/*
 * Gives each object a handle of slot index and generation, so a reference can tell that its object
 * is gone without touching it. Constructors take a slot from the free list or grow the table. The
 * destructor raises the generation and returns the slot.
 */
#include "platform/core/object.h"

#include <vector>

namespace Engine {
namespace {

// The object table. Main thread only, like the rest of the object model.
struct Slot {
  Object* object = nullptr;
  std::uint32_t generation = 1;
  std::uint32_t nextFree = 0;
};

struct ObjectTable {
  // Index 0 can thus mean both the end of the free list and no object.
  std::vector<Slot> slots = std::vector<Slot>(1);  // slot 0 stays empty
  std::uint32_t firstFree = 0;
  std::size_t live = 0;
  std::uint64_t nextInstanceId = 1;
};

ObjectTable& Table() {
  static ObjectTable table;
  return table;
}

}  // namespace

Object::Object(std::string name) : _name(std::move(name)) { Register(); }

// Copies the name alone; the copy gets its own handle and instance id.
Object::Object(const Object& other) : _name(other._name) { Register(); }

void Object::Register() {
  ObjectTable& table = Table();
  std::uint32_t index = table.firstFree;
  if (index != 0) {
    table.firstFree = table.slots[index].nextFree;
  } else {
    index = static_cast<std::uint32_t>(table.slots.size());
    table.slots.emplace_back();
  }
  Slot& slot = table.slots[index];
  slot.object = this;
  slot.nextFree = 0;
  _handle = {index, slot.generation};
  _instanceId = table.nextInstanceId++;
  ++table.live;
}

Object::~Object() {
  ObjectTable& table = Table();
  Slot& slot = table.slots[_handle.index];
  slot.object = nullptr;
  // An object in slot 5 with generation 1 leaves 2 behind: the old handle {5, 1} now fails
  // IsAlive, and the next object there gets {5, 2}.
  ++slot.generation;
  if (slot.generation == 0) slot.generation = 1;
  slot.nextFree = table.firstFree;
  table.firstFree = _handle.index;
  --table.live;
}

bool Object::IsAlive(ObjectHandle handle) {
  const ObjectTable& table = Table();
  return handle.index != 0 && handle.index < table.slots.size() &&
         table.slots[handle.index].generation == handle.generation;
}

Object* Object::Resolve(ObjectHandle handle) {
  return IsAlive(handle) ? Table().slots[handle.index].object : nullptr;
}

std::size_t Object::LiveCount() { return Table().live; }

}  // namespace Engine
