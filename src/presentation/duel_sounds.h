#pragma once

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/media/audio_clip.h"
#include "presentation/play_sound.h"

// The sounds of play: a throw's whoosh, the blade's cut, a scoring hit's thud with its splash.
// The player's side plays on `player`, the opponent's on `opponent` (authored a little quieter);
// both are PlaySound sources, so the sound switch mutes them with the rest.
class DuelSounds final : public Engine::Component {
public:
  // The most recently enabled one; never cleared, empty once it is destroyed.
  static inline Engine::Ref<DuelSounds> Instance;

  Engine::Ref<BraskFramework::Game::Sound::PlaySound> player;
  Engine::Ref<BraskFramework::Game::Sound::PlaySound> opponent;
  Engine::Ref<Engine::AudioClip> throwSound;
  Engine::Ref<Engine::AudioClip> cutSound;
  Engine::Ref<Engine::AudioClip> hitSound;
  Engine::Ref<Engine::AudioClip> splashSound;

  void OnEnable() override;

  void PlayThrow(bool byOpponent);
  // A part cut in two; the cut is nobody's side, so it plays on the player's source.
  void PlayCut();
  // A card that stuck in a base part and scored.
  void PlayHit(bool byOpponent);

private:
  BraskFramework::Game::Sound::PlaySound* Side(bool byOpponent) const;
};
