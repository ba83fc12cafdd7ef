/*
 * Turns project.json into a ProjectSettings value and later hands that value to a runtime. Loading
 * starts from the struct's defaults and overwrites a setting when its key reads well, while
 * problems go to the report and reading carries on, so one load can show several mistakes. Layer
 * pairs are read in a second pass because they look up names in the layer table filled by the
 * first. ApplyTo then sets the scenes and fixed step and runs the appliers, which modules must
 * have registered before that call.
 */
#include "platform/assets/project_settings.h"

#include <algorithm>
#include <cmath>

#include "platform/assets/asset_name.h"
#include "platform/assets/field_codec.h"
#include "platform/assets/json_file.h"
#include "platform/core/runtime.h"

namespace Engine {

// NaN fails the range comparisons too, and a fraction fails the floor test: 1080.5 floors to 1080
// and is refused.
bool IsScreenPixelCount(double pixels) {
  return std::isfinite(pixels) && pixels >= 1.0 && pixels <= kMaxScreenPixels && std::floor(pixels) == pixels;
}

// "Untagged" is never in the set, so when all tags came through AddTag the list is exactly one
// longer and a miss needs no search. With three tags listed and one in the set, 1 + 1 differs from
// 3 and the list is searched.
bool ProjectSettings::HasTag(std::string_view tag) const {
  if (tag == "Untagged" || _addedTags.contains(tag)) return true;
  // Tags put in the list directly, not through AddTag, are looked for there.
  return _addedTags.size() + 1 != tags.size() && std::find(tags.begin(), tags.end(), tag) != tags.end();
}

void ProjectSettings::AddTag(std::string tag) {
  if (HasTag(tag)) return;
  // The set takes its copy first, since the next line moves the string away.
  _addedTags.insert(tag);
  tags.push_back(std::move(tag));
}

// Unnamed slots are skipped, so an empty name gives -1 rather than the first free slot. If a name
// is listed twice, the lowest number wins.
int ProjectSettings::LayerNumber(std::string_view name) const {
  for (int i = 0; i < LayerCount; ++i) {
    if (!layers[static_cast<std::size_t>(i)].empty() && layers[static_cast<std::size_t>(i)] == name) return i;
  }
  return -1;
}

namespace {
// A function-local static is built on first use, so an applier can be added during static
// initialisation whatever order the source files are initialised in.
std::vector<ProjectSettingsApplier>& Appliers() {
  static std::vector<ProjectSettingsApplier> appliers;
  return appliers;
}
}  // namespace

void AddProjectSettingsApplier(ProjectSettingsApplier applier) { Appliers().push_back(applier); }

void ProjectSettings::ApplyTo(Runtime& runtime) const {
  runtime.Scenes().SetBuildScenes(scenes);
  runtime.GetClock().fixedDeltaTime = fixedStep;
  for (ProjectSettingsApplier applier : Appliers()) applier(*this, runtime);
}

namespace {

int ReadLayer(const Json& value, const ProjectSettings& settings, ReadContext& context) {
  if (value.is_number_integer()) {
    // Range-checked at 64 bits before narrowing: 4294967296 cast straight to int would typically
    // become layer 0.
    const auto number = value.get<std::int64_t>();
    if (number >= 0 && number < ProjectSettings::LayerCount) return static_cast<int>(number);
  } else if (value.is_string()) {
    const int number = settings.LayerNumber(value.get<std::string>());
    if (number >= 0) return number;
  }
  context.Error("expected a layer name from \"layers\" or a number from 0 to 31, found " + DescribeJson(value));
  return -1;
}

}  // namespace

ProjectSettings LoadProjectSettings(const std::filesystem::path& root, LoadReport& report) {
  ProjectSettings settings;
  const std::filesystem::path file = root / "project.json";
  const std::string display = DisplayPath(root, file);
  settings.file = display;
  const std::optional<Json> document = ReadAssetJson(root, file, display, report);
  if (!document) {
    // The defaults stay in place, so the caller still gets a usable value.
    settings.known = false;
    return settings;
  }
  ReadContext context(report, display, nullptr);
  if (!document->is_object()) {
    context.Error("expected an object with the project's settings, found " + DescribeJson(*document));
    settings.known = false;
    return settings;
  }
  for (const auto& [key, value] : document->items()) {
    ReadContext::Step step(context, key);
    if (key == "scenes") {
      if (FieldCodec<std::vector<std::string>>::Read(settings.scenes, value, context)) {
        for (std::size_t i = 0; i < settings.scenes.size(); ++i) {
          ReadContext::Step item(context, i);
          if (!IsValidAssetName(settings.scenes[i])) context.Error("not a scene name (letters, digits, _, -, /)");
        }
        if (settings.scenes.empty()) context.Error("the build needs at least one scene");
      }
    } else if (key == "tags") {
      // Read into a local list and added one by one, which keeps "Untagged" first and drops
      // repeats.
      std::vector<std::string> tags;
      if (FieldCodec<std::vector<std::string>>::Read(tags, value, context)) {
        for (std::string& tag : tags) settings.AddTag(std::move(tag));
      }
    } else if (key == "layers") {
      std::vector<std::string> layers;
      if (FieldCodec<std::vector<std::string>>::Read(layers, value, context)) {
        // The array has 32 fixed slots, so this check must come before the copy, which would
        // otherwise write past its end.
        if (layers.size() > ProjectSettings::LayerCount) {
          context.Error("at most 32 layers");
        } else {
          // Position gives the number: ["Ground", "Enemy"] replaces "Default" in slot 0, fills
          // slot 1 and leaves 2 to 31 unnamed.
          std::copy(layers.begin(), layers.end(), settings.layers.begin());
        }
      }
    } else if (key == "ignoredLayerPairs") {
      continue;  // read below, once the layer names are known
    } else if (key == "fixedStep") {
      float seconds = 0.0f;
      if (FieldCodec<float>::Read(seconds, value, context)) {
        if (seconds > 0.0f && seconds <= 1.0f) {
          settings.fixedStep = seconds;
        } else {
          context.Error("the fixed step must be more than 0 and at most 1 second");
        }
      }
    } else if (key == "screen") {
      // Read as written, so a size past what a float holds exactly is not rounded into range.
      const bool fits = value.is_array() && value.size() == 2 && value[0].is_number() && value[1].is_number() &&
                        IsScreenPixelCount(value[0].get<double>()) && IsScreenPixelCount(value[1].get<double>());
      if (fits) {
        // Whole numbers up to 65536 are exact in a float, so nothing is lost here.
        settings.screenSize = {value[0].get<float>(), value[1].get<float>()};
      } else {
        context.Error("the screen is [width, height] in whole pixels, each from 1 to " +
                      std::to_string(kMaxScreenPixels) + ", found " + QuoteAuthoredText(value.dump(), '\'', 60));
      }
    } else {
      context.Error("unknown project setting (expected scenes, tags, layers, ignoredLayerPairs, fixedStep, screen)");
    }
  }
  if (document->contains("ignoredLayerPairs")) {
    ReadContext::Step step(context, "ignoredLayerPairs");
    const Json& value = (*document)["ignoredLayerPairs"];
    if (!value.is_array()) {
      context.Error("expected an array of layer pairs [[\"A\", \"B\"], ...], found " + DescribeJson(value));
    } else {
      for (std::size_t i = 0; i < value.size(); ++i) {
        ReadContext::Step item(context, i);
        if (!value[i].is_array() || value[i].size() != 2) {
          context.Error("expected a pair of layers [\"A\", \"B\"], found " + DescribeJson(value[i]));
          continue;
        }
        const int a = ReadLayer(value[i][0], settings, context);
        // Both sides are read before either is tested, so a pair with two bad layers reports both.
        const int b = ReadLayer(value[i][1], settings, context);
        if (a >= 0 && b >= 0) settings.ignoredLayerPairs.emplace_back(a, b);
      }
    }
  }
  // The loop sees only keys that are present, so a missing list has to be caught here.
  if (!document->contains("scenes")) context.Error("the project needs a \"scenes\" list");
  return settings;
}

}  // namespace Engine
