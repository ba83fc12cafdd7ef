// Feeds arbitrary bytes to the scene, template and data asset loaders. The first byte picks the
// loader ('d' a data asset, 't' a template, anything else a scene); the rest is the file's text.
//
// A loader must never crash or trip a sanitizer, must refuse a file only with problems in the report
// (each naming the file and a place inside the document), and what it accepts must be usable:
// the tree matches the file, every field writes back in a form that reads back the same, copies
// are whole, and the scene loads, runs and unloads.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>

#include "fuzz_project.h"
#include "platform/assets/data_asset_reader.h"
#include "platform/assets/json_file.h"
#include "platform/assets/object_tree.h"
#include "platform/assets/quick_json.h"
#include "platform/assets/type_registry.h"
#include "platform/core/copy.h"
#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/core/scene.h"

using namespace Engine;
using LoaderFuzz::Card;
using LoaderFuzz::FixedProject;

namespace {

constexpr double kFrame = 1.0 / 60.0;
// LOADER_FUZZ_VERBOSE=1 prints why each input was refused, for checking that seeds load.
bool g_verbose = false;

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "loader_fuzz: %s\n", what.c_str());
  std::abort();
}

void Expect(bool ok, const char* what) {
  if (!ok) Fail(what);
}

// A refusal must say why, for this file, at a place that exists in the document (the key itself
// may be the missing thing, so its parent must exist).
void ExpectRefusal(const LoadReport& report, const std::string& file, const Json* document) {
  Expect(report.HasErrors(), "a file was refused with nothing in the report");
  if (g_verbose) std::fprintf(stderr, "loader_fuzz: refused:\n%s\n", report.Format().c_str());
  for (const LoadIssue& problem : report.Issues()) {
    if (problem.file != file) Fail("a problem names another file: " + problem.Format());
    if (problem.message.empty()) Fail("a problem without a message: " + problem.Format());
    if (problem.pointer.empty()) continue;
    if (problem.pointer[0] != '/') Fail("a problem's place is not a JSON pointer: " + problem.Format());
    if (!document) Fail("a problem points into a document that did not parse: " + problem.Format());
    try {
      const Json::json_pointer pointer(problem.pointer);
      if (!document->contains(pointer.parent_pointer())) Fail("a problem points outside the file: " + problem.Format());
    } catch (const Json::exception&) {
      Fail("a problem's place is not a valid JSON pointer: " + problem.Format());
    }
  }
}

using TreeResolver = ObjectTreeResolver;

// Every field of an accepted object writes a form that survives text, and that a fresh instance
// reads back without a problem and writes the same way (rotations go through Euler angles, so only
// their survival is checked).
void CheckFieldsRoundTrip(const Object& object, const ReferenceResolver& resolver, const std::string& file) {
  const TypeRegistry& registry = TypeRegistry::Instance();
  const TypeInfo* type = registry.TypeOf(object);
  Expect(type != nullptr, "a loaded object has no registered type");
  if (!type->create) return;
  std::unique_ptr<Object> fresh = type->create();
  for (const FieldInfo* field : registry.Fields(*type)) {
    const Json written = field->write(static_cast<const Object*>(&object));
    LoadReport parseReport;
    const std::optional<Json> reparsed = ParseJson(written.dump(), file, parseReport);
    if (!reparsed || *reparsed != written) {
      Fail(type->name + "." + field->name + " writes a value that does not survive as text: " + written.dump());
    }
    LoadReport report;
    ReadContext context(report, file, &resolver);
    field->read(static_cast<Object*>(fresh.get()), written, context);
    if (report.HasErrors()) {
      Fail(type->name + "." + field->name + " does not read back what it wrote (" + written.dump() +
           "): " + report.Format());
    }
    if (field->type.kind == FieldKind::Rotation) continue;
    const Json again = field->write(static_cast<const Object*>(fresh.get()));
    if (again != written) {
      Fail(type->name + "." + field->name + " reads " + written.dump() + " back as " + again.dump());
    }
  }
}

bool IsFinite(const float* values, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    if (!std::isfinite(values[i])) return false;
  }
  return true;
}

void ExpectRotation(const Quaternion& rotation, const char* what) {
  const float parts[4] = {rotation.x, rotation.y, rotation.z, rotation.w};
  if (!IsFinite(parts, 4) || std::abs(glm::length(rotation) - 1.0f) > 1e-3f) {
    Fail(std::string(what) + " is not a rotation: [" + std::to_string(rotation.x) + ", " + std::to_string(rotation.y) +
         ", " + std::to_string(rotation.z) + ", " + std::to_string(rotation.w) + "]");
  }
}

// What the loader accepted is a pose a frame can use: finite numbers and unit rotations.
void CheckPose(const SceneObject& object) {
  const Transform& transform = object.GetTransform();
  Expect(IsFinite(&transform.LocalPosition()[0], 3), "a loaded position is not finite");
  Expect(IsFinite(&transform.LocalScale()[0], 3), "a loaded scale is not finite");
  ExpectRotation(transform.LocalRotation(), "a loaded object's rotation");
  for (const Card* card : object.GetComponents<Card>()) ExpectRotation(card->spin, "Card.spin");
}

