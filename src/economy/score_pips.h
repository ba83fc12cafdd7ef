#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/ui/image.h"
#include "platform/ui/text_label.h"
#include "signals/game_event_base.h"

namespace AppAssets::Scripts {

// One side's score in the HUD: a row of pips, the first `score` of them filled, and a short
// callout shown at each of that side's scoring hits ("Opponent scores!").
class ScorePips final : public Engine::Component {
public:
  // Authored. The side's score channel (Character.onScored).
  Engine::Ref<Corvane::IntGameEvent> onScored;
  std::vector<Engine::Ref<Engine::Image>> pips;
  Engine::Color filledColor{1.0f, 1.0f, 1.0f, 1.0f};
  Engine::Color emptyColor{0.0f, 0.0f, 0.0f, 0.36f};
  // Optional: the callout's text and its backing, shown for calloutSeconds of game time after each
  // scoring hit and clear otherwise. They stay switched on, so the text is laid out once at the
  // start and a hit in play allocates nothing.
  Engine::Ref<Engine::TextLabel> calloutText;
  Engine::Ref<Engine::Image> calloutBacking;
  float calloutSeconds = 1.2f;

  // Shows no score and listens to the channel for the life of the object.
  void Awake() override;

  void ShowScore(std::int32_t score);
  std::int32_t Score() const { return shown; }
  bool IsCalloutShown() const { return calloutShown; }

private:
  static void CalloutDue(Engine::Object& owner, std::uint32_t generation);
  void ShowCallout(bool show);

  std::int32_t shown = 0;
  bool calloutShown = false;
  // The callout's colours as authored; hidden, the same with no alpha.
  Engine::Color textColor{1.0f, 1.0f, 1.0f, 1.0f};
  Engine::Color backingColor{0.0f, 0.0f, 0.0f, 0.0f};
  // Each callout's hiding is for that callout only: a later one keeps showing its full time.
  std::uint32_t calloutGeneration = 0;
};

}  // namespace AppAssets::Scripts
