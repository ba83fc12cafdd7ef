#pragma once

#include <array>
#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/assets/load_report.h"
#include "platform/core/math.h"

namespace Engine {

class Runtime;

// The most pixels a screen may be wide or high, in the project's "screen" and any option that
// sets a screen size.
inline constexpr int kMaxScreenPixels = 65536;
// Whether a screen's width or height is a whole number of pixels from 1 to kMaxScreenPixels.
bool IsScreenPixelCount(double pixels);

// assets/project.json: what the build contains and how its world is set up.
struct ProjectSettings {
  static constexpr int LayerCount = 32;

  std::vector<std::string> scenes;           // the build's scene list; the first is the start scene
  std::vector<std::string> tags{"Untagged"};  // "Untagged" is always there
  std::array<std::string, LayerCount> layers{"Default"};
  std::vector<std::pair<int, int>> ignoredLayerPairs;
  float fixedStep = 0.02f;                        // seconds of game time per physics step
  Vector2 screenSize{1080.0f, 1920.0f};           // pixels, for headless runs
  std::string file{"assets/project.json"};        // as messages name it
  // False when the file could not be read or is not an object: its tags and layers are unknown,
  // so readers of other files do not report the ones they use as missing.
  bool known = true;

  bool HasTag(std::string_view tag) const;
  // Adds a tag at the end of `tags` unless it is there, so that HasTag finds it without a search.
  void AddTag(std::string tag);
  // The layer's number, or -1.
  int LayerNumber(std::string_view name) const;

  // Sets the build scene list and the fixed step of a runtime, then runs the appliers of the
  // modules that read more of the settings.
  void ApplyTo(Runtime& runtime) const;

private:
  struct TagHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
  };
  // The tags added beyond "Untagged", so a project of many tags loads and looks them up quickly.
  std::unordered_set<std::string, TagHash, std::equal_to<>> _addedTags;
};

// A module that takes settings into a runtime (the physics world its ignored layer pairs) adds
// this once, from its registration; ApplyTo runs every applier in the order they were added.
using ProjectSettingsApplier = void (*)(const ProjectSettings& settings, Runtime& runtime);
void AddProjectSettingsApplier(ProjectSettingsApplier applier);

// Reads assets/project.json under the asset root; problems go to the report.
ProjectSettings LoadProjectSettings(const std::filesystem::path& root, LoadReport& report);

}  // namespace Engine
