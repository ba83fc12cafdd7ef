#pragma once

#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/media/audio_backend.h"
#include "platform/media/audio_clip.h"

namespace Engine {

// Plays sounds on the current audio backend: its own clip with Play (one at a time, restarted by
// the next Play) and any number of overlapping one-shots. Muting and the volume apply at once to
// everything it plays, which goes on silently while muted. Stop, disabling and destruction end
// all of it.
class AudioSource final : public Component {
public:
  ~AudioSource() override;

  // Authored.
  Ref<AudioClip> clip;  // what Play plays
  float volume = 1.0f;  // 0..1
  bool mute = false;
  bool loop = false;  // whether Play's clip repeats until stopped

  void Play();
  void Stop();
  void PlayOneShot(const Ref<AudioClip>& oneShot);
  // A one-shot at this fraction of the source's volume.
  void PlayOneShotScaled(const Ref<AudioClip>& oneShot, float volumeScale);

  void SetMute(bool muted);
  void SetVolume(float value);
  void SetLoop(bool value) { loop = value; }
  // Whether Play's clip is still playing.
  bool IsPlaying() const;

  void Awake() override;
  void OnDisable() override;

private:
  struct OneShot {
    AudioVoice voice = 0;
    float scale = 1.0f;
  };

  AudioVoice StartVoice(const AudioClip& sound, float scale, bool looping, bool oneShot);
  float Volume(float scale) const;
  void Apply();

  AudioVoice _main = 0;
  std::vector<OneShot> _oneShots;
};

}  // namespace Engine
