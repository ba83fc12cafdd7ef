#pragma once

#include <cstddef>
#include <filesystem>

#include "platform/assets/load_report.h"

namespace Engine {

struct TypeInfo;
class ValidationContext;

// What a check of an asset root looked at.
struct ValidationSummary {
  std::size_t dataAssets = 0;
  std::size_t templates = 0;
  std::size_t scenes = 0;
};

// Checks everything authored under an asset root without running any of it. Loads the project,
// every data asset (their loaded hooks do not run) and every template, reads every scene of the
// build list and every other file in scenes/ into a detached scene, and adds to the loaders' own
// errors the authoring checks the game does not make at run time:
//   - required references left empty,
//   - each type's validate hook on every data asset, record and component, and on every object
//     of a template or scene file (parts of a template copy are checked in the template's file),
//   - every registered scene check on every scene that reads without errors,
//   - a build scene without a file, or listed twice.
// A file with load errors gets no authoring checks (its half-read values would only add noise).
// Every problem goes to the report, grouped by file in name order.
ValidationSummary ValidateAssetRoot(const std::filesystem::path& root, LoadReport& report);

// The authoring checks of one instance of a registered type (objects as Object*, records as
// themselves): its required references, the records its fields hold, then the validate hooks of
// its type and of the types it derives from, base first.
void CheckInstance(const TypeInfo& type, const void* instance, ValidationContext& context);

}  // namespace Engine
