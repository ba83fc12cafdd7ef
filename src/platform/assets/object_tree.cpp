// Builds the object tree of a scene or template file: first a plan of the whole file from the
// entries' ids, parents and templates (so a file too big or too deep is refused before anything is
// built), then the objects, their poses, components and links. The two passes read the same entry
// keys and report into one context, which is why they share this file past the usual length.
#include "platform/assets/object_tree.h"

#include <algorithm>
#include <bit>
#include <set>
#include <utility>

#include "platform/assets/asset_limits.h"
#include "platform/assets/field_codec.h"
#include "platform/assets/project_settings.h"
#include "platform/assets/type_registry.h"
#include "platform/core/copy.h"
#include "platform/core/template.h"

namespace Engine {
namespace {

// The known keys of one object entry, found in one pass over it.
struct ObjectKeys {
  // A pointer stays null when its key is absent, which is how CreateObject tells "not given" from
  // a given value. They point into the entry itself, so the document must outlive them.
  const Json* id = nullptr;
  const Json* name = nullptr;
  const Json* parent = nullptr;
  const Json* active = nullptr;
  const Json* tag = nullptr;
  const Json* layer = nullptr;
  const Json* position = nullptr;
  const Json* rotation = nullptr;
  const Json* scale = nullptr;
  const Json* components = nullptr;
  const Json* templateName = nullptr;

  // Returns false for a key that is not one of them.
  bool Take(const std::string& key, const Json& value) {
    const Json** slot = nullptr;
    // The first letter picks the few names worth comparing, and the full comparison then decides:
    // "pivot" reaches case 'p', matches neither name and leaves the slot null. An empty key goes
    // to the default case.
    switch (key.empty() ? '\0' : key[0]) {
      case 'i': slot = key == "id" ? &id : nullptr; break;
      case 'n': slot = key == "name" ? &name : nullptr; break;
      case 'p': slot = key == "parent" ? &parent : key == "position" ? &position : nullptr; break;
      case 'a': slot = key == "active" ? &active : nullptr; break;
      case 't': slot = key == "tag" ? &tag : key == "template" ? &templateName : nullptr; break;
      case 'l': slot = key == "layer" ? &layer : nullptr; break;
      case 'r': slot = key == "rotation" ? &rotation : nullptr; break;
      case 's': slot = key == "scale" ? &scale : nullptr; break;
      case 'c': slot = key == "components" ? &components : nullptr; break;
      default: break;
    }
    if (!slot) return false;
    *slot = &value;
    return true;
  }
};

struct PendingObject {
  std::size_t index = 0;
  std::unique_ptr<SceneObject> owned;
  SceneObject* object = nullptr;
  const Template* source = nullptr;
  bool refusedQuietly = false;  // a copy of a template whose own file has the problem's line
  // The id without its "#"; empty for an object that asks for no parent.
  std::string parentId;
  // Pairs a component with the JSON it came from, so its fields can be read once every object
  // exists.
  struct Created {
    const Json* entry;
    Component* component;
    const TypeInfo* type;
  };
  std::vector<Created> components;
};

// Accepts 1 to 100 ASCII letters, digits, "_" and "-". Since "#" is refused, the marker of a "#id"
// reference can't be part of the id itself.
bool IsValidId(std::string_view id) {
  if (id.empty() || id.size() > 100) return false;
  for (char c : id) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
    if (!ok) return false;
  }
  return true;
}

// Applies the pose keys that are present. An absent or refused key leaves the transform as it is,
// so a template copy keeps that part of its template's pose.
void ReadPose(const ObjectKeys& entry, SceneObject& object, ReadContext& context) {
  Transform& transform = object.GetTransform();
  if (entry.position) {
    ReadContext::Step step(context, "position");
    Vector3 position = transform.LocalPosition();
    if (FieldCodec<Vector3>::Read(position, *entry.position, context)) transform.SetLocalPosition(position);
  }
  if (entry.rotation) {
    ReadContext::Step step(context, "rotation");
    Quaternion rotation = transform.LocalRotation();
    if (FieldCodec<Quaternion>::Read(rotation, *entry.rotation, context)) transform.SetLocalRotation(rotation);
  }
  if (entry.scale) {
    ReadContext::Step step(context, "scale");
    const Json& value = *entry.scale;
    Vector3 scale = transform.LocalScale();
    float uniform = 1.0f;
    // One number scales the three axes alike: "scale": 2 sets Vector3(2.0f). Other values are read
    // as a vector.
    if (value.is_number()) {
      if (FieldCodec<float>::Read(uniform, value, context)) transform.SetLocalScale(Vector3(uniform));
    } else if (FieldCodec<Vector3>::Read(scale, value, context)) {
      transform.SetLocalScale(scale);
    }
  }
}

constexpr std::size_t kNoParent = static_cast<std::size_t>(-1);

// Where each entry hangs and how big the file would be, worked out from the entries' ids, parents
// and templates alone, so a file too big or too deep is refused before anything is built. A link
// that would close a loop is left out (the hierarchy step reports it), so every walk up ends.
struct FilePlan {
  std::vector<std::size_t> parent;  // entry index, or kNoParent (none, unknown, or closing a loop)
  std::vector<std::size_t> depth;   // of the entry's own object, its root counted
  TemplateShape shape;
};

// The strings an entry's hierarchy and size follow from, found in one pass over its keys.
struct PlanKeys {
  const std::string* id = nullptr;
  const std::string* parent = nullptr;
  const std::string* templateName = nullptr;
};

PlanKeys KeysOf(const Json& entry) {
  PlanKeys keys;
  if (!entry.is_object()) return keys;
  for (const auto& [key, value] : entry.get_ref<const Json::object_t&>()) {
    if (!value.is_string()) continue;
    const std::string* text = &value.get_ref<const std::string&>();
    if (key == "id") {
      keys.id = text;
    } else if (key == "parent") {
      keys.parent = text;
    } else if (key == "template") {
      keys.templateName = text;
    }
  }
  return keys;
}

// The first entry of each valid id, in one open table of entry indices: no allocation per id.
class IdIndex {
public:
  explicit IdIndex(const std::vector<PlanKeys>& keys)
      : _keys(keys), _slots(std::bit_ceil(2 * keys.size() + 2), kNoParent), _mask(_slots.size() - 1) {
    for (std::size_t i = 0; i < keys.size(); ++i) {
      if (!keys[i].id || !IsValidId(*keys[i].id)) continue;
      std::size_t& slot = _slots[SlotOf(*keys[i].id)];
      if (slot == kNoParent) slot = i;
    }
  }
  // The entry of the id, or kNoParent.
  std::size_t Find(std::string_view id) const { return _slots[SlotOf(id)]; }

private:
  // The slot holding `id`, or the empty one where it would go.
  std::size_t SlotOf(std::string_view id) const {
    std::size_t at = std::hash<std::string_view>{}(id) & _mask;
    while (_slots[at] != kNoParent && *_keys[_slots[at]].id != id) at = (at + 1) & _mask;
    return at;
  }

