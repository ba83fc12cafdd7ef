#pragma once

#include <string>
#include <string_view>

#include "platform/assets/json.h"

namespace Engine {

// The reference of every registered type and enum, sorted by name, in Markdown: category, base,
// summary, authored fields with their types and defaults, and the operations authored calls can
// name. docs/types.md is this text.
std::string TypeReference();

// The entry of one registered type or enum (both, should a type and an enum share the name);
// empty when nothing of that name is registered.
std::string TypeReferenceEntry(std::string_view name);

// A JSON value on one line for people: ", " between items, and numbers as short as reads back
// exactly ("0.02", not 0.019999999552965164, for a float field).
std::string ReadableJson(const Json& value);

}  // namespace Engine
