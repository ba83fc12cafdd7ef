/*
 * Registers the fuzz types under the names that JSON documents use, then builds one small project
 * in memory from JSON literals for fuzzed input to refer to. The registrations run during static
 * initialisation, and the project is built on the first call to Instance(), which has to come
 * after them. The project owns its assets and templates in maps keyed by file name. While it is
 * being built it already acts as the resolver for its own files, so the order of the loading
 * passes decides which names can be found.
 */
#include "fuzz_project.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

#include "platform/assets/data_asset_reader.h"
#include "platform/assets/json_file.h"
#include "platform/assets/object_tree.h"
#include "platform/assets/type_builder.h"
#include "platform/core/runtime.h"

namespace LoaderFuzz {

using namespace Engine;

void Card::Vanish() { Engine::Destroy(GetSceneObject()); }

namespace {

const TypeRegistration registration([] {
  RegisterEnum<Suit>("Suit", {{"Hearts", 0}, {"Spades", 1}, {"Clubs", 2}, {"Diamonds", 3}, {"Joker", -1}});
  // Enum numbers are passed as int64, so Top (1ull << 63) goes in as -9223372036854775808. The bit
  // pattern is the same, and casting back to the unsigned base gives Top again.
  RegisterEnum<Flags>("Flags", {{"None", 0}, {"First", 1}, {"Top", static_cast<std::int64_t>(Flags::Top)}});

  RegisterRecord<Cost>("Cost").Field("amount", &Cost::amount).Field("suit", &Cost::suit);
  RegisterRecord<Stats>("Stats")
      .Field("power", &Stats::power)
      .Field("weight", &Stats::weight)
      .Field("steps", &Stats::steps)
      .Field("tint", &Stats::tint)
      .Field("cost", &Stats::cost)
      .Field("extra", &Stats::extra)
      .Field("config", &Stats::config);

  // The private call counter is left out, so a document cannot set it; only the three operations
  // change it.
  RegisterDataAsset<Config>("Config")
      .Field("flag", &Config::flag)
      .Field("tiny", &Config::tiny)
      .Field("small", &Config::small)
      .Field("shortValue", &Config::shortValue)
      .Field("unsignedShort", &Config::unsignedShort)
      .Field("count", &Config::count)
      .Field("unsignedCount", &Config::unsignedCount)
      .Field("big", &Config::big)
      .Field("unsignedBig", &Config::unsignedBig)
      .Field("ratio", &Config::ratio)
      .Field("precise", &Config::precise)
      .Field("label", &Config::label)
      .Field("offset", &Config::offset)
      .Field("origin", &Config::origin)
      .Field("bounds", &Config::bounds)
      .Field("facing", &Config::facing)
      .Field("tint", &Config::tint)
      .Field("suit", &Config::suit)
      .Field("flags", &Config::flags)
      .Field("levels", &Config::levels)
      .Field("names", &Config::names)
      .Field("stats", &Config::stats)
      .Field("statList", &Config::statList)
      .Field("next", &Config::next)
      .Field("anyAsset", &Config::anyAsset)
      .Field("prefab", &Config::prefab)
      .Field("onReset", &Config::onReset)
      .Field("onScore", &Config::onScore)
      .Operation("Reset", &Config::Reset)
      .Operation("AddScore", &Config::AddScore)
      .Operation("SetLabel", &Config::SetLabel);
  RegisterDataAsset<Rules>("Rules")
      .Field("rounds", &Rules::rounds)
      .Field("config", &Rules::config)
      .Field("colors", &Rules::colors)
      .Field("configs", &Rules::configs);

  RegisterComponent<Marker>("Marker").Field("value", &Marker::value).Operation("Ping", &Marker::Ping);
  // lifecycleCalls is not registered and stays out of reach of a document. The operations take no
  // argument or one, to match the response lists: Flip fits onClick, SetSpeed fits the float of
  // onValue and SetPower the int32 of onPower.
  RegisterComponent<Card>("Card")
      .Field("power", &Card::power)
      .Field("speed", &Card::speed)
      .Field("weight", &Card::weight)
      .Field("title", &Card::title)
      .Field("visible", &Card::visible)
      .Field("suit", &Card::suit)
      .Field("tint", &Card::tint)
      .Field("spin", &Card::spin)
      .Field("offset", &Card::offset)
      .Field("home", &Card::home)
      .Field("area", &Card::area)
      .Field("stats", &Card::stats)
      .Field("target", &Card::target)
      .Field("targets", &Card::targets)
      .Field("peer", &Card::peer)
      .Field("marker", &Card::marker)
      .Field("anyComponent", &Card::anyComponent)
      .Field("pivot", &Card::pivot)
      .Field("config", &Card::config)
      .Field("rules", &Card::rules)
      .Field("prefab", &Card::prefab)
      .Field("onClick", &Card::onClick)
      .Field("onValue", &Card::onValue)
      .Field("onPower", &Card::onPower)
      .Operation("Flip", &Card::Flip)
      .Operation("SetPower", &Card::SetPower)
      .Operation("SetSpeed", &Card::SetSpeed)
      .Operation("SetTitle", &Card::SetTitle)
      .Operation("MoveTo", &Card::MoveTo)
      .Operation("Paint", &Card::Paint)
      .Operation("Vanish", &Card::Vanish);
});

// The name is both the key in the project's maps and the file name shown in load reports, so it
// must be unique within its table.
struct AssetFile {
  const char* name;
  const char* text;
};

// Assets that refer to each other and to the template, as a project's data folder does.
const AssetFile kAssets[] = {
    {"Config", R"({"type": "Config", "flag": true, "count": 7, "label": "base", "next": "@Config2",
                   "prefab": "prefab:Card", "stats": {"power": 3, "extra": [{"amount": 2, "suit": "Clubs"}]}})"},
    {"Config2", R"({"type": "Config", "label": "second", "next": "@Config",
                    "onReset": [{"target": "@Config", "call": "Reset"}]})"},
    {"Rules", R"({"type": "Rules", "rounds": 5, "config": "@Config", "configs": ["@Config", "@Config2"]})"},
};

