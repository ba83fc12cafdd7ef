#pragma once

#include "platform/core/disposable.h"
#include "platform/core/log.h"
#include "platform/store/save_store.h"

namespace Engine {

class Runtime;

// Writes what the engine itself does to the trace while alive, and flushes the trace in every
// frame's trace step:
//   scene.load {name, mode}          after a scene of the runtime was loaded
//   scene.unload {name}              before a scene's objects are destroyed
//   log {level, text, context}       a line of the game's log, which then goes nowhere else
//   diagnostic {level, text}         an engine diagnostic, which still goes to standard error
//   store.set {key, value}           committed changes of the watched store
//   store.delete {key, removed}
//   store.reset {removed}            every key deleted; how many there were
// Replaces the log sinks and the store's write observer, and puts the earlier ones back when
// destroyed. Open a TraceSession first; this only decides what goes into it.
class EngineTrace {
public:
  explicit EngineTrace(Runtime& runtime);
  ~EngineTrace();
  // Traces the changes of this store from now on; it must outlive this. Opening a store may
  // write diagnostics, so it can be opened after the trace is in place and watched then.
  void WatchStore(SaveStore& store);
  EngineTrace(const EngineTrace&) = delete;
  EngineTrace& operator=(const EngineTrace&) = delete;

private:
  CompositeDisposable _subscriptions;
  LogSink _previousLog;
  LogSink _previousDiagnostics;
  SaveStore* _store = nullptr;
  SaveStore::WriteObserver _previousObserver;
};

}  // namespace Engine
