#pragma once

#include <string>

#include "platform/core/object.h"

namespace Engine {

// Shared data loaded once at start-up from assets/data and kept for the whole run. Its authored
// fields never change at run time; run-time state lives beside them.
class DataAsset : public Object {
public:
  explicit DataAsset(std::string name = {}) : Object(std::move(name)) {}

  // Runs once after every data asset has been loaded and its references resolved, after the
  // hooks of the assets it references.
  virtual void OnLoaded() {}
};

}  // namespace Engine