// A template whose components point into its own tree, so copies of it exercise remapping.
const AssetFile kTemplates[] = {
    {"Card", R"({"objects": [
      {"id": "card", "tag": "Card", "layer": "Card", "components": [
        {"type": "Card", "title": "template", "target": "#blade", "peer": "#card/Card", "marker": "#blade/Marker",
         "pivot": "#blade/Transform", "config": "@Config", "targets": ["#card", "#blade"],
         "onClick": [{"target": "#blade", "call": "SetActive", "args": [false]}, {"target": "#card/Card", "call": "Flip"}],
         "onValue": [{"target": "#card/Card", "call": "SetSpeed"}]}]},
      {"id": "blade", "parent": "#card", "position": [0, 0.5, 0], "components": [{"type": "Marker", "value": 9}]}]})"},
    {"Empty", R"({"objects": [{"id": "empty"}]})"},
};

// Being noreturn, it lets the constructor dereference a document or asset straight after the check
// that calls it.
[[noreturn]] void FixedFileFailed(const char* name, const LoadReport& report) {
  std::fprintf(stderr, "loader_fuzz: the fixed project file %s does not load:\n%s\n", name, report.Format().c_str());
  std::abort();
}

}  // namespace

FixedProject& FixedProject::Instance() {
  // A function-local static is constructed once, even with several threads calling, and every
  // caller shares that instance.
  static FixedProject project;
  return project;
}

// Passing *this as the resolver from inside the constructor works because both maps are members
// and so already exist, empty, before the body runs. A lookup made too early finds nothing instead
// of touching unbuilt state.
FixedProject::FixedProject() {
  // The settings come before any file is read, because the Card template names the tag "Card" and
  // the layer "Card" and is read against them.
  _settings.scenes = {"Fuzz"};
  _settings.tags = {"Untagged", "Card", "Player"};
  _settings.layers[5] = "UI";
  _settings.layers[6] = "Card";

  // Assets first, then templates, then the assets' fields: the same order as the asset database.
  std::vector<std::pair<const AssetFile*, Json>> documents;
  // First pass: create each asset without resolving its references. Config and Config2 point at
  // each other, and Config also needs the Card template, which in turn needs Config, so no order
  // of complete loads would work. Once the bare objects are in the map, their addresses can be
  // handed out.
  for (const AssetFile& file : kAssets) {
    LoadReport report;
    std::optional<Json> document = ParseJson(file.text, file.name, report);
    if (!document) FixedFileFailed(file.name, report);
    std::unique_ptr<DataAsset> asset = CreateDataAsset(*document, file.name, file.name, report);
    if (!asset) FixedFileFailed(file.name, report);
    _assets.emplace(file.name, std::move(asset));
    // The parsed document is kept for the last pass, so the text is parsed once. The stored
    // pointer stays valid because kAssets is a static array.
    documents.emplace_back(&file, std::move(*document));
  }
  for (const AssetFile& file : kTemplates) {
    LoadReport report;
    std::optional<Json> document = ParseJson(file.text, file.name, report);
    ObjectTree tree;
    // A template is made from a single root, so the tree must have exactly one. Card passes with
    // two objects, since "blade" is a child of "card".
    if (!document || !ReadObjectTree(*document, file.name, report, *this, _settings, tree) || tree.roots.size() != 1) {
      FixedFileFailed(file.name, report);
    }
    auto made = std::make_unique<Template>(std::move(tree.roots.front()));
    // References use the file name, as in "prefab:Card", and not the id of the root object, which
    // is "card" here.
    made->SetName(file.name);
    _templates.emplace(file.name, std::move(made));
  }
  // Last pass: fill in the fields now that every asset and template can be found. at() cannot
  // miss, because each document kept here had its asset stored in the first pass.
  for (const auto& [file, document] : documents) {
    LoadReport report;
    if (!ReadDataAssetFields(document, *_assets.at(file->name), file->name, report, *this)) {
      FixedFileFailed(file->name, report);
    }
  }
}

// Returns null for an unknown name; otherwise the map keeps ownership and the pointer lives as
// long as the project. The map's std::less<> comparator allows the search by string_view without
// building a std::string.
Object* FixedProject::FindAsset(std::string_view name) const {
  auto it = _assets.find(name);
  return it == _assets.end() ? nullptr : it->second.get();
}

Template* FixedProject::FindTemplate(std::string_view name) const {
  auto it = _templates.find(name);
  return it == _templates.end() ? nullptr : it->second.get();
}

}  // namespace LoaderFuzz
