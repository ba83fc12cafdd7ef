#include "platform/assets/field_codec.h"

#include <algorithm>
#include <cstdio>
#include <optional>

#include "platform/assets/asset_kind.h"

namespace Engine::internal {

bool ReadFloats(const Json& value, ReadContext& context, float* out, std::size_t count, const char* what) {
  if (!value.is_array() || value.size() != count) {
    context.Error(std::string("expected ") + what + ", found " + DescribeJson(value));
    return false;
  }
  float read[4] = {};
  for (std::size_t i = 0; i < count; ++i) {
    ReadContext::Step step(context, i);
    if (!FieldCodec<float>::Read(read[i], value[i], context)) return false;
  }
  std::copy(read, read + count, out);
  return true;
}

std::string Utf8FromCodePoint(char32_t codePoint) {
  if ((codePoint >= 0xD800 && codePoint <= 0xDFFF) || codePoint > 0x10FFFF) codePoint = 0xFFFD;
  std::string text;
  if (codePoint < 0x80) {
    text.push_back(static_cast<char>(codePoint));
  } else if (codePoint < 0x800) {
    text.push_back(static_cast<char>(0xC0 | (codePoint >> 6)));
    text.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
  } else if (codePoint < 0x10000) {
    text.push_back(static_cast<char>(0xE0 | (codePoint >> 12)));
    text.push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
    text.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
  } else {
    text.push_back(static_cast<char>(0xF0 | (codePoint >> 18)));
    text.push_back(static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F)));
    text.push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
    text.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
  }
  return text;
}

Json WriteFloats(const float* values, std::size_t count) {
  Json array = Json::array();
  for (std::size_t i = 0; i < count; ++i) array.push_back(values[i]);
  return array;
}

std::string ReferenceText(const Object* object) {
  if (!object) return {};
  if (const auto* sceneObject = dynamic_cast<const SceneObject*>(object)) return "#" + sceneObject->FileId();
  if (const auto* component = dynamic_cast<const Component*>(object)) {
    const TypeInfo* type = TypeRegistry::Instance().TypeOf(*component);
    return "#" + component->GetSceneObject().FileId() + "/" + (type ? type->name : std::string("?"));
  }
  if (dynamic_cast<const Template*>(object)) return "prefab:" + object->Name();
  if (const AssetKind* kind = FindAssetKindOf(std::type_index(typeid(*object)))) {
    return AssetKindKey(*kind, object->Name());
  }
  return "@" + object->Name();
}

namespace {

std::string ReferenceForm(FieldKind kind, const TypeInfo* wanted = nullptr) {
  if (kind == FieldKind::AssetReference && wanted) {
    if (const AssetKind* assetKind = FindAssetKindOf(wanted->type)) return "\"" + assetKind->prefix + ":Name\"";
  }
  switch (kind) {
    case FieldKind::ObjectReference: return "\"#id\"";
    case FieldKind::ComponentReference: return "\"#id/Type\"";
    case FieldKind::TemplateReference: return "\"prefab:Name\"";
    default: return "\"@Name\"";
  }
}

// The first component of an object that is of the registered type (or any, without one) and fits.
Component* FindComponent(SceneObject& object, const TypeInfo* type, const std::function<bool(const Object&)>& fits) {
  const TypeRegistry& registry = TypeRegistry::Instance();
  auto matches = [&](Component& component) {
    if (!fits(component)) return false;
    if (!type) return true;
    const TypeInfo* own = registry.TypeOf(component);
    return own && registry.IsA(*own, *type);
  };
  if (matches(object.GetTransform())) return &object.GetTransform();
  for (const auto& component : object.Components()) {
    if (matches(*component)) return component.get();
  }
  return nullptr;
}

}  // namespace

