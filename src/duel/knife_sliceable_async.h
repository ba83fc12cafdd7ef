#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/assets/authoring_only.h"
#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/slicing/knife.h"
#include "platform/slicing/slicer.h"
#include "session/game_manager.h"

// A target part that a card's blade cuts: a "Slicer" collider entering it asks, one frame later,
// for a cut through the blade's position at the part's height. Base parts are never cut; a card
// sticks in them instead.
class KnifeSliceableAsync final : public Engine::Component {
public:
  // Authored. gameManager and knife are kept for authored data; the knife that cuts is always
  // the entering card's.
  Engine::AuthoringOnly<Engine::Ref<BraskGame::GameManager>> gameManager;
  bool isBaseObject = false;
  Engine::AuthoringOnly<Engine::Ref<Engine::Knife>> knife;
  // Whether a card that cuts this part is stopped by it (a crate, a full bottle), so the part
  // shields what stands behind it; off, the card cuts it and flies on.
  bool stopsCards = true;

  bool IsBaseObject() const { return isBaseObject; }
  bool StopsCards() const { return stopsCards; }

  // Finds the cutting entry point on this part or its ancestors.
  void Start() override;
  void OnTriggerEnter(Engine::Collider& other) override;

  // Waits one frame, then asks for the cut along the plane through GetCollisionPoint(knife) with
  // normal forward × the blade's direction, by the knife's pass. Without an entry point it asks
  // for nothing.
  void Slice(Engine::Ref<Engine::Knife> knife);
  // The knife's origin raised or lowered to this part's height.
  Engine::Vector3 GetCollisionPoint(const Engine::Knife& knife) const;

private:
  static void SliceWaiting(Engine::Object& owner, std::uint32_t);
  void SliceNow(const Engine::Knife& knife);

  // Blades whose cut waits for the next frame, oldest first: a ring with room for the few a part
  // sees at once, and beyond it a list that play never needs.
  std::array<Engine::Ref<Engine::Knife>, 4> _cutters;
  std::size_t _firstCutter = 0;
  std::size_t _waitingCutters = 0;
  std::vector<Engine::Ref<Engine::Knife>> _moreCutters;

  // The component implementing the kit's sliceable interface.
  Engine::Ref<Engine::Component> _sliceableAsync;
};
