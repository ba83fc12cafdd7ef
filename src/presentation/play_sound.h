#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/media/audio_clip.h"
#include "platform/media/audio_source.h"

namespace BraskFramework::Game::Sound {

// Plays one-shot clips on its own source under the persisted sound switch ("sound-enabled":
// 0 on, anything else off, absent on). Flipping the switch on any of them mutes or unmutes every
// PlaySound's source at once; one created later follows the stored value.
class PlaySound final : public Engine::Component {
public:
  static constexpr const char* soundKey = "sound-enabled";

  std::vector<Engine::Ref<Engine::AudioClip>> sounds;
  Engine::Ref<Engine::AudioSource> source;

  // Brings the source's mute in line with the switch and stores the switch back as 0 or 1.
  void Awake() override;

  bool IsActive() const;
  void EnableSound();
  void DisableSound();

  // One-shots on the source: they overlap what it plays, silently while it is muted. An index
  // outside sounds, or an empty list, plays nothing.
  void PlayRandom();
  void PlaySoundAtIndex(std::int32_t index);
  void PlaySoundByClip(Engine::Ref<Engine::AudioClip> clip);
};

}  // namespace BraskFramework::Game::Sound
