#pragma once

#include <memory>
#include <string>

#include "platform/assets/json.h"
#include "platform/assets/load_report.h"
#include "platform/assets/read_context.h"
#include "platform/core/data_asset.h"

namespace Engine {

// Reading one data asset document {"type": "Name", field: value, ...} happens in two steps, so
// that every asset exists before any reference between them is resolved.

// Makes the data asset of the document's type with every field at its default, named `name`.
// None, after reporting why, when the document is not a data asset of a registered type.
std::unique_ptr<DataAsset> CreateDataAsset(const Json& document, const std::string& name, const std::string& file,
                                           LoadReport& report);

// Fills the fields of an asset made by CreateDataAsset from the same document; references resolve
// through `resolver`. Returns whether every field fit; each problem is in the report.
bool ReadDataAssetFields(const Json& document, DataAsset& asset, const std::string& file, LoadReport& report,
                         const ReferenceResolver& resolver);

}  // namespace Engine