  const std::vector<PlanKeys>& _keys;
  std::vector<std::size_t> _slots;
  std::size_t _mask;
};

// Counts a template's tree without recursion, for a resolver that does not know its size.
TemplateShape MeasureTree(const SceneObject& root) {
  TemplateShape shape{0, 0, {}};
  std::vector<std::pair<const SceneObject*, std::size_t>> stack{{&root, 1}};
  while (!stack.empty()) {
    const auto [object, depth] = stack.back();
    stack.pop_back();
    ++shape.objects;
    shape.depth = std::max(shape.depth, depth);
    for (const auto& child : object->Children()) stack.emplace_back(child.get(), depth + 1);
  }
  return shape;
}

// "Nest4 → Nest3 → Nest2", shortened in the middle when long.
std::string DescribeChain(const std::vector<std::string>& chain) {
  std::string text;
  for (std::size_t i = 0; i < chain.size(); ++i) {
    if (chain.size() > 8 && i == 5) {
      text += " → ...";
      i = chain.size() - 3;
      continue;
    }
    if (i > 0) text += " → ";
    text += chain[i];
  }
  return text;
}

bool PlanFile(const Json& objects, ReadContext& context, const ReferenceResolver& project, FilePlan& plan) {
  const std::size_t count = objects.size();
  const std::string most = std::to_string(kMaxObjectsPerFile);
  std::vector<PlanKeys> keys(count);
  for (std::size_t i = 0; i < count; ++i) keys[i] = KeysOf(objects[i]);
  const IdIndex index(keys);
  // Links in file order, as the hierarchy step makes them: `up` leads from each entry towards the
  // root of its tree so far, and a parent whose root is the entry itself is the entry or below it.
  std::vector<std::size_t> up(count);
  for (std::size_t i = 0; i < count; ++i) up[i] = i;
  auto rootOf = [&up](std::size_t at) {
    std::size_t root = at;
    while (up[root] != root) root = up[root];
    while (up[at] != root) at = std::exchange(up[at], root);
    return root;
  };
  plan.parent.assign(count, kNoParent);
  for (std::size_t i = 0; i < count; ++i) {
    if (!keys[i].parent) continue;
    const std::string_view text = *keys[i].parent;
    if (text.size() < 2 || text[0] != '#') continue;
    const std::size_t found = index.Find(text.substr(1));
    if (found == kNoParent || rootOf(found) == i) continue;
    plan.parent[i] = found;
    up[i] = found;
  }
  plan.depth.assign(count, 0);
  std::vector<std::size_t> path;
  for (std::size_t i = 0; i < count; ++i) {
    std::size_t at = i;
    while (at != kNoParent && plan.depth[at] == 0) {
      path.push_back(at);
      at = plan.parent[at];
    }
    std::size_t depth = at == kNoParent ? 0 : plan.depth[at];
    for (; !path.empty(); path.pop_back()) plan.depth[path.back()] = ++depth;
  }

  plan.shape = {0, 0, {}};
  std::size_t biggest = 0;
  for (std::size_t i = 0; i < count; ++i) {
    static const TemplateShape kOneObject;
    const TemplateShape* shape = &kOneObject;
    TemplateShape measured;
    std::string_view name;
    if (keys[i].templateName) {
      name = *keys[i].templateName;
      if (const Template* source = project.FindTemplate(name)) {
        shape = project.ShapeOf(*source);
        if (!shape) shape = &(measured = MeasureTree(source->Root()));
      }
    }
    const TemplateShape& here = *shape;
    const std::size_t depth = plan.depth[i] + here.depth - 1;
    if (depth > kMaxHierarchyDepth) {
      ReadContext::Step step(context, i);
      ReadContext::Step field(context, name.empty() ? "parent" : "template");
      context.Error((name.empty() ? std::string("this object") : "this copy of \"" + std::string(name) + "\"") + " reaches " +
                    std::to_string(depth) + " objects deep, parent under parent; a template or scene may be at most " +
                    std::to_string(kMaxHierarchyDepth) + " deep");
      return false;
    }
    plan.shape.depth = std::max(plan.shape.depth, depth);
    plan.shape.objects += here.objects;
    if (!name.empty() && here.objects > biggest) {
      biggest = here.objects;
      plan.shape.chain = {std::string(name)};
      plan.shape.chain.insert(plan.shape.chain.end(), here.chain.begin(), here.chain.end());
    }
    if (plan.shape.objects > kMaxObjectsPerFile) {
      ReadContext::Step step(context, i);
      if (name.empty()) {
        context.Error("this object takes the file past the " + most + " objects one template or scene may hold");
      } else {
        std::vector<std::string> chain{std::string(name)};
        chain.insert(chain.end(), here.chain.begin(), here.chain.end());
        ReadContext::Step field(context, "template");
        context.Error("this copy of \"" + std::string(name) + "\" (" + std::to_string(here.objects) + " objects: " +
                      DescribeChain(chain) + ") takes the file past the " + most +
                      " objects one template or scene may hold");
      }
      return false;
    }
  }
  return true;
}

// Creates the object (or the template copy) of one entry with its own settings and components.
bool CreateObject(const Json& entry, ReadContext& context, const ReferenceResolver& project,
                  const ProjectSettings& settings, PendingObject& pending) {
  const std::size_t errorsBefore = context.ErrorCount();
  if (!entry.is_object()) {
    context.Error("expected an object {\"id\": ..., ...}, found " + DescribeJson(entry));
    return false;
  }
  ObjectKeys keys;
  for (const auto& [key, value] : entry.items()) {
    if (keys.Take(key, value)) continue;
    ReadContext::Step step(context, key);
    context.Error("unknown field of a scene object");
  }
  std::string id;
  {
    ReadContext::Step step(context, "id");
    if (!keys.id) {
      context.Error("every object needs an \"id\"");
    } else if (!(*keys.id).is_string() || !IsValidId((*keys.id).get<std::string>())) {
      context.Error("expected an id of letters, digits, _ and -, found " + DescribeJson((*keys.id)));
    } else {
      id = (*keys.id).get<std::string>();
    }
  }
  if (keys.templateName) {
    ReadContext::Step step(context, "template");
    const Json& name = (*keys.templateName);
    Template* source = name.is_string() ? project.FindTemplate(name.get<std::string>()) : nullptr;
    if (!source) {
      const std::string problem = name.is_string() ? project.MissingTemplateProblem(name.get<std::string>())
                                                   : "expected a template name, found " + DescribeJson(name);
      if (problem.empty()) {
        pending.refusedQuietly = true;
      } else {
        context.Error(problem);
      }
    } else {
      pending.owned = CopyTree(source->Root());
      pending.source = source;
    }
    if (keys.components) {
      ReadContext::Step components(context, "components");
      context.Error("an object made from a template takes its components from the template");
    }
  }
  if (!pending.owned) pending.owned = std::make_unique<SceneObject>(id);
  SceneObject& object = *pending.owned;
  pending.object = &object;
  object.SetFileId(id);
  if (keys.name) {
    ReadContext::Step step(context, "name");
    std::string name;
    if (FieldCodec<std::string>::Read(name, (*keys.name), context)) object.SetName(std::move(name));
  } else if (!keys.templateName) {
    object.SetName(id);
  }
  if (keys.active) {
    ReadContext::Step step(context, "active");
    bool active = true;
    if (FieldCodec<bool>::Read(active, (*keys.active), context)) object.SetActive(active);
  }
  if (keys.tag) {
    ReadContext::Step step(context, "tag");
    std::string tag;
    if (FieldCodec<std::string>::Read(tag, (*keys.tag), context)) {
      if (settings.HasTag(tag)) {
        object.SetTag(tag);
      } else if (settings.known) {
        context.Error("unknown tag \"" + tag + "\" (add it to the tags of " + settings.file + ")");
      }
    }
  }
  if (keys.layer) {
    ReadContext::Step step(context, "layer");
    const Json& layer = (*keys.layer);
    int number = -1;
    if (layer.is_string()) number = settings.LayerNumber(layer.get<std::string>());
    if (layer.is_number_integer() && layer.get<std::int64_t>() >= 0 && layer.get<std::int64_t>() < 32) {
      number = layer.get<int>();
    }
    if (number < 0 && (settings.known || !layer.is_string())) {
      context.Error("expected a layer name from " + settings.file + " or a number from 0 to 31, found " +
                    DescribeJson(layer));
    } else if (number >= 0) {
      object.SetLayer(number);
    }
  }
  if (keys.parent) {
    ReadContext::Step step(context, "parent");
    const Json& parent = (*keys.parent);
    if (parent.is_string() && parent.get<std::string>().starts_with('#') && parent.get<std::string>().size() > 1) {
      pending.parentId = parent.get<std::string>().substr(1);
    } else if (!parent.is_null()) {
      context.Error("expected the parent as \"#id\" or null, found " + DescribeJson(parent));
    }
  }
  ReadPose(keys, object, context);

  if (keys.components && !keys.templateName) {
    ReadContext::Step step(context, "components");
    const Json& components = (*keys.components);
    if (!components.is_array()) {
      context.Error("expected an array of components, found " + DescribeJson(components));
    } else {
      const TypeRegistry& registry = TypeRegistry::Instance();
      for (std::size_t i = 0; i < components.size(); ++i) {
        ReadContext::Step item(context, i);
        const Json& component = components[i];
        if (!component.is_object() || !component.contains("type") || !component["type"].is_string()) {
          context.Error("expected a component {\"type\": \"Name\", ...}, found " + DescribeJson(component));
          continue;
        }
        const std::string typeName = component["type"].get<std::string>();
        const TypeInfo* type = registry.Find(typeName);
        ReadContext::Step typeStep(context, "type");
        if (!type || type->category != TypeCategory::Component || !type->create) {
          context.Error(type ? "\"" + typeName + "\" is not a component type that files can create"
                             : "unknown type \"" + typeName + "\"");
          continue;
        }
        std::unique_ptr<Object> created = type->create();
        auto* made = static_cast<Component*>(created.release());
        object.AttachComponent(std::unique_ptr<Component>(made));
        pending.components.push_back({&component, made, type});
      }
    }
  }
  return context.ErrorCount() == errorsBefore;
}

// Runs once the ids and the hierarchy are complete. A bad key is reported and the remaining keys
// are still read.
void FillComponent(const Json& entry, Component& component, const TypeInfo* type, ReadContext& context) {
  const TypeRegistry& registry = TypeRegistry::Instance();
  for (const auto& [key, value] : entry.items()) {
    if (key == "type") continue;
    ReadContext::Step step(context, key);
    // Handled before the registry lookup, so it works on every component type without being a
    // registered field.
    if (key == "enabled") {
      bool enabled = true;
      if (FieldCodec<bool>::Read(enabled, value, context)) component.SetEnabled(enabled);
      continue;
    }
    const FieldInfo* field = type ? registry.FindField(*type, key) : nullptr;
    if (!field) {
      context.Error("unknown field of " + (type ? type->name : std::string("this component")));
      continue;
    }
    field->read(static_cast<Object*>(&component), value, context);
  }
}

}  // namespace

