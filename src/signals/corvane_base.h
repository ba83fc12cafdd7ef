#pragma once

#include <string>

#include "platform/assets/authoring_only.h"
#include "platform/core/component.h"
#include "platform/core/data_asset.h"
#include "signals/developer_description.h"

namespace Corvane {

struct SignalTypes;

// Base of every data asset of the signals kit: channels, variables, collections.
class CorvaneBaseObject : public Engine::DataAsset {
public:
  // The asset's text form; by default its name and registered type, "OnGameWon (GameEvent)".
  virtual std::string ToString() const;

  const DeveloperDescription& Description() const { return _description.Authored(); }

protected:
  explicit CorvaneBaseObject(std::string name = {}) : DataAsset(std::move(name)) {}

private:
  friend struct SignalTypes;
  Engine::AuthoringOnly<DeveloperDescription> _description;
};

// Base of the signals kit's components (the listeners).
class CorvaneBaseComponent : public Engine::Component {
public:
  const DeveloperDescription& Description() const { return _description.Authored(); }

protected:
  CorvaneBaseComponent() = default;

private:
  friend struct SignalTypes;
  Engine::AuthoringOnly<DeveloperDescription> _description;
};

}  // namespace Corvane
