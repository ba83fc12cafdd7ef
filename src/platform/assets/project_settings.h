#pragma once

#include <array>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "platform/assets/load_report.h"
#include "platform/core/math.h"

namespace Engine {

class Runtime;

// assets/project.json: what the build contains and how its world is set up.
struct ProjectSettings {
  static constexpr int LayerCount = 32;

  std::vector<std::string> scenes;           // the build's scene list; the first is the start scene
  std::vector<std::string> tags{"Untagged"};  // "Untagged" is always there
  std::array<std::string, LayerCount> layers{"Default"};
  std::vector<std::pair<int, int>> ignoredLayerPairs;
  float fixedStep = 0.02f;                        // seconds of game time per physics step
  Vector2 screenSize{1080.0f, 1920.0f};           // pixels, for headless runs

  bool HasTag(std::string_view tag) const;
  // The layer's number, or -1.
  int LayerNumber(std::string_view name) const;

  // Sets the build scene list and the fixed step of a runtime, then runs the appliers of the
  // modules that read more of the settings.
  void ApplyTo(Runtime& runtime) const;
};

// A module that takes settings into a runtime (the physics world its ignored layer pairs) adds
// this once, from its registration; ApplyTo runs every applier in the order they were added.
using ProjectSettingsApplier = void (*)(const ProjectSettings& settings, Runtime& runtime);
void AddProjectSettingsApplier(ProjectSettingsApplier applier);

// Reads assets/project.json under the asset root; problems go to the report.
ProjectSettings LoadProjectSettings(const std::filesystem::path& root, LoadReport& report);

}  // namespace Engine