namespace {

// Whether a response entry anywhere in `value` passes a reference to an object of the file
// ("#id" or "#id/Type") among its arguments.
bool BindsObjectInArguments(const Json& value) {
  if (value.is_array()) {
    for (const Json& item : value) {
      if (BindsObjectInArguments(item)) return true;
    }
    return false;
  }
  if (!value.is_object()) return false;
  for (const auto& [key, item] : value.items()) {
    if (key == "args" && item.is_array()) {
      for (const Json& argument : item) {
        if (argument.is_string() && argument.get_ref<const std::string&>().starts_with('#')) return true;
      }
    }
    if (BindsObjectInArguments(item)) return true;
  }
  return false;
}

}  // namespace

bool ReadObjectTree(const Json& document, const std::string& file, LoadReport& report, const ReferenceResolver& project,
                    const ProjectSettings& settings, ObjectTree& tree) {
  tree = {};
  ObjectTreeResolver resolver(project, tree);
  ReadContext context(report, file, &resolver);
  const std::size_t errorsBefore = report.Count();
  if (!document.is_object() || !document.contains("objects")) {
    context.Error("expected an object {\"objects\": [...]}, found " + DescribeJson(document));
    return false;
  }
  for (const auto& [key, value] : document.items()) {
    if (key == "objects") continue;
    ReadContext::Step step(context, key);
    context.Error("unknown field of a scene file (expected objects)");
  }
  ReadContext::Step objectsStep(context, "objects");
  const Json& objects = document["objects"];
  if (!objects.is_array()) {
    context.Error("expected an array of objects, found " + DescribeJson(objects));
    return false;
  }

  FilePlan plan;
  if (!PlanFile(objects, context, project, plan)) {
    tree = {};
    return false;
  }
  tree.shape = std::move(plan.shape);
  tree.ids.reserve(objects.size());

  // Every object and component first, so that references can point anywhere in the file.
  std::vector<PendingObject> pending(objects.size());
  bool refusedQuietly = false;
  for (std::size_t i = 0; i < objects.size(); ++i) {
    ReadContext::Step step(context, i);
    pending[i].index = i;
    CreateObject(objects[i], context, project, settings, pending[i]);
    refusedQuietly = refusedQuietly || pending[i].refusedQuietly;
    const std::string& id = pending[i].object ? pending[i].object->FileId() : std::string();
    if (id.empty()) continue;
    if (!tree.ids.emplace(id, pending[i].object).second) {
      ReadContext::Step idStep(context, "id");
      context.Error("another object of this file already has the id \"" + id + "\"");
    }
  }

  // Then the hierarchy as the plan found it; a parent left out is reported in file order.
  std::vector<std::size_t> linked;
  for (PendingObject& item : pending) {
    if (item.parentId.empty()) continue;
    if (plan.parent[item.index] != kNoParent) {
      linked.push_back(item.index);
      continue;
    }
    ReadContext::Step step(context, item.index);
    ReadContext::Step parentStep(context, "parent");
    if (!tree.ids.contains(item.parentId)) {
      context.Error("no object with id \"" + item.parentId + "\" in this file");
    } else {
      context.Error("the parent \"" + item.parentId + "\" is this object or one of its descendants");
    }
  }
  // Top down, so each object joins its parent before its own children join it and nothing is
  // moved twice; siblings keep their file order.
  std::stable_sort(linked.begin(), linked.end(),
                   [&plan](std::size_t a, std::size_t b) { return plan.depth[a] < plan.depth[b]; });
  for (const std::size_t i : linked) pending[plan.parent[i]].object->AdoptChild(std::move(pending[i].owned));
  for (PendingObject& item : pending) {
    tree.entries.push_back({item.object, item.source});
    if (item.owned) tree.roots.push_back(std::move(item.owned));
  }

  // Then the components' fields, with every object in place.
  for (PendingObject& item : pending) {
    ReadContext::Step step(context, item.index);
    ReadContext::Step componentsStep(context, "components");
    for (std::size_t c = 0; c < item.components.size(); ++c) {
      const auto& [entry, component, type] = item.components[c];
      const std::size_t index = static_cast<std::size_t>(entry - &objects[item.index]["components"][0]);
      ReadContext::Step componentStep(context, index);
      FillComponent(*entry, *component, type, context);
    }
  }

  if (report.Count() != errorsBefore || refusedQuietly) {
    tree = {};
    return false;
  }
  tree.callsBindObjects = BindsObjectInArguments(objects);
  return true;
}

}  // namespace Engine
