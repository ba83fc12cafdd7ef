#pragma once

#include <string>
#include <utility>

namespace Corvane {

struct SignalTypes;

// Names one scene of the game, as a stored record.
class SceneInfo {
public:
  SceneInfo() = default;
  explicit SceneInfo(std::string sceneName, int sceneIndex = -1, bool isSceneEnabled = false)
      : _sceneName(std::move(sceneName)), _sceneIndex(sceneIndex), _isSceneEnabled(isSceneEnabled) {}

  const std::string& SceneName() const { return _sceneName; }
  // The scene's number in the build's scene list; -1 when it is not in the list.
  int SceneIndex() const { return _sceneIndex; }
  void SetSceneIndex(int index) { _sceneIndex = index; }
  bool IsSceneInBuildSettings() const { return _sceneIndex != -1; }
  bool IsSceneEnabled() const { return _isSceneEnabled; }
  void SetSceneEnabled(bool enabled) { _isSceneEnabled = enabled; }

  friend bool operator==(const SceneInfo&, const SceneInfo&) = default;

private:
  friend struct SignalTypes;
  std::string _sceneName;
  int _sceneIndex = -1;
  bool _isSceneEnabled = false;
};

}  // namespace Corvane
