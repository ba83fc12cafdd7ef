/*
 * Keeps the list of registered asset kinds and converts between a reference such as
 * "animator:Player" and its kind and name. Kinds have to be registered before the database loads,
 * since only the folders of kinds in the list are read then. ReadKindDocumentInto is a shared
 * reader for kinds whose files are JSON objects of fields.
 */
#include "platform/assets/asset_kind.h"

#include <algorithm>

#include "platform/assets/data_asset_reader.h"
#include "platform/assets/json_file.h"

namespace Engine {
namespace {

// Built on first use, so registration works during static initialisation; each kind has its own
// allocation, so pointers handed out survive growth of the vector.
std::vector<std::unique_ptr<AssetKind>>& Kinds() {
  static std::vector<std::unique_ptr<AssetKind>> kinds;
  return kinds;
}

}  // namespace

void RegisterAssetKind(AssetKind kind) { Kinds().push_back(std::make_unique<AssetKind>(std::move(kind))); }

std::vector<const AssetKind*> AssetKinds() {
  std::vector<const AssetKind*> kinds;
  for (const auto& kind : Kinds()) kinds.push_back(kind.get());
  // Equal orders fall back to the prefix: sound 0, animator 1, clip 0 gives clip, sound, animator.
  std::stable_sort(kinds.begin(), kinds.end(), [](const AssetKind* a, const AssetKind* b) {
    return a->loadOrder != b->loadOrder ? a->loadOrder < b->loadOrder : a->prefix < b->prefix;
  });
  return kinds;
}

const AssetKind* FindAssetKind(std::string_view prefix) {
  for (const auto& kind : Kinds()) {
    if (kind->prefix == prefix) return kind.get();
  }
  return nullptr;
}

const AssetKind* FindAssetKindOf(std::type_index type) {
  for (const auto& kind : Kinds()) {
    if (kind->type == type) return kind.get();
  }
  return nullptr;
}

std::string AssetKindKey(const AssetKind& kind, std::string_view name) { return kind.prefix + ":" + std::string(name); }

const AssetKind* SplitAssetKindKey(std::string_view text, std::string_view& name) {
  const std::size_t colon = text.find(':');
  if (colon == std::string_view::npos) return nullptr;
  const AssetKind* kind = FindAssetKind(text.substr(0, colon));
  // `name` is written only on success and views into `text`, so it must not outlive that text.
  if (kind) name = text.substr(colon + 1);
  return kind;
}

std::unique_ptr<DataAsset> ReadKindDocumentInto(std::unique_ptr<DataAsset> asset, const std::filesystem::path& file,
                                                const std::string& display, const ReferenceResolver& resolver,
                                                LoadReport& report) {
  const std::optional<Json> document = ReadJsonFile(file, display, report);
  if (!document) return nullptr;
  if (!document->is_object()) {
    report.Add(display, "", "expected an object of fields, found " + DescribeJson(*document));
    return nullptr;
  }
  if (document->contains("type")) {
    report.Add(display, "/type", "the folder says what this file is; it takes no \"type\"");
    return nullptr;
  }
  // On failure the partly filled asset is destroyed with its unique_ptr.
  if (!ReadDataAssetFields(*document, *asset, display, report, resolver)) return nullptr;
  return asset;
}

}  // namespace Engine
