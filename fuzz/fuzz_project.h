#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/assets/project_settings.h"
#include "platform/assets/read_context.h"
#include "platform/core/component.h"
#include "platform/core/data_asset.h"
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/core/response_list.h"
#include "platform/core/scene_object.h"
#include "platform/core/template.h"
#include "platform/core/transform.h"

// Types and a small fixed project for the loader fuzz target. Between them the types have a field
// of every authored kind, so every codec sees fuzzed input.
namespace LoaderFuzz {

enum class Suit : std::int8_t { Hearts = 0, Spades = 1, Clubs = 2, Diamonds = 3, Joker = -1 };
// Wide values on an unsigned base: names and numbers near both ends of int64.
enum class Flags : std::uint64_t { None = 0, First = 1, Top = 1ull << 63 };

class Config;

struct Cost {
  std::int16_t amount = 0;
  Suit suit = Suit::Hearts;
};

// A record with a nested record, arrays and a reference.
struct Stats {
  std::int32_t power = 1;
  float weight = 0.5f;
  std::vector<std::uint8_t> steps;
  Engine::Color tint;
  Cost cost;
  std::vector<Cost> extra;
  Engine::Ref<Config> config;
};

// Every scalar kind, arrays, records and each kind of reference a data asset can hold.
class Config final : public Engine::DataAsset {
public:
  bool flag = false;
  std::int8_t tiny = 0;
  std::uint8_t small = 0;
  std::int16_t shortValue = 0;
  std::uint16_t unsignedShort = 0;
  std::int32_t count = 0;
  std::uint32_t unsignedCount = 0;
  std::int64_t big = 0;
  std::uint64_t unsignedBig = 0;
  float ratio = 1.0f;
  double precise = 0.25;
  std::string label;
  Engine::Vector2 offset{0.0f};
  Engine::Vector3 origin{0.0f};
  Engine::Vector4 bounds{0.0f};
  Engine::Quaternion facing = Engine::IdentityRotation();
  Engine::Color tint;
  Suit suit = Suit::Spades;
  Flags flags = Flags::None;
  std::vector<std::int32_t> levels;
  std::vector<std::string> names;
  Stats stats;
  std::vector<Stats> statList;
  Engine::Ref<Config> next;
  Engine::Ref<Engine::DataAsset> anyAsset;
  Engine::Ref<Engine::Template> prefab;
  Engine::ResponseList<> onReset;
  Engine::ResponseList<std::int32_t> onScore;

  // Operations only change state that nothing reads back, so fuzzed calls cannot make later
  // inputs behave differently.
  void Reset() { ++_calls; }
  void AddScore(std::int32_t points) { _calls += static_cast<std::uint64_t>(points); }
  void SetLabel(const std::string& text) { _calls += text.size(); }

private:
  std::uint64_t _calls = 0;
};

class Rules final : public Engine::DataAsset {
public:
  std::int32_t rounds = 3;
  Engine::Ref<Config> config;
  std::vector<Engine::Color> colors;
  std::vector<Engine::Ref<Config>> configs;
};

class Marker final : public Engine::Component {
public:
  std::uint16_t value = 0;
  void Ping() { ++pings; }
  int pings = 0;
};

// Every kind of field a component can hold, with operations of none and one argument for the
// response lists to call.
class Card final : public Engine::Component {
public:
  std::int32_t power = 0;
  float speed = 1.0f;
  double weight = 2.0;
  std::string title;
  bool visible = true;
  Suit suit = Suit::Clubs;
  Engine::Color tint;
  Engine::Quaternion spin = Engine::IdentityRotation();
  Engine::Vector2 offset{0.0f};
  Engine::Vector3 home{0.0f};
  Engine::Vector4 area{0.0f};
  Stats stats;
  Engine::Ref<Engine::SceneObject> target;
  std::vector<Engine::Ref<Engine::SceneObject>> targets;
  Engine::Ref<Card> peer;
  Engine::Ref<Marker> marker;
  Engine::Ref<Engine::Component> anyComponent;
  Engine::Ref<Engine::Transform> pivot;
  Engine::Ref<Config> config;
  Engine::Ref<Rules> rules;
  Engine::Ref<Engine::Template> prefab;
  Engine::ResponseList<> onClick;
  Engine::ResponseList<float> onValue;
  Engine::ResponseList<std::int32_t> onPower;

  void Awake() override { ++lifecycleCalls; }
  void OnEnable() override { ++lifecycleCalls; }
  void Start() override { ++lifecycleCalls; }

  void Flip() { visible = !visible; }
  void SetPower(std::int32_t value) { power = value; }
  void SetSpeed(float value) { speed = value; }
  void SetTitle(const std::string& text) { title = text; }
  void MoveTo(const Engine::Vector3& position) { GetTransform().SetLocalPosition(position); }
  void Paint(const Engine::Color& color) { tint = color; }
  // Destroys its own object at the end of the frame, while response lists may still point at it.
  void Vanish();

  int lifecycleCalls = 0;
};

// The project a fuzzed file is read against: two data asset types with a few assets, a template
// whose root has components that refer into its own tree, and project settings with extra tags
// and layers. Built once; aborts when the fixed files themselves do not load.
class FixedProject final : public Engine::ReferenceResolver {
public:
  static FixedProject& Instance();

  Engine::Object* FindAsset(std::string_view name) const override;
  Engine::Template* FindTemplate(std::string_view name) const override;
  Engine::SceneObject* FindObject(std::string_view) const override { return nullptr; }

  const Engine::ProjectSettings& Settings() const { return _settings; }

private:
  FixedProject();

  Engine::ProjectSettings _settings;
  std::map<std::string, std::unique_ptr<Engine::DataAsset>, std::less<>> _assets;
  std::map<std::string, std::unique_ptr<Engine::Template>, std::less<>> _templates;
};

// Resolves one extra asset by name on top of another resolver, so a fuzzed data asset can refer to
// itself the way a file can name its own asset.
class WithAsset final : public Engine::ReferenceResolver {
public:
  WithAsset(const Engine::ReferenceResolver& inner, std::string name, Engine::Object& asset)
      : _inner(inner), _name(std::move(name)), _asset(asset) {}
  Engine::Object* FindAsset(std::string_view name) const override {
    return name == _name ? &_asset : _inner.FindAsset(name);
  }
  Engine::Template* FindTemplate(std::string_view name) const override { return _inner.FindTemplate(name); }
  Engine::SceneObject* FindObject(std::string_view id) const override { return _inner.FindObject(id); }

private:
  const Engine::ReferenceResolver& _inner;
  std::string _name;
  Engine::Object& _asset;
};

}  // namespace LoaderFuzz
