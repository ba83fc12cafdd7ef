/*
 * Plays one-shot clips on an audio source and keeps the game-wide sound switch, which lives in the
 * save store under soundKey. Awake brings the source in line with the stored switch; EnableSound
 * and DisableSound change the sources at once and then the store, which sources waking later read.
 */
#include "presentation/play_sound.h"

#include "platform/assets/type_builder.h"
#include "platform/core/random.h"
#include "platform/core/runtime.h"
#include "platform/store/save_store.h"

namespace BraskFramework::Game::Sound {

void PlaySound::Awake() {
  const bool on = IsActive();
  if (Engine::AudioSource* audio = source.Get()) audio->SetMute(!on);
  // Stored back as 0 or 1 once: the game has several sources, and the first to wake writes it.
  Engine::SaveStore& store = Engine::SaveStore::Current();
  // Other values are folded to 0 or 1: a stored 5 reads as off and becomes 1, an absent key reads
  // as on and is written as 0, and a stored 0 or 1 is left alone.
  const int value = on ? 0 : 1;
  if (!store.HasKey(soundKey) || store.GetInt(soundKey, 0) != value) store.SetInt(soundKey, value);
}

bool PlaySound::IsActive() const { return Engine::SaveStore::Current().GetInt(soundKey, 0) == 0; }

namespace {

// The switch is one for the whole game: the duel's sources and the stingers' alike.
void MuteAll(bool muted) {
  Engine::ForEachObjectOfType<PlaySound>([muted](PlaySound& sound) {
    if (Engine::AudioSource* audio = sound.source.Get()) audio->SetMute(muted);
  });
}

}  // namespace

void PlaySound::EnableSound() {
  if (Engine::AudioSource* audio = source.Get()) audio->SetMute(false);
  MuteAll(false);
  Engine::SaveStore::Current().SetInt(soundKey, 0);
}

void PlaySound::DisableSound() {
  if (Engine::AudioSource* audio = source.Get()) audio->SetMute(true);
  MuteAll(true);
  Engine::SaveStore::Current().SetInt(soundKey, 1);
}

void PlaySound::PlayRandom() {
  // An empty list leaves no index to draw from.
  if (sounds.empty()) return;
  PlaySoundAtIndex(Engine::Random::Range(0, static_cast<int>(sounds.size())));
}

void PlaySound::PlaySoundAtIndex(std::int32_t index) {
  // With three sounds, index 2 plays while 3 and -1 are ignored. The sign is tested before the
  // cast to an unsigned type.
  if (index < 0 || static_cast<std::size_t>(index) >= sounds.size()) return;
  PlaySoundByClip(sounds[static_cast<std::size_t>(index)]);
}

void PlaySound::PlaySoundByClip(Engine::Ref<Engine::AudioClip> clip) {
  // The switch is not read here: a clip is silenced by the mute set on the source, so code that
  // writes the key directly must also set the mute.
  if (Engine::AudioSource* audio = source.Get()) audio->PlayOneShot(clip);
}

namespace {

const Engine::TypeRegistration registration([] {
  Engine::RegisterComponent<PlaySound>("PlaySound")
      .Summary(
          "One-shot sounds on source under the switch \"sound-enabled\" (0 on, anything else off, absent on); "
          "when created it mutes or unmutes source by the switch and stores the switch back as 0 or 1; Enable and "
          "DisableSound mute or unmute every PlaySound's source.")
      .Field("sounds", &PlaySound::sounds)
      .Field("source", &PlaySound::source)
      .Required()
      .Operation("EnableSound", &PlaySound::EnableSound)
      .Operation("DisableSound", &PlaySound::DisableSound)
      .Operation("PlayRandom", &PlaySound::PlayRandom)
      .Operation("PlaySoundAtIndex", &PlaySound::PlaySoundAtIndex)
      .Operation("PlaySoundByClip", &PlaySound::PlaySoundByClip);
});

}  // namespace
}  // namespace BraskFramework::Game::Sound