Object* ResolveReference(const Json& value, ReadContext& context, FieldKind kind, const TypeInfo* wanted,
                         const std::function<bool(const Object&)>& fits, const std::string& wantedName) {
  const ReferenceResolver* resolver = context.Resolver();
  if (!value.is_string()) {
    context.Error(std::string("expected a reference ") + ReferenceForm(kind, wanted) + " to " + wantedName +
                  " or null, found " + DescribeJson(value));
    return nullptr;
  }
  const std::string text = value.get<std::string>();
  auto wrongForm = [&] {
    context.Error(std::string("expected a reference ") + ReferenceForm(kind, wanted) + " to " + wantedName +
                  ", found \"" + text + "\"");
    return nullptr;
  };
  auto misfit = [&](const Object& found) -> Object* {
    const TypeInfo* type = TypeRegistry::Instance().TypeOf(found);
    context.Error(text + " is " + (type ? "a " + type->name : std::string("of an unregistered type")) +
                  ", not a " + wantedName);
    return nullptr;
  };

  switch (kind) {
    case FieldKind::AssetReference: {
      std::string_view kindName;
      if (const AssetKind* assetKind = SplitAssetKindKey(text, kindName)) {
        Object* found = resolver ? resolver->FindAsset(text) : nullptr;
        if (!found) {
          context.Error("no " + assetKind->what + " named \"" + std::string(kindName) + "\" (a file " +
                        assetKind->folder + "/" + std::string(kindName) + assetKind->extension + " that loaded)");
          return nullptr;
        }
        return fits(*found) ? found : misfit(*found);
      }
      if (!text.starts_with('@')) return wrongForm();
      Object* found = resolver ? resolver->FindAsset(std::string_view(text).substr(1)) : nullptr;
      if (!found) {
        context.Error("no data asset named \"" + text.substr(1) + "\"");
        return nullptr;
      }
      return fits(*found) ? found : misfit(*found);
    }
    case FieldKind::TemplateReference: {
      if (!text.starts_with("prefab:")) return wrongForm();
      Template* found = resolver ? resolver->FindTemplate(std::string_view(text).substr(7)) : nullptr;
      if (!found) {
        context.Error(NoTemplateMessage(std::string_view(text).substr(7)));
        return nullptr;
      }
      return found;
    }
    case FieldKind::ObjectReference:
    case FieldKind::ComponentReference: {
      if (!text.starts_with('#') || text.size() < 2) return wrongForm();
      const std::size_t slash = text.find('/');
      const std::string id = text.substr(1, slash == std::string::npos ? std::string::npos : slash - 1);
      SceneObject* object = resolver ? resolver->FindObject(id) : nullptr;
      if (!object) {
        context.Error("no object with id \"" + id + "\" in this file");
        return nullptr;
      }
      if (kind == FieldKind::ObjectReference) {
        if (slash != std::string::npos) return wrongForm();
        return object;
      }
      const TypeInfo* type = wanted;
      if (slash != std::string::npos) {
        const std::string typeName = text.substr(slash + 1);
        type = TypeRegistry::Instance().Find(typeName);
        if (!type) {
          context.Error("unknown type \"" + typeName + "\"");
          return nullptr;
        }
      }
      if (Component* component = FindComponent(*object, type, fits)) return component;
      context.Error("object \"" + id + "\" has no " + (type ? type->name : wantedName) + " component" +
                    (type && wanted && type != wanted ? " that is a " + wantedName : ""));
      return nullptr;
    }
    default: return wrongForm();
  }
}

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
      entry.arguments = &value["args"];
    }
  }
  {
    ReadContext::Step step(context, "target");
    const Json& target = value["target"];
    const std::string text = target.is_string() ? target.get<std::string>() : std::string();
    const FieldKind kind = text.starts_with('#') ? (text.find('/') == std::string::npos ? FieldKind::ObjectReference
                                                                                        : FieldKind::ComponentReference)
                                                 : FieldKind::AssetReference;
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

namespace {

std::string ParameterList(const OperationInfo& operation) {
  std::string list;
  for (const std::string& p : operation.parameterTypes) list += (list.empty() ? "" : ", ") + p;
  return "(" + list + ")";
}

std::string Forms(const std::vector<const OperationInfo*>& overloads) {
  std::string forms;
  for (const OperationInfo* operation : overloads) forms += (forms.empty() ? "" : " or ") + ParameterList(*operation);
  return forms;
}

}  // namespace

bool ChooseResponseCall(const ResponseEntry& entry, const std::type_index* forwarded, ReadContext& context,
                        ResponseCall& chosen) {
  const std::vector<const OperationInfo*>& overloads = entry.overloads;
  const std::string& name = overloads.front()->name;
  if (entry.arguments) {
    const Json& arguments = *entry.arguments;
    ReadContext::Step step(context, "args");
    std::vector<const OperationInfo*> candidates;
    for (const OperationInfo* operation : overloads) {
      if (operation->parameterIds.size() == arguments.size()) candidates.push_back(operation);
    }
    // With one form to choose from, its own messages say best what does not fit.
    if (overloads.size() == 1 || candidates.size() == 1) {
      const OperationInfo* operation = candidates.empty() ? overloads.front() : candidates.front();
      chosen.fixedCall = operation->bindArguments(arguments, context);
      chosen.operation = operation;
      return static_cast<bool>(chosen.fixedCall);
    }
    if (candidates.empty()) {
      context.Error(name + " takes " + Forms(overloads) + ", found " + std::to_string(arguments.size()) + " argument" +
                    (arguments.size() == 1 ? "" : "s"));
      return false;
    }
    // Several forms take this many arguments: the first that reads them without a problem.
    for (const OperationInfo* operation : candidates) {
      LoadReport scratch;
      ReadContext trial(scratch, context.File(), context.Resolver());
      std::function<void(Object&)> call = operation->bindArguments(arguments, trial);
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
      if (operation->parameterIds.size() == 1 && operation->parameterIds[0] == *forwarded && operation->invokeWith) {
        chosen.operation = operation;
        return true;
      }
    }
  }
  for (const OperationInfo* operation : overloads) {
    if (!operation->parameterIds.empty()) continue;
    ReadContext::Step step(context, "args");
    chosen.fixedCall = operation->bindArguments(Json::array(), context);
    chosen.operation = operation;
    return static_cast<bool>(chosen.fixedCall);
  }
  context.Error(name + " takes " + Forms(overloads) + "; give its arguments in \"args\"" +
                (forwarded ? " or call an operation that takes the list's argument" : ""));
  return false;
}

}  // namespace Engine::internal

