#pragma once

#include <nlohmann/json.hpp>

namespace Engine {
// Authored files and traces are JSON; ordered so that written files keep their field order.
using Json = nlohmann::ordered_json;
}  // namespace Engine
