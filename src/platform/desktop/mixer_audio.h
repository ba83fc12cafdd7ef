#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/media/audio_backend.h"

namespace Engine {

// Plays the audio sources' sounds on the sound device through SDL2_mixer, one mixer channel per
// voice, so one-shots overlap. What a voice is and when it ends is kept exactly as the headless
// backend keeps it (and traced the same way), so a game in the window behaves, and traces, as the
// same game run headless; the mixer only makes it heard.
class MixerAudioBackend final : public AudioBackend {
public:
  static constexpr int Channels = 32;

  // None, with `error` saying why, when there is no sound device.
  static std::unique_ptr<MixerAudioBackend> Open(std::string& error);
  ~MixerAudioBackend() override;
  MixerAudioBackend(const MixerAudioBackend&) = delete;
  MixerAudioBackend& operator=(const MixerAudioBackend&) = delete;

  AudioVoice Start(const AudioPlayRequest& request) override;
  void SetVolume(AudioVoice voice, float volume, bool muted) override;
  void Stop(AudioVoice voice) override;
  bool IsPlaying(AudioVoice voice) const override;

  // Reads a clip's samples now rather than on its first play, so that play allocates nothing and
  // reads no file.
  void Preload(const AudioClip& clip);

  // The mixer volume a voice plays at, 0 to 128 (0 when muted); -1 when it has no channel.
  int MixerVolume(AudioVoice voice) const;

private:
  struct Chunk;
  MixerAudioBackend() = default;
  int ChannelOf(AudioVoice voice) const;
  const Chunk& ChunkOf(const AudioClip& clip);

  HeadlessAudioBackend _voices;
  std::unordered_map<std::string, std::unique_ptr<Chunk>> _chunks;  // by file path
  std::vector<AudioVoice> _channelVoice = std::vector<AudioVoice>(Channels, 0);
};

}  // namespace Engine
