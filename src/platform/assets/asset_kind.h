#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "platform/assets/load_report.h"
#include "platform/assets/read_context.h"
#include "platform/core/data_asset.h"

namespace Engine {

// A kind of asset that lives in a folder of its own and is referenced as "prefix:Name": animator
// controllers in animators/ ("animator:Player"), clips in clips/, sounds in sounds/. Modules
// register their kinds next to their code; the asset database loads every file of each kind, in
// the kinds' load order, before the templates and the data assets' fields, so both may refer to
// them.
struct AssetKind {
  std::string prefix;                   // "animator": references read "animator:Name"
  std::string folder;                   // below the asset root: "animators"
  std::string extension;                // ".json", ".wav"
  std::string what;                     // for messages: "animator controller"
  std::type_index type = typeid(void);  // the class its files make
  // Kinds with a lower order load first, so a kind may refer to the kinds before it.
  int loadOrder = 0;
  // Reads one file into an asset named `name`; none, after reporting why. References the file
  // holds resolve through `resolver`, which lives for the run.
  std::function<std::unique_ptr<DataAsset>(const std::filesystem::path& file, const std::string& display,
                                           const std::string& name, const ReferenceResolver& resolver,
                                           LoadReport& report)>
      load;
};

void RegisterAssetKind(AssetKind kind);

// Reads a kind's JSON file {field: value, ...} into a fresh T through the type registry, as a data
// asset's fields are read; none when the file does not fit (every problem is in the report).
template <class T>
std::unique_ptr<DataAsset> ReadKindDocument(const std::filesystem::path& file, const std::string& display,
                                            const std::string& name, const ReferenceResolver& resolver,
                                            LoadReport& report);
// In load order.
std::vector<const AssetKind*> AssetKinds();
const AssetKind* FindAssetKind(std::string_view prefix);
const AssetKind* FindAssetKindOf(std::type_index type);

// "animator:Player" for an asset of a kind; the key the database files it under.
std::string AssetKindKey(const AssetKind& kind, std::string_view name);
// Splits "animator:Player" into its kind and name; none when the text has no registered prefix.
const AssetKind* SplitAssetKindKey(std::string_view text, std::string_view& name);

std::unique_ptr<DataAsset> ReadKindDocumentInto(std::unique_ptr<DataAsset> asset, const std::filesystem::path& file,
                                                const std::string& display, const ReferenceResolver& resolver,
                                                LoadReport& report);

template <class T>
std::unique_ptr<DataAsset> ReadKindDocument(const std::filesystem::path& file, const std::string& display,
                                            const std::string& name, const ReferenceResolver& resolver,
                                            LoadReport& report) {
  return ReadKindDocumentInto(std::make_unique<T>(name), file, display, resolver, report);
}

}  // namespace Engine
