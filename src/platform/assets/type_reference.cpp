/*
 * Writes the Markdown reference of the registered types and enums. Entries renders each one into
 * its own text, keyed by name; TypeReference joins them all below an introduction, while
 * TypeReferenceEntry picks those of one name. Defaults come from a freshly made instance where the
 * type can make one, and pass through ReadableJson.
 */
#include "platform/assets/type_reference.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <vector>

#include "platform/assets/response_binding.h"
#include "platform/assets/type_registry.h"
#include "platform/core/join.h"
#include "platform/core/number_text.h"
#include "platform/core/object.h"

namespace Engine {
namespace {

const char* CategoryName(TypeCategory category) {
  switch (category) {
    case TypeCategory::Component:
      return "Component";
    case TypeCategory::DataAsset:
      return "Data asset";
    case TypeCategory::Record:
      return "Record";
    case TypeCategory::Engine:
      return "Engine type";
  }
  // Reached only by a value outside the listed categories.
  return "Type";
}

// Markdown headings' anchors as the common renderers make them; our names are identifiers.
std::string Anchor(const std::string& name) {
  std::string anchor;
  // Only the letters A to Z change, whatever the locale: "SceneObject" gives "sceneobject".
  for (char c : name) anchor.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
  return anchor;
}

std::string Link(const std::string& name) { return "[" + name + "](#" + Anchor(name) + ")"; }

// Table cells cannot hold a bare "|".
std::string Cell(const std::string& text) {
  std::string cell;
  for (char c : text) {
    // The text "a|b" becomes "a\|b", which keeps it from splitting the table row.
    if (c == '|') cell += '\\';
    cell.push_back(c);
  }
  return cell;
}

std::string Code(const std::string& text) { return "`" + text + "`"; }

bool IsReference(FieldKind kind) {
  return kind == FieldKind::AssetReference || kind == FieldKind::ObjectReference ||
         kind == FieldKind::ComponentReference || kind == FieldKind::TemplateReference;
}

std::string FieldTypeText(const FieldInfo& field) {
  std::string text = field.type.name;
  // Enums and records are linked because the names of both are headings in the same document.
  if (field.type.kind == FieldKind::Enum) text = "enum " + Link(text);
  if (field.type.kind == FieldKind::Record) text = "record " + Link(text);
  if (field.required) text += ", required";
  return text;
}

// A fresh instance's value, so inherited fields show this type's defaults; else the default
// recorded at registration. Types without a default instance (abstract ones) have none to show.
std::string DefaultText(const FieldInfo& field, const Object* sample) {
  const Json value = sample ? field.write(sample) : field.defaultValue;
  // For a reference, null is a real default meaning none and is shown as such; for other kinds it
  // means there is no default to show.
  if (value.is_null() && !IsReference(field.type.kind)) return "—";
  return Code(Cell(ReadableJson(value)));
}

// Whose field or operation it is, when a base type declares it.
std::string Inherited(const TypeInfo& owner, const TypeInfo& type) {
  // Owner and type are compared by address, so both have to be the registry's own entries and not
  // copies.
  return &owner == &type ? std::string() : " *(" + owner.name + ")*";
}

// Walks from the type up through its bases and finds the member by address, so the pointer must
// come from a registered type's own list. The member pointer lets the same walk serve fields and
// operations. A member found nowhere counts as the type's own and gets no mark.
template <class Member, class Members>
const TypeInfo* Declarer(const TypeInfo& type, const Member* member, Members TypeInfo::*list) {
  const TypeRegistry& registry = TypeRegistry::Instance();
  for (const TypeInfo* t = &type; t; t = registry.Base(*t)) {
    for (const auto& own : t->*list) {
      if (&own == member) return t;
    }
  }
  return &type;
}

void WriteType(std::string& out, const TypeInfo& type) {
  const TypeRegistry& registry = TypeRegistry::Instance();
  out += "## " + type.name + "\n\n";
  out += CategoryName(type.category);
  // Being based directly on Component is already said by the category, so only a more specific
  // base is linked.
  const bool plainComponent = type.category == TypeCategory::Component && type.baseName == "Component";
  if (!type.baseName.empty() && !plainComponent) out += ", based on " + Link(type.baseName);
  out += ".";
  if (!type.summary.empty()) out += " " + type.summary;
  out += "\n\n";

  const std::vector<const FieldInfo*> fields = registry.Fields(type);
  if (!fields.empty()) {
    // One throwaway instance serves all rows of the table. It stays null for a type that cannot be
    // created, and the defaults recorded at registration are used instead.
    const std::unique_ptr<Object> sample = type.create ? type.create() : nullptr;
    out += "| field | type | default |\n|---|---|---|\n";
    for (const FieldInfo* field : fields) {
      out += "| " + Code(field->name) + Inherited(*Declarer(type, field, &TypeInfo::fields), type) + " | " +
             Cell(FieldTypeText(*field)) + " | " + DefaultText(*field, sample.get()) + " |\n";
    }
    out += "\n";
  }
  const std::vector<const OperationInfo*> operations = registry.Operations(type);
  if (!operations.empty()) {
    out += "Operations:\n\n";
    for (const OperationInfo* operation : operations) {
      out += "- " + Code(operation->name + ParameterList(operation->parameterTypes)) +
             Inherited(*Declarer(type, operation, &TypeInfo::operations), type) + "\n";
    }
    out += "\n";
  }
}

void WriteEnum(std::string& out, const EnumInfo& info) {
  out += "## " + info.name + "\n\nEnum, authored by name or number.\n\n| value | number |\n|---|---|\n";
  for (const auto& [valueName, number] : info.values)
    out += "| " + Code(valueName) + " | " + std::to_string(number) + " |\n";
  out += "\n";
}

// Every entry under its name; a type and an enum of the same name stay next to each other.
std::multimap<std::string, std::string> Entries() {
  // The map sorts by name and keeps equal names in the order they were added, so a type comes
  // before an enum of the same name.
  std::multimap<std::string, std::string> entries;
  const TypeRegistry& registry = TypeRegistry::Instance();
  for (const TypeInfo* type : registry.Types()) {
    std::string text;
    WriteType(text, *type);
    entries.emplace(type->name, std::move(text));
  }
  for (const EnumInfo* info : registry.Enums()) {
    std::string text;
    WriteEnum(text, *info);
    entries.emplace(info->name, std::move(text));
  }
  return entries;
}

std::string Number(double value) {
  if (!std::isfinite(value)) return "null";  // what JSON can hold of it
  char buffer[64];
  NumberTextResult result;
  const auto narrow = static_cast<float>(value);
  // A value that survives the trip through float is written with the fewest digits that identify
  // the float. The float 0.1 widened to double is 0.10000000149011612, yet it is shown as 0.1.
  if (std::abs(value) <= std::numeric_limits<float>::max() && static_cast<double>(narrow) == value) {
    result = ToShortestChars(buffer, buffer + sizeof buffer, narrow);
  } else {
    result = ToShortestChars(buffer, buffer + sizeof buffer, value);
  }
  std::string text(buffer, result.ptr);
  // Keeps a whole number recognizable as a floating-point one: "3" becomes "3.0", while text with
  // a point or an exponent stays as it is.
  if (text.find_first_of(".e") == std::string::npos) text += ".0";
  return text;
}

}  // namespace

// Differs from a plain dump in how floating-point numbers are written and in the spacing. Arrays
// and objects recurse so that numbers nested in them get the same form.
std::string ReadableJson(const Json& value) {
  switch (value.type()) {
    case Json::value_t::number_float:
      return Number(value.get<double>());
    case Json::value_t::array: {
      return "[" + JoinWithCommas(value, [](const Json& item) { return ReadableJson(item); }) + "]";
    }
    case Json::value_t::object: {
      return "{" +
             JoinWithCommas(value.items(),
                            [](const auto& entry) { return Json(entry.key()).dump() + ": " + ReadableJson(entry.value()); }) +
             "}";
    }
    default:
      return value.dump();
  }
}

std::string TypeReference() {
  std::string out =
      "# Types\n\n"
      "Every type and enum that authored files can use, sorted by name: what it is, its fields with their\n"
      "types and defaults (inherited ones marked with the type that declares them), and the operations\n"
      "that response lists can call. `cardduel types NAME` prints one entry; docs/authoring.md says how\n"
      "to write each kind of value.\n\n";
  for (const auto& [name, text] : Entries()) out += text;
  // Every entry, like the introduction, ends in a blank line, so removing one character leaves a
  // single newline.
  out.pop_back();  // one newline at the end of the file
  return out;
}

std::string TypeReferenceEntry(std::string_view name) {
  std::string out;
  // Held in a variable because the iterators below point into it.
  const auto entries = Entries();
  auto [first, last] = entries.equal_range(std::string(name));
  for (auto it = first; it != last; ++it) out += it->second;
  // An unknown name leaves the text empty, and pop_back on an empty string is undefined. The
  // caller then gets the empty string back.
  if (!out.empty()) out.pop_back();
  return out;
}

}  // namespace Engine
