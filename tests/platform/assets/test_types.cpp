/*
 * Registers the loader tests' types under the names JSON uses for them and owns the one list that
 * their methods write to. A namespace-scope registration object is handed a lambda that maps each
 * name to a member pointer.
 */
#include "test_types.h"

#include "platform/assets/type_builder.h"

namespace AssetTests {

std::vector<std::string>& Calls() {
  // Built on the first call, so code that runs during static initialization can use it too.
  // Callers share this one vector, and entries stay until a caller removes them.
  static std::vector<std::string> calls;
  return calls;
}

namespace {

const Engine::TypeRegistration registration([] {
  using namespace Engine;
  // Joker is the third name but has the value 7, so a name's place in the list can't stand in for
  // its value.
  RegisterEnum<Suit>("TestSuit", {{"Hearts", 0}, {"Spades", 1}, {"Joker", 7}});
  RegisterRecord<Reward>("TestReward").Field("coins", &Reward::coins).Field("decks", &Reward::decks);
  RegisterDataAsset<Early>("TestEarly").Field("late", &Early::late).Operation("Meet", &Early::Meet);
  RegisterDataAsset<Late>("TestLate");
  // Shuffle and Draw are each registered twice under one name. Their overloads differ in the
  // number of arguments: none or one for Shuffle, two or one for Draw.
  RegisterDataAsset<Deck>("TestDeck")
      .Field("count", &Deck::count)
      .Field("suit", &Deck::suit)
      .Field("next", &Deck::next)
      .Field("cardTemplate", &Deck::cardTemplate)
      .Field("rewards", &Deck::rewards)
      .Field("onEmpty", &Deck::onEmpty)
      .Operation("Shuffle", &Deck::Shuffle)
      .Operation("Shuffle", &Deck::ShuffleTimes)
      .Operation("Deal", &Deck::Deal)
      .Operation("Draw", &Deck::Draw)
      .Operation("Draw", &Deck::DrawAll);
  // Required() applies to the field just before it, here deck. Both Score operations take one
  // argument, so only its type, text or number, tells them apart.
  RegisterComponent<Thrower>("TestThrower")
      .Field("flag", &Thrower::flag)
      .Field("tiny", &Thrower::tiny)
      .Field("small", &Thrower::small)
      .Field("number", &Thrower::number)
      .Field("big", &Thrower::big)
      .Field("speed", &Thrower::speed)
      .Field("precise", &Thrower::precise)
      .Field("label", &Thrower::label)
      .Field("aim", &Thrower::aim)
      .Field("offset", &Thrower::offset)
      .Field("weights", &Thrower::weights)
      .Field("spin", &Thrower::spin)
      .Field("tint", &Thrower::tint)
      .Field("shade", &Thrower::shade)
      .Field("letter", &Thrower::letter)
      .Field("switches", &Thrower::switches)
      .Field("suit", &Thrower::suit)
      .Field("steps", &Thrower::steps)
      .Field("reward", &Thrower::reward)
      .Field("deck", &Thrower::deck)
      .Required()
      .Field("target", &Thrower::target)
      .Field("partner", &Thrower::partner)
      .Field("hand", &Thrower::hand)
      .Field("cardTemplate", &Thrower::cardTemplate)
      .Field("onThrow", &Thrower::onThrow)
      .Field("onScore", &Thrower::onScore)
      .Operation("Hit", &Thrower::Hit)
      .Operation("Score", &Thrower::ScoreNamed)
      .Operation("Score", &Thrower::Score)
      .Operation("Aim", &Thrower::Aim)
      .Operation("Greet", &Thrower::Greet);
});

}  // namespace
}  // namespace AssetTests
