#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/core/template.h"

// Places pooled hit effects: a splash where a card enters a target, and a pop at the target that
// swells and shrinks on some of the player's hits. Only the templates' names are used, as pool keys.
class VFXSpawner final : public Engine::Component {
public:
  // The pop's first child grows to this scale and back, over two legs of this many seconds.
  static constexpr float PopScale = 1.0f;
  static constexpr float PopLegSeconds = 0.7f;

  // The most recently enabled spawner; never cleared, empty once it is destroyed.
  static inline Engine::Ref<VFXSpawner> Instance;

  // The splash; it deactivates itself once it has played, which hands it back to the pool.
  Engine::Ref<Engine::Template> bottleSplashVFX;
  // Optional: the splash of the opponent's scoring hits, seen from behind the board, so larger.
  Engine::Ref<Engine::Template> opponentSplashVFX;
  // The pop; its first child is the part that is scaled.
  Engine::Ref<Engine::Template> popTemplate;

  void OnEnable() override;

  // A splash from the pool at `origin`, left to itself.
  void PlayBottleSplashVFX(const Engine::Vector3& origin);
  // The opponent's scoring splash, or the ordinary one when there is none.
  void PlayOpponentSplashVFX(const Engine::Vector3& origin);
  // A pop from the pool at `origin`: its first child scales to 1 and back to its template scale
  // (quartic in and out, 1.4 seconds of game time), then the pop is deactivated, back to the pool.
  void SpawnPop(const Engine::Vector3& origin);
};
