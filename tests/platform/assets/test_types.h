/*
 * Gives the loader tests a data asset and a component whose fields span numbers, text, vectors,
 * colours, records, references and response lists. The methods of Deck and Thrower only add a line
 * to the shared Calls() list, so a test can read which one ran, on what, with which arguments and
 * in what order. Early and Late form a second pair, for a reference to a type that is registered
 * later.
 */
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/data_asset.h"
#include "platform/core/math.h"
#include "platform/core/response_list.h"
#include "platform/core/scene_object.h"
#include "platform/core/template.h"

// Small registered types for the loader tests: one of every field kind.
namespace AssetTests {

enum class Suit { Hearts = 0, Spades = 1, Joker = 7 };

// Reward refers to Deck, and Deck holds Rewards by value, so one of the two names has to be
// declared ahead.
class Deck;

struct Reward {
  int coins = 0;
  std::vector<Engine::Ref<Deck>> decks;
};

// Everyone hears about calls and loaded hooks through this list.
std::vector<std::string>& Calls();

class Deck final : public Engine::DataAsset {
public:
  int count = 52;
  Suit suit = Suit::Hearts;
  Engine::Ref<Deck> next;
  Engine::Ref<Engine::Template> cardTemplate;
  std::vector<Reward> rewards;
  Engine::ResponseList<> onEmpty;

  void OnLoaded() override { Calls().push_back("loaded " + Name()); }
  void Shuffle() { Calls().push_back(Name() + ".Shuffle"); }
  // The count keeps this apart from the plain overload: a deck named Main adds "Main.Shuffle 3"
  // here and "Main.Shuffle" there.
  void ShuffleTimes(int times) { Calls().push_back(Name() + ".Shuffle " + std::to_string(times)); }
  void Deal(int cards, const std::string& to) { Calls().push_back(Name() + ".Deal " + std::to_string(cards) + " " + to); }
  void Draw(int cards, const std::string& to) { Calls().push_back(Name() + ".Draw " + std::to_string(cards) + " " + to); }
  void DrawAll(const std::string& to) { Calls().push_back(Name() + ".Draw all " + to); }
};

// Many fields start at something other than zero, such as 7 for small, so a field left alone
// differs from one set to zero.
class Thrower final : public Engine::Component {
public:
  bool flag = false;
  std::int8_t tiny = -1;
  std::uint16_t small = 7;
  std::int32_t number = 3;
  std::int64_t big = 1;
  float speed = 2.5f;
  double precise = 0.125;
  std::string label = "thrower";
  Engine::Vector2 aim{0.0f, 1.0f};
  Engine::Vector3 offset{0.0f};
  Engine::Vector4 weights{1.0f, 0.0f, 0.0f, 0.0f};
  Engine::Quaternion spin = Engine::IdentityRotation();
  Engine::Color tint{1.0f, 1.0f, 1.0f, 1.0f};
  Engine::Color32 shade;
  char16_t letter = u'a';
  std::vector<bool> switches;
  Suit suit = Suit::Spades;
  std::vector<float> steps;
  Reward reward;
  Engine::Ref<Deck> deck;
  Engine::Ref<Engine::SceneObject> target;
  Engine::Ref<Thrower> partner;
  Engine::Ref<Engine::Transform> hand;
  Engine::Ref<Engine::Template> cardTemplate;
  Engine::ResponseList<> onThrow;
  Engine::ResponseList<int> onScore;

  void Hit() { Calls().push_back(GetSceneObject().Name() + ".Hit"); }
  void Score(int points) { Calls().push_back(GetSceneObject().Name() + ".Score " + std::to_string(points)); }
  void ScoreNamed(const std::string& by) { Calls().push_back(GetSceneObject().Name() + ".Score by " + by); }
  // Records x alone, with the six decimals of std::to_string: 1.5 becomes "1.500000".
  void Aim(Engine::Vector3 at) { Calls().push_back(GetSceneObject().Name() + ".Aim " + std::to_string(at.x)); }
  // Names the object it is given and whether that object is in a scene.
  void Greet(Engine::Ref<Engine::SceneObject> other) {
    // Null when the reference is empty; the line then ends in "nobody outside any scene".
    Engine::SceneObject* met = other.Get();
    Calls().push_back(GetSceneObject().Name() + ".Greet " + (met ? met->Name() : "nobody") +
                      (met && met->GetScene() ? " in a scene" : " outside any scene"));
  }
};

class Late;

// Registered before the type its field and operation refer to, as types of different files may be.
class Early final : public Engine::DataAsset {
public:
  Engine::Ref<Late> late;
  // Overwrites the same field that loading fills, so late shows whichever came last.
  void Meet(Engine::Ref<Late> other) { late = other; }
};

class Late final : public Engine::DataAsset {};

}  // namespace AssetTests
