/*
 * Turns moments of play into one-shot clips: each Play method asks Side for a source and hands it
 * the clips authored for that moment. Volume and muting belong to the sources, so nothing here
 * looks at the sound switch.
 */
#include "presentation/duel_sounds.h"

#include "platform/assets/type_builder.h"

using BraskFramework::Game::Sound::PlaySound;

void DuelSounds::OnEnable() { Instance = this; }

PlaySound* DuelSounds::Side(bool byOpponent) const {
  // A scene without an opponent's source plays both sides on the player's.
  PlaySound* side = byOpponent ? opponent.Get() : nullptr;
  // Null only when the player's source is empty too, which is why callers check the result and
  // stay silent then.
  return side ? side : player.Get();
}

void DuelSounds::PlayThrow(bool byOpponent) {
  if (PlaySound* side = Side(byOpponent)) side->PlaySoundByClip(throwSound);
}

void DuelSounds::PlayCut() {
  if (PlaySound* side = Side(false)) side->PlaySoundByClip(cutSound);
}

// Side is asked once, so the thud and its splash come from the same source.
void DuelSounds::PlayHit(bool byOpponent) {
  PlaySound* side = Side(byOpponent);
  if (!side) return;
  side->PlaySoundByClip(hitSound);
  side->PlaySoundByClip(splashSound);
}

namespace {

const Engine::TypeRegistration registration([] {
  Engine::RegisterComponent<DuelSounds>("DuelSounds")
      .Summary(
          "The sounds of play: throwSound at each throw, cutSound when a part is cut in two, hitSound with "
          "splashSound at each scoring hit; the player's side on player, the opponent's on opponent (else on "
          "player), both PlaySound sources under the sound switch.")
      .Field("player", &DuelSounds::player)
      .Required()
      .Field("opponent", &DuelSounds::opponent)
      .Field("throwSound", &DuelSounds::throwSound)
      .Required()
      .Field("cutSound", &DuelSounds::cutSound)
      .Required()
      .Field("hitSound", &DuelSounds::hitSound)
      .Required()
      .Field("splashSound", &DuelSounds::splashSound)
      .Required()
      .Operation("PlayThrow", &DuelSounds::PlayThrow)
      .Operation("PlayCut", &DuelSounds::PlayCut)
      .Operation("PlayHit", &DuelSounds::PlayHit);
});

}  // namespace
