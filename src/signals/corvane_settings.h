#pragma once

#include <string>

#include "platform/assets/read_context.h"
#include "platform/core/data_asset.h"

namespace Corvane {

// Authoring-tool options of the signals kit, kept as the data asset "Corvane_Settings". Nothing
// at run time uses them.
class Corvane_Settings final : public Engine::DataAsset {
public:
  explicit Corvane_Settings(std::string name = {}) : DataAsset(std::move(name)) {}

  // The one instance, looked up among the data assets on first use; throws std::runtime_error
  // when there is none.
  static const Corvane_Settings& Instance(const Engine::ReferenceResolver& assets);

  bool drawEventGizmos = true;
  std::string codeGenerationTargetDirectory = "CODE_GENERATION";
  bool allowOverwritingGeneratedCode = false;
  int defaultCreateAssetMenuOrder = 120;
  bool enableDebug = true;
};

}  // namespace Corvane
