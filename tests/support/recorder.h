#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/scene_object.h"

namespace TestSupport {

// A shared list of "Object.Event" lines that recording components append to.
struct CallLog {
  std::vector<std::string> lines;
  void Clear() { lines.clear(); }
};

// Writes each lifecycle callback it receives into a CallLog, and can run a test's action inside
// one of them.
class Recorder : public Engine::Cloneable<Recorder> {
public:
  explicit Recorder(CallLog& log, std::string label = {}) : _log(&log), _label(std::move(label)) {}

  bool recordUpdates = true;
  std::function<void(Recorder&)> onAwake, onEnable, onStart, onUpdate, onDisable, onDestroy;

  void Awake() override { Record("Awake", onAwake); }
  void OnEnable() override { Record("OnEnable", onEnable); }
  void Start() override { Record("Start", onStart); }
  void Update() override {
    if (recordUpdates) Record("Update", onUpdate);
    else if (onUpdate) onUpdate(*this);
  }
  void FixedUpdate() override {
    if (recordUpdates) Record("FixedUpdate", nullptr);
  }
  void LateUpdate() override {
    if (recordUpdates) Record("LateUpdate", nullptr);
  }
  void OnDisable() override { Record("OnDisable", onDisable); }
  void OnDestroy() override { Record("OnDestroy", onDestroy); }

private:
  void Record(const char* event, const std::function<void(Recorder&)>& action) {
    const std::string who = _label.empty() ? GetSceneObject().Name() : _label;
    _log->lines.push_back(who + "." + event);
    if (action) action(*this);
  }

  CallLog* _log;
  std::string _label;
};

}  // namespace TestSupport
