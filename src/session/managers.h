#pragma once

#include <string>
#include <vector>

#include "platform/core/data_asset.h"
#include "platform/core/object.h"

namespace BraskFramework::Game {

// Keeps a set of data assets referenced together; nothing reads it at run time.
class Managers final : public Engine::DataAsset {
public:
  explicit Managers(std::string name = {}) : DataAsset(std::move(name)) {}

  std::vector<Engine::Ref<Engine::DataAsset>> managers;

  // The list itself, not a copy.
  std::vector<Engine::Ref<Engine::DataAsset>>& GetManagers() { return managers; }
};

}  // namespace BraskFramework::Game