namespace Engine {

bool FieldCodec<Quaternion>::Read(Quaternion& out, const Json& value, ReadContext& context) {
  float components[4] = {};
  if (value.is_array() && value.size() == 3) {
    if (!internal::ReadFloats(value, context, components, 3, "Euler angles [x, y, z] or a quaternion [x, y, z, w]")) {
      return false;
    }
    out = FromEuler({components[0], components[1], components[2]});
    return true;
  }
  if (!internal::ReadFloats(value, context, components, 4, "Euler angles [x, y, z] or a quaternion [x, y, z, w]")) {
    return false;
  }
  // In doubles: the squares of large float components overflow a float, and the quaternion would
  // normalise to zero.
  const glm::dquat q(components[3], components[0], components[1], components[2]);
  const double length = glm::length(q);
  if (length < 1e-6) {
    context.Error("a quaternion of length 0 is no rotation");
    return false;
  }
  out = Quaternion(q / length);
  return true;
}

Json FieldCodec<Quaternion>::Write(const Quaternion& value) {
  const Vector3 euler = ToEuler(value);
  return internal::WriteFloats(&euler[0], 3);
}

namespace {

// The one code point of a UTF-8 text, or nothing when it holds none, several or malformed bytes.
std::optional<char32_t> SingleCodePoint(const std::string& text) {
  if (text.empty()) return std::nullopt;
  const auto lead = static_cast<unsigned char>(text[0]);
  std::size_t length = 0;
  char32_t codePoint = 0;
  if (lead < 0x80) {
    length = 1;
    codePoint = lead;
  } else if ((lead & 0xE0) == 0xC0) {
    length = 2;
    codePoint = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3;
    codePoint = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4;
    codePoint = lead & 0x07;
  } else {
    return std::nullopt;
  }
  if (text.size() != length) return std::nullopt;
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[i]);
    if ((next & 0xC0) != 0x80) return std::nullopt;
    codePoint = (codePoint << 6) | (next & 0x3F);
  }
  return codePoint;
}

}  // namespace

