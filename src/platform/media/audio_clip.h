#pragma once

#include <string>

#include "platform/core/data_asset.h"

namespace Engine {

// A sound that audio sources play: the file under assets/sounds and how long it lasts.
class AudioClip final : public DataAsset {
public:
  explicit AudioClip(std::string name = {}) : DataAsset(std::move(name)) {}

  // Relative to assets/sounds, e.g. "hit.wav".
  std::string file;
  // Seconds of real time.
  float duration = 0.0f;
};

}  // namespace Engine
