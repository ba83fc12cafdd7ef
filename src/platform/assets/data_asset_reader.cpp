/*
 * Turns a parsed asset document into a typed object with the help of the type registry. The first
 * function picks the type and creates the object; the second walks the document's members and
 * hands each value to the reader of the registered field. Problems go into the LoadReport instead
 * of ending the walk, so one pass can list several bad fields.
 */
#include "platform/assets/data_asset_reader.h"

#include "platform/assets/type_registry.h"

namespace Engine {

std::unique_ptr<DataAsset> CreateDataAsset(const Json& document, const std::string& name, const std::string& file,
                                           LoadReport& report) {
  ReadContext context(report, file, nullptr);
  if (!document.is_object() || !document.contains("type") || !document["type"].is_string()) {
    context.Error("expected a data asset {\"type\": \"Name\", ...}, found " + DescribeJson(document));
    return nullptr;
  }
  const std::string typeName = document["type"].get<std::string>();
  const TypeInfo* type = TypeRegistry::Instance().Find(typeName);
  if (!type || type->category != TypeCategory::DataAsset || !type->create) {
    ReadContext::Step step(context, "type");
    context.Error(type ? "\"" + typeName + "\" is not a data asset type" : "unknown type \"" + typeName + "\"");
    return nullptr;
  }
  // The category check above is what makes this unchecked downcast from Object valid; release()
  // hands ownership to the new pointer.
  std::unique_ptr<DataAsset> asset(static_cast<DataAsset*>(type->create().release()));
  asset->SetName(name);
  return asset;
}

bool ReadDataAssetFields(const Json& document, DataAsset& asset, const std::string& file, LoadReport& report,
                         const ReferenceResolver& resolver) {
  const TypeRegistry& registry = TypeRegistry::Instance();
  // Success is judged by growth of the report, so entries already in it do not count against this
  // asset.
  const std::size_t before = report.Count();
  ReadContext context(report, file, &resolver);
  const TypeInfo* type = registry.TypeOf(asset);
  for (const auto& [key, value] : document.items()) {
    if (key == "type") continue;
    ReadContext::Step step(context, key);
    const FieldInfo* field = type ? registry.FindField(*type, key) : nullptr;
    if (!field) {
      context.Error("unknown field of " + (type ? type->name : std::string("this data asset")));
      continue;
    }
    field->read(static_cast<Object*>(&asset), value, context);
  }
  return report.Count() == before;
}

}  // namespace Engine
