#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/core/event.h"
#include "platform/core/scene.h"
#include "platform/core/time.h"

namespace Engine {

enum class LoadSceneMode { Single, Additive };

const char* LoadSceneModeName(LoadSceneMode mode);

// Builds a scene's objects. Throwing a std::exception refuses the scene: it is not loaded and
// nothing else changes.
using SceneFactory = std::function<void(Scene&)>;

// A scene load or unload that completes in the frame loop's scene step of a later frame.
class AsyncOperation {
public:
  bool IsDone() const { return _done; }
  bool Succeeded() const { return _done && _error.empty(); }
  float Progress() const { return _done ? 1.0f : 0.0f; }
  // Why it failed; empty on success.
  const std::string& Error() const { return _error; }
  const std::string& SceneName() const { return _sceneName; }

  // Runs the handler when the operation completes, after the scene-loaded notification; at once
  // when it already has.
  Disposable OnCompleted(std::function<void(AsyncOperation&)> handler);

private:
  friend class SceneManager;

  enum class Kind { Load, Unload };
  Kind _kind = Kind::Load;
  LoadSceneMode _mode = LoadSceneMode::Single;
  std::string _sceneName;
  int _buildIndex = -1;
  std::int64_t _requestFrame = 0;
  bool _done = false;
  std::string _error;
  Event<AsyncOperation&> _completed;
};

// The build's scene list, the loaded scenes (in load order) and their loading.
class SceneManager {
public:
  // `host` runs the components of the scenes it makes and `clock` dates requests; the runtime
  // hands over its own. Without them (a tool, a test) requests count as made in frame 0.
  explicit SceneManager(ComponentHost* host = nullptr, const Clock* clock = nullptr);
  ~SceneManager();
  SceneManager(const SceneManager&) = delete;
  SceneManager& operator=(const SceneManager&) = delete;

  void SetBuildScenes(std::vector<std::string> names);
  const std::vector<std::string>& BuildScenes() const { return _buildScenes; }
  int SceneCountInBuildSettings() const { return static_cast<int>(_buildScenes.size()); }
  // -1 when the name is not in the build list.
  int GetBuildIndex(std::string_view name) const;

  // Registers how the scene of this name is made; replaces an earlier factory.
  void RegisterSceneFactory(std::string name, SceneFactory factory);
  bool HasSceneFactory(std::string_view name) const;

  // Replaces every loaded scene with this one in the next frame's scene step.
  std::shared_ptr<AsyncOperation> LoadScene(std::string_view name);
  std::shared_ptr<AsyncOperation> LoadSceneAsync(std::string_view name, LoadSceneMode mode);
  // Loads the scene at once, as the scene step would: for the start scene, so it is there before
  // the first frame. Operations requested meanwhile wait for the next scene step.
  std::shared_ptr<AsyncOperation> LoadNow(std::string_view name, LoadSceneMode mode = LoadSceneMode::Single);
  // Unloads the first loaded scene with this build index in the next frame's scene step.
  std::shared_ptr<AsyncOperation> UnloadSceneAsync(int buildIndex);

  // An empty scene, loaded at once; for run-time content and tests.
  Scene& CreateScene(std::string name);

  int SceneCount() const { return static_cast<int>(_loaded.size()); }
  Scene& GetSceneAt(int index) const { return *_loaded.at(static_cast<std::size_t>(index)); }
  const std::vector<std::unique_ptr<Scene>>& LoadedScenes() const { return _loaded; }
  // The loaded scene with this name, or none.
  Scene* GetSceneByName(std::string_view name) const;
  // Where new objects go by default: the most recent single load, else the first loaded scene.
  Scene* ActiveScene() const;
  void SetActiveScene(Scene& scene) { _active = &scene; }

  // After a scene was loaded and its objects created and enabled.
  Event<Scene&, LoadSceneMode> sceneLoaded;
  // Just before a scene's objects are destroyed on unload.
  Event<Scene&> sceneUnloaded;

  // Runs the handler once, when the first scene load of the run has completed in the scene step:
  // after its objects were created and enabled, its scene-loaded notification and its completion
  // callbacks, and before any Start of that frame. Refused loads and scenes made with CreateScene
  // do not count. A handler added once that has happened runs at once.
  Disposable OnFirstSceneLoaded(std::function<void()> handler);
  bool HasLoadedFirstScene() const { return _firstSceneLoaded; }

  // The frame loop's scene step: completes the operations requested before this frame, in
  // request order.
  void ProcessPendingOperations(std::int64_t frame);
  bool HasPendingOperations() const { return !_pending.empty(); }
  // Destroys every loaded scene at once (shutdown).
  void UnloadAll();

private:
  std::shared_ptr<AsyncOperation> MakeOperation(AsyncOperation::Kind kind, std::string_view name, int buildIndex,
                                                LoadSceneMode mode) const;
  std::shared_ptr<AsyncOperation> Enqueue(AsyncOperation::Kind kind, std::string_view name, int buildIndex,
                                          LoadSceneMode mode);
  void Load(AsyncOperation& op);
  void Unload(AsyncOperation& op);
  void DestroyScene(std::size_t index);
  static void Finish(AsyncOperation& op, std::string error);

  ComponentHost* _host;
  const Clock* _clock;
  std::vector<std::string> _buildScenes;
  std::unordered_map<std::string, SceneFactory> _factories;
  std::vector<std::unique_ptr<Scene>> _loaded;
  std::vector<std::shared_ptr<AsyncOperation>> _pending;
  Scene* _active = nullptr;
  Event<> _firstSceneLoadedHandlers;
  bool _firstSceneLoaded = false;
};

// Every component of type T on active objects of the loaded scenes, in lookup order: scenes in
// load order, root objects in order, depth first, components in the order they were added.
template <class T>
std::vector<T*> FindObjectsOfType(const SceneManager& scenes) {
  std::vector<T*> found;
  for (const auto& scene : scenes.LoadedScenes()) {
    for (const auto& root : scene->RootObjects()) {
      for (T* match : root->GetComponentsInChildren<T>(false)) found.push_back(match);
    }
  }
  return found;
}

// Calls fn(T&) for each of them, in the same order, without gathering them (no allocation).
template <class T, class Fn>
void ForEachObjectOfType(const SceneManager& scenes, Fn&& fn) {
  for (const auto& scene : scenes.LoadedScenes()) {
    for (const auto& root : scene->RootObjects()) root->template ForEachComponentInChildren<T>(fn);
  }
}

template <class T>
T* FindObjectOfType(const SceneManager& scenes) {
  for (const auto& scene : scenes.LoadedScenes()) {
    for (const auto& root : scene->RootObjects()) {
      if (T* match = root->GetComponentInChildren<T>(false)) return match;
    }
  }
  return nullptr;
}

}  // namespace Engine