bool FieldCodec<char16_t>::Read(char16_t& out, const Json& value, ReadContext& context) {
  if (value.is_string()) {
    const std::optional<char32_t> codePoint = SingleCodePoint(value.get<std::string>());
    if (codePoint && *codePoint <= 0xFFFF) {
      out = static_cast<char16_t>(*codePoint);
      return true;
    }
  } else if (value.is_number_unsigned() || (value.is_number_integer() && value.get<std::int64_t>() >= 0)) {
    const auto number = value.get<std::uint64_t>();
    if (number <= 0xFFFF) {
      out = static_cast<char16_t>(number);
      return true;
    }
  }
  context.Error("expected one character of at most 16 bits (a string such as \"A\") or a number from 0 to 65535, found " +
                DescribeJson(value));
  return false;
}

Json FieldCodec<char16_t>::Write(char16_t value) {
  if (value >= 0xD800 && value <= 0xDFFF) return static_cast<unsigned>(value);
  return internal::Utf8FromCodePoint(value);
}

bool FieldCodec<Color32>::Read(Color32& out, const Json& value, ReadContext& context) {
  const char* expected = "an 8-bit colour [r, g, b], [r, g, b, a] with whole numbers 0..255 or \"#RRGGBB\" / \"#RRGGBBAA\"";
  unsigned parts[4] = {0, 0, 0, 255};
  if (value.is_string()) {
    const std::string text = value.get<std::string>();
    const bool shortForm = text.size() == 7;
    if ((shortForm || text.size() == 9) && text[0] == '#' &&
        text.find_first_not_of("0123456789abcdefABCDEF", 1) == std::string::npos) {
      for (std::size_t i = 0; i < (shortForm ? 3u : 4u); ++i) {
        parts[i] = static_cast<unsigned>(std::stoul(text.substr(1 + 2 * i, 2), nullptr, 16));
      }
      out = {static_cast<std::uint8_t>(parts[0]), static_cast<std::uint8_t>(parts[1]),
             static_cast<std::uint8_t>(parts[2]), static_cast<std::uint8_t>(parts[3])};
      return true;
    }
    context.Error(std::string("expected ") + expected + ", found " + DescribeJson(value));
    return false;
  }
  if (!value.is_array() || (value.size() != 3 && value.size() != 4)) {
    context.Error(std::string("expected ") + expected + ", found " + DescribeJson(value));
    return false;
  }
  for (std::size_t i = 0; i < value.size(); ++i) {
    ReadContext::Step step(context, i);
    std::uint8_t channel = 0;
    if (!FieldCodec<std::uint8_t>::Read(channel, value[i], context)) return false;
    parts[i] = channel;
  }
  out = {static_cast<std::uint8_t>(parts[0]), static_cast<std::uint8_t>(parts[1]), static_cast<std::uint8_t>(parts[2]),
         static_cast<std::uint8_t>(parts[3])};
  return true;
}

Json FieldCodec<Color32>::Write(const Color32& value) { return Json::array({value.r, value.g, value.b, value.a}); }

bool FieldCodec<Color>::Read(Color& out, const Json& value, ReadContext& context) {
  const char* expected = "a colour [r, g, b], [r, g, b, a] or \"#RRGGBB\" / \"#RRGGBBAA\"";
  if (value.is_string()) {
    const std::string text = value.get<std::string>();
    unsigned parts[4] = {0, 0, 0, 255};
    const bool shortForm = text.size() == 7;
    if ((shortForm || text.size() == 9) && text[0] == '#' &&
        text.find_first_not_of("0123456789abcdefABCDEF", 1) == std::string::npos) {
      for (std::size_t i = 0; i < (shortForm ? 3u : 4u); ++i) {
        parts[i] = static_cast<unsigned>(std::stoul(text.substr(1 + 2 * i, 2), nullptr, 16));
      }
      out = {parts[0] / 255.0f, parts[1] / 255.0f, parts[2] / 255.0f, parts[3] / 255.0f};
      return true;
    }
    context.Error(std::string("expected ") + expected + ", found " + DescribeJson(value));
    return false;
  }
  float components[4] = {0, 0, 0, 1};
  const std::size_t count = value.is_array() && value.size() == 3 ? 3 : 4;
  if (!internal::ReadFloats(value, context, components, count, expected)) return false;
  out = {components[0], components[1], components[2], components[3]};
  return true;
}

Json FieldCodec<Color>::Write(const Color& value) {
  const float components[4] = {value.r, value.g, value.b, value.a};
  return internal::WriteFloats(components, 4);
}

}  // namespace Engine
