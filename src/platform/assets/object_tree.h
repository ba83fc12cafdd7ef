#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/assets/json.h"
#include "platform/assets/load_report.h"
#include "platform/assets/read_context.h"
#include "platform/core/scene_object.h"

namespace Engine {

struct ProjectSettings;

// The objects of one scene or template file, built as detached trees: nothing in them has run.
struct ObjectTree {
  std::vector<std::unique_ptr<SceneObject>> roots;
  std::unordered_map<std::string, SceneObject*> ids;
};

// Reads {"objects": [...]} in file order: creates every object and component, builds the
// hierarchy, then fills the components' fields, so references may point at any object of the
// file. Returns false (and leaves `tree` empty) when anything did not fit; every problem is in the
// report. `project` resolves data assets and templates.
bool ReadObjectTree(const Json& document, const std::string& file, LoadReport& report, const ReferenceResolver& project,
                    const ProjectSettings& settings, ObjectTree& tree);

}  // namespace Engine
