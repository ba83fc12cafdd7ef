/*
 * Carries out scene loads and unloads through small operation objects. A request becomes an
 * AsyncOperation stamped with the current frame and waits in _pending until
 * ProcessPendingOperations runs with a later frame number; LoadNow skips that queue. Load and
 * Unload do the work and report through Finish, which marks the operation done and calls its
 * handlers. _loaded owns the scenes, while _active only points at one and is cleared before that
 * scene is freed.
 */
#include "platform/core/scene_manager.h"

#include <algorithm>
#include <exception>

#include "platform/core/log.h"

namespace Engine {

const char* LoadSceneModeName(LoadSceneMode mode) { return mode == LoadSceneMode::Single ? "single" : "additive"; }

Disposable AsyncOperation::OnCompleted(std::function<void(AsyncOperation&)> handler) {
  // Once _done is set, Finish has fired the event or is firing it, so the handler runs here
  // instead of subscribing, and the caller gets an empty Disposable.
  if (_done) {
    handler(*this);
    return {};
  }
  return _completed.Subscribe(std::move(handler));
}

SceneManager::SceneManager(ComponentHost* host, const Clock* clock) : _host(host), _clock(clock) {}

SceneManager::~SceneManager() { UnloadAll(); }

void SceneManager::SetBuildScenes(std::vector<std::string> names) { _buildScenes = std::move(names); }

int SceneManager::GetBuildIndex(std::string_view name) const {
  // The first match wins: in a list A, B, A the name A gives 0. An unlisted name gives -1, which
  // Load refuses.
  auto it = std::find(_buildScenes.begin(), _buildScenes.end(), name);
  return it == _buildScenes.end() ? -1 : static_cast<int>(it - _buildScenes.begin());
}

void SceneManager::RegisterSceneFactory(std::string name, SceneFactory factory) {
  _factories[std::move(name)] = std::move(factory);
}

bool SceneManager::HasSceneFactory(std::string_view name) const { return _factories.contains(std::string(name)); }

std::shared_ptr<AsyncOperation> SceneManager::LoadScene(std::string_view name) {
  return LoadSceneAsync(name, LoadSceneMode::Single);
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(std::string_view name, LoadSceneMode mode) {
  return Enqueue(AsyncOperation::Kind::Load, name, GetBuildIndex(name), mode);
}

std::shared_ptr<AsyncOperation> SceneManager::UnloadSceneAsync(int buildIndex) {
  // An index outside the list leaves the name empty and the request is still queued. Unload
  // matches on the index; the name only feeds SceneName().
  const std::string name = buildIndex >= 0 && buildIndex < SceneCountInBuildSettings()
                               ? _buildScenes[static_cast<std::size_t>(buildIndex)]
                               : std::string();
  return Enqueue(AsyncOperation::Kind::Unload, name, buildIndex, LoadSceneMode::Single);
}

std::shared_ptr<AsyncOperation> SceneManager::LoadNow(std::string_view name, LoadSceneMode mode) {
  // This operation never enters _pending. It is done when the call returns, even if the load was
  // refused, so a handler the caller adds afterwards runs at once.
  std::shared_ptr<AsyncOperation> op = MakeOperation(AsyncOperation::Kind::Load, name, GetBuildIndex(name), mode);
  Load(*op);
  return op;
}

std::shared_ptr<AsyncOperation> SceneManager::MakeOperation(AsyncOperation::Kind kind, std::string_view name,
                                                            int buildIndex, LoadSceneMode mode) const {
  auto op = std::make_shared<AsyncOperation>();
  op->_kind = kind;
  op->_sceneName = std::string(name);
  op->_buildIndex = buildIndex;
  op->_mode = mode;
  // Without a clock the stamp is 0, so the operation is due from frame 1 on.
  op->_requestFrame = _clock ? _clock->frameCount : 0;
  return op;
}

std::shared_ptr<AsyncOperation> SceneManager::Enqueue(AsyncOperation::Kind kind, std::string_view name,
                                                      int buildIndex, LoadSceneMode mode) {
  std::shared_ptr<AsyncOperation> op = MakeOperation(kind, name, buildIndex, mode);
  // The queue shares ownership, so the operation still runs if the caller drops the returned
  // pointer.
  _pending.push_back(op);
  return op;
}

Scene& SceneManager::CreateScene(std::string name) {
  _loaded.push_back(std::make_unique<Scene>(std::move(name), -1, _host));
  Scene& scene = *_loaded.back();
  // Set before MarkLoaded, so code that runs as the scene goes live already finds an active scene.
  // An existing active scene keeps its place.
  if (!_active) _active = &scene;
  scene.MarkLoaded();
  return scene;
}

Scene* SceneManager::GetSceneByName(std::string_view name) const {
  for (const auto& scene : _loaded) {
    if (scene->Name() == name) return scene.get();
  }
  return nullptr;
}

Scene* SceneManager::ActiveScene() const {
  if (_active) return _active;
  // Reached when the active scene was unloaded and others remain: with A active and B added,
  // unloading A makes this return B.
  return _loaded.empty() ? nullptr : _loaded.front().get();
}

Disposable SceneManager::OnFirstSceneLoaded(std::function<void()> handler) {
  if (_firstSceneLoaded) {
    handler();
    return {};
  }
  return _firstSceneLoadedHandlers.Subscribe(std::move(handler));
}

void SceneManager::ProcessPendingOperations(std::int64_t frame) {
  // Operations requested while these run wait for the next frame.
  std::vector<std::shared_ptr<AsyncOperation>> due;
  // Puts the operations that must wait in front and the due ones behind, each group in request
  // order. In frame 8, stamps 7, 8, 7 leave the 8 in _pending and move both 7s to due.
  auto split = std::stable_partition(_pending.begin(), _pending.end(),
                                     [frame](const auto& op) { return op->_requestFrame >= frame; });
  due.assign(std::make_move_iterator(split), std::make_move_iterator(_pending.end()));
  _pending.erase(split, _pending.end());
  for (const auto& op : due) {
    if (op->_kind == AsyncOperation::Kind::Load) {
      Load(*op);
    } else {
      Unload(*op);
    }
  }
}

void SceneManager::Load(AsyncOperation& op) {
  auto factory = _factories.find(op._sceneName);
  if (op._buildIndex < 0) {
    Finish(op, "scene '" + op._sceneName + "' is not in the build scene list; nothing was loaded");
    return;
  }
  if (factory == _factories.end()) {
    Finish(op, "scene '" + op._sceneName + "' has no registered factory; nothing was loaded");
    return;
  }
  // Build the new scene aside first, so a refused scene leaves the loaded ones untouched.
  auto scene = std::make_unique<Scene>(op._sceneName, op._buildIndex, _host);
  try {
    factory->second(*scene);
  } catch (const std::exception& e) {
    // The half-built scene is still held by the local pointer, so returning here frees it.
    Finish(op, "scene '" + op._sceneName + "' was refused: " + e.what());
    return;
  }
  if (op._mode == LoadSceneMode::Single) UnloadAll();
  _loaded.push_back(std::move(scene));
  Scene& loaded = *_loaded.back();
  // An additive load takes over only when no scene is active. The pointer is set before MarkLoaded
  // and the notification, so both see the final choice.
  if (op._mode == LoadSceneMode::Single || !_active) _active = &loaded;
  loaded.MarkLoaded();
  sceneLoaded.Invoke(loaded, op._mode);
  Finish(op, {});
  // Refused loads returned earlier and do not count. A load through LoadNow reaches this point
  // too.
  if (!_firstSceneLoaded) {
    // Set first, so a handler added from inside one of these runs at once instead of never.
    _firstSceneLoaded = true;
    _firstSceneLoadedHandlers.Invoke();
  }
}

void SceneManager::Unload(AsyncOperation& op) {
  for (std::size_t i = 0; i < _loaded.size(); ++i) {
    if (_loaded[i]->BuildIndex() == op._buildIndex) {
      DestroyScene(i);
      Finish(op, {});
      return;
    }
  }
  Finish(op, "no loaded scene has build index " + std::to_string(op._buildIndex) + "; nothing was unloaded");
}

void SceneManager::DestroyScene(std::size_t index) {
  Scene& scene = *_loaded[index];
  // Handlers run while the scene is still in _loaded and its objects still exist, so they can read
  // it one last time.
  sceneUnloaded.Invoke(scene);
  // Roots in reverse so OnDestroy mirrors the order of Awake.
  while (!scene.RootObjects().empty()) Detail::DestroyTreeNow(*scene.RootObjects().back());
  scene.MarkUnloaded();
  // Looks the scene up again instead of using index, because the callbacks above may have added or
  // removed scenes and shifted the positions.
  auto it = std::find_if(_loaded.begin(), _loaded.end(), [&scene](const auto& s) { return s.get() == &scene; });
  // Must come before the erase, which frees the scene and would leave _active dangling.
  if (_active == &scene) _active = nullptr;
  _loaded.erase(it);
}

// Takes the newest scene first and checks the list again each time, so a scene that a callback
// creates meanwhile is destroyed as well.
void SceneManager::UnloadAll() {
  while (!_loaded.empty()) DestroyScene(_loaded.size() - 1);
  _active = nullptr;
}

void SceneManager::Finish(AsyncOperation& op, std::string error) {
  if (!error.empty()) Diagnostics::Error(error);
  // The result is stored before the handlers run, so they can read IsDone, Succeeded and Error.
  // Failed operations call their handlers too.
  op._done = true;
  op._error = std::move(error);
  op._completed.Invoke(op);
}

}  // namespace Engine
