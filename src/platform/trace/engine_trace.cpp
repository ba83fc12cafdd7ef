/*
 * Turns engine events into trace lines through callbacks on a runtime's scene manager, the two log
 * sinks and a watched store's write observer. The sinks and observer it displaces are kept and
 * handed back by the destructor, so traces whose lifetimes overlap must end in reverse order of
 * creation. A frame hook flushes what the callbacks wrote.
 */
#include "platform/trace/engine_trace.h"

#include <cstdio>

#include "platform/core/runtime.h"
#include "platform/core/scene.h"
#include "platform/trace/trace.h"

namespace Engine {

EngineTrace::EngineTrace(Runtime& runtime) {
  SceneManager& scenes = runtime.Scenes();
  _subscriptions.Add(scenes.sceneLoaded.Subscribe([](Scene& scene, LoadSceneMode mode) {
    Trace::Write("scene.load", {{"name", scene.Name()}, {"mode", LoadSceneModeName(mode)}});
  }));
  _subscriptions.Add(scenes.sceneUnloaded.Subscribe([](Scene& scene) {
    Trace::Write("scene.unload", {{"name", scene.Name()}});
  }));
  _subscriptions.Add(runtime.AddHook(FrameHook::TraceFlush, [] { Trace::Flush(); }));

  _previousLog = Log::SetSink([](const LogLine& line) {
    Trace::Write("log", {{"level", LogLevelName(line.level)}, {"text", line.message}, {"context", line.context}});
  });
  _previousDiagnostics = Diagnostics::SetSink([this](const LogLine& line) {
    Trace::Write("diagnostic", {{"level", LogLevelName(line.level)}, {"text", line.message}});
    // Looked up through `this` on each call, because the earlier sink is known only once SetSink
    // has returned.
    if (_previousDiagnostics) {
      _previousDiagnostics(line);
    } else {
      const std::string text = FormatLogLine(line) + "\n";
      std::fwrite(text.data(), 1, text.size(), stderr);
    }
  });
}

void EngineTrace::WatchStore(SaveStore& store) {
  // Must come before the new observer is set: watching the same store twice would otherwise save
  // this trace's own callback as the earlier one.
  if (_store) _store->SetWriteObserver(std::move(_previousObserver));
  _store = &store;
  _previousObserver = store.SetWriteObserver([](const SaveStore::Change& change) {
    switch (change.kind) {
      case SaveStore::Change::Kind::Set:
        Trace::Write("store.set", {{"key", change.key}, {"value", change.value}});
        break;
      case SaveStore::Change::Kind::Delete:
        Trace::Write("store.delete", {{"key", change.key}, {"removed", change.removed}});
        break;
      case SaveStore::Change::Kind::DeleteAll:
        Trace::Write("store.reset", {{"removed", change.removedCount}});
        break;
    }
  });
}

EngineTrace::~EngineTrace() {
  _subscriptions.Dispose();
  Log::SetSink(std::move(_previousLog));
  Diagnostics::SetSink(std::move(_previousDiagnostics));
  if (_store) _store->SetWriteObserver(std::move(_previousObserver));
}

}  // namespace Engine