std::size_t CountObjects(const SceneObject& root, std::size_t& components) {
  std::size_t objects = 0;
  root.VisitTree([&](SceneObject& object) {
    ++objects;
    components += object.Components().size();
  });
  return objects;
}

// The accepted tree is detached and matches the file: ids, parents, switches and components.
void CheckTree(const ObjectTree& tree, const Json& document) {
  std::set<const SceneObject*> seen;
  for (const auto& root : tree.roots) {
    Expect(root != nullptr, "an empty root");
    Expect(root->Parent() == nullptr, "a root has a parent");
    Expect(root->GetScene() == nullptr && !root->IsLive(), "a detached tree is in a scene");
    root->VisitTree([&](SceneObject& object) {
      Expect(seen.insert(&object).second, "an object appears twice in the tree");
      CheckPose(object);
      for (const auto& child : object.Children()) Expect(child->Parent() == &object, "a child has another parent");
      for (const auto& component : object.Components()) {
        Expect(&component->GetSceneObject() == &object, "a component belongs to another object");
      }
    });
  }
  const Json& objects = document["objects"];
  Expect(tree.ids.size() == objects.size(), "accepted objects and ids differ in number");
  for (const auto& [id, object] : tree.ids) {
    Expect(seen.contains(object), "an id names an object outside the tree");
    Expect(object->FileId() == id, "an object's id differs from the id it is found by");
  }
  for (const Json& entry : objects) {
    const SceneObject& object = *tree.ids.at(entry["id"].get<std::string>());
    const Json* parent = entry.contains("parent") ? &entry["parent"] : nullptr;
    if (parent && parent->is_string()) {
      Expect(object.Parent() == tree.ids.at(parent->get<std::string>().substr(1)), "an object has the wrong parent");
    } else {
      Expect(object.Parent() == nullptr, "an object without a parent is not a root");
    }
    if (entry.contains("active")) Expect(object.ActiveSelf() == entry["active"].get<bool>(), "active not applied");
    if (entry.contains("template") || !entry.contains("components")) continue;
    const Json& components = entry["components"];
    Expect(object.Components().size() == components.size(), "components and entries differ in number");
    for (std::size_t i = 0; i < components.size(); ++i) {
      if (components[i].contains("enabled")) {
        Expect(object.Components()[i]->Enabled() == components[i]["enabled"].get<bool>(), "enabled not applied");
      }
    }
  }
}

// Copies are whole: the same objects and components, in a fresh detached tree.
void CheckCopies(const ObjectTree& tree) {
  for (const auto& root : tree.roots) {
    std::size_t components = 0;
    std::size_t copiedComponents = 0;
    const std::size_t objects = CountObjects(*root, components);
    const std::unique_ptr<SceneObject> copy = CopyTree(*root);
    Expect(CountObjects(*copy, copiedComponents) == objects, "a copy lost objects");
    Expect(copiedComponents == components, "a copy lost components");
  }
}

// Calls every configured response of every card still alive, as play would.
void InvokeResponses(Scene& scene) {
  std::vector<Ref<Card>> cards;
  for (const auto& root : scene.RootObjects()) {
    for (Card* card : root->GetComponentsInChildren<Card>(true)) cards.emplace_back(card);
  }
  for (const Ref<Card>& card : cards) {
    if (card) card->onClick.Invoke();
    if (card) card->onValue.Invoke(0.5f);
    if (card) card->onPower.Invoke(3);
  }
}

// Loads the trees as a scene through a factory, as the game does, lets it run and unloads it.
void RunAsScene(ObjectTree& tree, const Template* extra = nullptr) {
  Runtime runtime;
  runtime.Scenes().SetBuildScenes({"Fuzz"});
  runtime.Scenes().RegisterSceneFactory("Fuzz", [&](Scene& scene) {
    for (auto& root : tree.roots) scene.AdoptRoot(std::move(root));
  });
  const auto load = runtime.Scenes().LoadScene("Fuzz");
  runtime.Frame(kFrame);
  Expect(load->Succeeded(), "the scene did not load");
  Scene* scene = runtime.Scenes().GetSceneByName("Fuzz");
  Expect(scene != nullptr, "the loaded scene is missing");
  if (extra) {
    SceneObject* copy = Instantiate(*extra);
    Expect(copy != nullptr && copy->GetScene() == scene, "a template copy is not in the scene");
    SceneObject* child = Instantiate(*extra, copy);
    Expect(child != nullptr && child->Parent() == copy, "a template copy is not under its parent");
  }
  for (const auto& root : scene->RootObjects()) {
    root->VisitTree([](SceneObject& object) {
      if (!object.ActiveInHierarchy()) return;
      for (Card* card : object.GetComponents<Card>()) {
        Expect(card->lifecycleCalls >= (card->Enabled() ? 2 : 1), "a loaded card did not wake");
      }
    });
  }
  InvokeResponses(*scene);
  runtime.Frame(kFrame);
  InvokeResponses(*scene);
  runtime.Frame(kFrame);
}

