#pragma once

#include <filesystem>
#include <string>

#include "platform/core/data_asset.h"

namespace Engine {

// A sound that audio sources play: a WAV file under assets/sounds, referenced as "sound:NAME"
// (assets/sounds/ui/click.wav is "sound:ui/click"). Its length comes from the file's header, so a
// run without a sound device knows how long each sound plays.
//
// A file that cannot be read still makes a clip, so everything that refers to it loads; such a
// clip is not playable, plays silent, and says why in `problem`.
class AudioClip final : public DataAsset {
public:
  explicit AudioClip(std::string name = {}) : DataAsset(std::move(name)) {}

  // Relative to assets/sounds, e.g. "hit.wav".
  std::string file;
  // Where the file is, for a backend that reads its samples.
  std::filesystem::path path;
  // Seconds of real time; 0 for a clip that is not playable.
  float duration = 0.0f;
  int channels = 0;
  int sampleRate = 0;
  // Empty when the file was read; else what is wrong with it ("is not a WAV file ...").
  std::string problem;

  bool Playable() const { return problem.empty(); }
  // Reads the file's header; on failure the clip is left unplayable with the reason.
  void ReadFile(const std::filesystem::path& wavFile);
};

}  // namespace Engine
