#pragma once

#include <string>

#include "platform/assets/authoring_only.h"
#include "platform/assets/read_context.h"
#include "platform/core/data_asset.h"

namespace Corvane {

// Authoring-tool options of the signals kit, kept as the data asset "Corvane_Settings".
class Corvane_Settings final : public Engine::DataAsset {
public:
  explicit Corvane_Settings(std::string name = {}) : DataAsset(std::move(name)) {}

  // The one instance, looked up among the data assets on first use; throws std::runtime_error
  // when there is none.
  static const Corvane_Settings& Instance(const Engine::ReferenceResolver& assets);

  Engine::AuthoringOnly<bool> drawEventGizmos{true};
  Engine::AuthoringOnly<std::string> codeGenerationTargetDirectory{"CODE_GENERATION"};
  Engine::AuthoringOnly<bool> allowOverwritingGeneratedCode{false};
  Engine::AuthoringOnly<int> defaultCreateAssetMenuOrder{120};
  Engine::AuthoringOnly<bool> enableDebug{true};
};

}  // namespace Corvane