bool UsesTemplates(const Json& document) {
  for (const Json& entry : document["objects"]) {
    if (entry.contains("template")) return true;
  }
  return false;
}

// Returns the accepted tree, or none after checking the refusal.
std::optional<ObjectTree> ReadTree(std::string_view text, const std::string& file, Json& document) {
  const FixedProject& project = FixedProject::Instance();
  LoadReport report;
  std::optional<Json> parsed = ParseJson(text, file, report);
  if (!parsed) {
    ExpectRefusal(report, file, nullptr);
    return std::nullopt;
  }
  document = std::move(*parsed);
  ObjectTree tree;
  if (!ReadObjectTree(document, file, report, project, project.Settings(), tree)) {
    ExpectRefusal(report, file, &document);
    Expect(tree.roots.empty() && tree.ids.empty(), "a refused file left objects behind");
    return std::nullopt;
  }
  Expect(!report.HasErrors(), "a file was accepted with problems reported");
  CheckTree(tree, document);
  if (!UsesTemplates(document)) {
    // Objects copied from a template keep the template's ids, which need not name anything here.
    const TreeResolver resolver(project, tree);
    for (const auto& root : tree.roots) {
      root->VisitTree([&](SceneObject& object) {
        for (const auto& component : object.Components()) CheckFieldsRoundTrip(*component, resolver, file);
      });
    }
  }
  CheckCopies(tree);
  return tree;
}

void FuzzScene(std::string_view text) {
  Json document;
  std::optional<ObjectTree> tree = ReadTree(text, "assets/scenes/Fuzz.json", document);
  if (tree) RunAsScene(*tree);
}

// A template file holds one root; its copies go into a running scene.
void FuzzTemplate(std::string_view text) {
  Json document;
  std::optional<ObjectTree> tree = ReadTree(text, "assets/prefabs/Fuzz.json", document);
  if (!tree || tree->roots.size() != 1) return;
  const Template made(std::move(tree->roots.front()));
  ObjectTree empty;
  RunAsScene(empty, &made);
}

void FuzzDataAsset(std::string_view text) {
  const std::string file = "assets/data/Fuzzed.json";
  LoadReport report;
  const std::optional<Json> document = ParseJson(text, file, report);
  if (!document) {
    ExpectRefusal(report, file, nullptr);
    return;
  }
  std::unique_ptr<DataAsset> asset = CreateDataAsset(*document, "Fuzzed", file, report);
  if (!asset) {
    ExpectRefusal(report, file, &*document);
    return;
  }
  Expect(!report.HasErrors(), "a data asset was made with problems reported");
  Expect(asset->Name() == "Fuzzed", "a data asset lost its name");
  const LoaderFuzz::WithAsset resolver(FixedProject::Instance(), "Fuzzed", *asset);
  if (!ReadDataAssetFields(*document, *asset, file, report, resolver)) {
    ExpectRefusal(report, file, &*document);
    return;
  }
  Expect(!report.HasErrors(), "a data asset was read with problems reported");
  CheckFieldsRoundTrip(*asset, resolver, file);
  if (const auto* config = dynamic_cast<const LoaderFuzz::Config*>(asset.get())) {
    ExpectRotation(config->facing, "Config.facing");
  }
  asset->OnLoaded();
  if (auto* config = dynamic_cast<LoaderFuzz::Config*>(asset.get())) {
    config->onReset.Invoke();
    config->onScore.Invoke(2);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
  // Refused scenes and bad calls write diagnostics; the fuzzer only wants its own findings.
  Diagnostics::SetSink([](const LogLine&) {});
  Log::SetSink([](const LogLine&) {});
  const char* verbose = std::getenv("LOADER_FUZZ_VERBOSE");
  g_verbose = verbose && *verbose && std::string_view(verbose) != "0";
  FixedProject::Instance();
  return 0;
}

// The loaders' quick JSON path must never disagree with the general parser: the same document
// (its text form shows number kinds, key order and every digit), and nothing where it refuses.
void CheckQuickJson(std::string_view text) {
  const std::optional<Json> quick = internal::ParseJsonQuickly(text);
  if (!quick) return;
  try {
    if (Json::parse(text).dump() != quick->dump()) Fail("the quick JSON path built another document");
  } catch (const Json::exception&) {
    Fail("the quick JSON path accepted text the parser refuses");
  }
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  CheckQuickJson(text);
  const std::size_t objectsBefore = Object::LiveCount();
  switch (data[0]) {
    case 'd': FuzzDataAsset(text); break;
    case 't': FuzzTemplate(text); break;
    default: FuzzScene(text); break;
  }
  Expect(Object::LiveCount() == objectsBefore, "objects outlived the input");
  return 0;
}
