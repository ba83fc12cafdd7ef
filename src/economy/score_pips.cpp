/*
 * Draws a score as a row of filled and empty pips and flashes a callout on scoring hits. Awake
 * subscribes to the score channel; each raise repaints the pips, and a positive score also shows
 * the callout and schedules CalloutDue to hide it. A generation counter ties each scheduled hiding
 * to the callout that asked for it.
 */
#include "economy/score_pips.h"

#include <string>

#include "platform/assets/type_builder.h"
#include "platform/rx/scheduler.h"

namespace AppAssets::Scripts {

void ScorePips::Awake() {
  ShowScore(0);
  // The authored colours must be read before ShowCallout(false), which overwrites the alpha of the
  // same elements.
  if (const Engine::TextLabel* text = calloutText.Get()) textColor = text->color;
  if (const Engine::Image* backing = calloutBacking.Get()) backingColor = backing->color;
  ShowCallout(false);
  if (const Corvane::IntGameEvent* channel = onScored.Get()) {
    const Engine::Ref<ScorePips> self(*this);
    channel
        ->Subscribe([self](const std::int32_t& score) {
          // The handler holds a reference rather than a bare this, so a raise that finds the row
          // destroyed does nothing.
          ScorePips* row = self.Get();
          if (!row) return;
          row->ShowScore(score);
          // A score of 0 or less, such as a reset, repaints the pips without a callout; one
          // already showing runs out its time.
          if (score <= 0) return;
          row->ShowCallout(true);
          // With calloutSeconds 1.2, hits at 0.0 s and 0.5 s schedule generations 1 and 2. At 1.2
          // s generation 1 no longer matches and is ignored; at 1.7 s generation 2 hides the
          // callout.
          Engine::Rx::Scheduler::Current().Schedule(row->calloutSeconds, *row, &ScorePips::CalloutDue,
                                                    ++row->calloutGeneration);
        })
        .AddTo(GetSceneObject());
  }
}

void ScorePips::ShowScore(std::int32_t score) {
  shown = score;
  for (std::size_t i = 0; i < pips.size(); ++i) {
    // Score 2 fills pips 0 and 1. A score above the number of pips fills them all, a negative one
    // fills none, and an unset pip is skipped.
    if (Engine::Image* pip = pips[i].Get()) pip->SetColor(static_cast<std::int32_t>(i) < score ? filledColor : emptyColor);
  }
}

void ScorePips::ShowCallout(bool show) {
  calloutShown = show;
  const auto faded = [show](Engine::Color color) {
    if (!show) color.a = 0.0f;
    return color;
  };
  if (Engine::TextLabel* text = calloutText.Get()) text->color = faded(textColor);
  if (Engine::Image* backing = calloutBacking.Get()) backing->SetColor(faded(backingColor));
}

void ScorePips::CalloutDue(Engine::Object& owner, std::uint32_t generation) {
  // The cast holds because Schedule is given the row itself as owner.
  ScorePips& row = static_cast<ScorePips&>(owner);
  if (generation == row.calloutGeneration) row.ShowCallout(false);
}

namespace {

const Engine::TypeRegistration registration([] {
  Engine::RegisterComponent<ScorePips>("ScorePips")
      .Summary(
          "One side's score in the HUD: of pips, the first score are drawn in filledColor and the rest in "
          "emptyColor, updated at each raise of onScored; calloutText and calloutBacking show in their own colours "
          "for calloutSeconds of game time after each scoring hit, and are clear (no alpha) otherwise.")
      .Field("onScored", &ScorePips::onScored)
      .Required()
      .Field("pips", &ScorePips::pips)
      .Field("filledColor", &ScorePips::filledColor)
      .Field("emptyColor", &ScorePips::emptyColor)
      .Field("calloutText", &ScorePips::calloutText)
      .Field("calloutBacking", &ScorePips::calloutBacking)
      .Field("calloutSeconds", &ScorePips::calloutSeconds)
      .Operation("ShowScore", &ScorePips::ShowScore)
      .Validate([](const ScorePips& row, Engine::ValidationContext& context) {
        if (row.pips.empty()) context.ErrorAt("/pips", "a score row needs at least one pip to show the score in");
      });
});

}  // namespace
}  // namespace AppAssets::Scripts
