#include "app/browser_loop.h"

#include <emscripten/emscripten.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <utility>

#include "platform/trace/trace.h"

// Copies the save folder to IndexedDB, one copy at a time: a change made while one is on its
// way is copied once it has finished.
EM_JS(void, CopySaveToIndexedDb, (), {
  if (Module.saveSyncing) { Module.saveDirty = true; return; }
  Module.saveSyncing = true;
  var copy = function() {
    Module.saveDirty = false;
    FS.syncfs(false, function(error) {
      if (error) console.error('cardduel: could not keep the save in the browser: ' + error);
      if (Module.saveDirty) { copy(); } else { Module.saveSyncing = false; }
    });
  };
  copy();
});

// The page's ?frametimes=1 gives an array: each animation frame's time since the last, the time
// its work took (milliseconds, measured in the page), the game frames run by then, the heap
// allocations made since the last one's work ended, the browser's events between them included
// (-1 when they are not counted), and what its picture met for the first time (Module.firstUses,
// set by the frame), for a benchmark to read.
EM_JS(void, RecordFrameTime, (double interval, double work, double allocations), {
  if (Module.frameTimes) Module.frameTimes.push([interval, work, Module.framesRun || 0, allocations, Module.firstUses || 0]);
  Module.firstUses = 0;
});

namespace App {
namespace {

// A fingerprint of the save folder's files (their sizes and change times): it changes with each
// committed write of the store.
std::string SaveFingerprint() {
  std::string print;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(kBrowserSaveFolder, error)) {
    struct stat info {};
    if (stat(entry.path().c_str(), &info) != 0) continue;
    print += entry.path().filename().string();
    print += ':' + std::to_string(info.st_size) + ':' + std::to_string(info.st_mtim.tv_sec) + ':' +
             std::to_string(info.st_mtim.tv_nsec) + ';';
  }
  return print;
}

struct Loop {
  std::function<void()> frame;
  AllocationCount allocations = nullptr;
  std::string savePrint;
  double lastStart = 0.0;
  std::uint64_t allocationsAtLastEnd = 0;
};

std::uint64_t AllocationsSoFar(const Loop& loop) { return loop.allocations != nullptr ? loop.allocations() : 0; }

void RunFrame(void* data) {
  Loop& loop = *static_cast<Loop*>(data);
  const double start = emscripten_get_now();
  loop.frame();
  Engine::Trace::Flush();
  std::string print = SaveFingerprint();
  if (print != loop.savePrint) {
    loop.savePrint = std::move(print);
    CopySaveToIndexedDb();
  }
  const std::uint64_t allocations = AllocationsSoFar(loop);
  if (loop.lastStart > 0.0) {
    const double since = loop.allocations != nullptr ? static_cast<double>(allocations - loop.allocationsAtLastEnd) : -1.0;
    RecordFrameTime(start - loop.lastStart, emscripten_get_now() - start, since);
  }
  loop.lastStart = start;
  loop.allocationsAtLastEnd = allocations;
}

}  // namespace

[[noreturn]] void RunOnAnimationFrames(std::function<void()> frame, AllocationCount allocations) {
  static Loop loop;
  loop.frame = std::move(frame);
  loop.allocations = allocations;
  loop.allocationsAtLastEnd = AllocationsSoFar(loop);
  loop.savePrint = SaveFingerprint();
  // 0 frames a second: on the browser's animation frames. Simulating an infinite loop throws
  // back to the browser without unwinding the stack.
  emscripten_set_main_loop_arg(&RunFrame, &loop, 0, 1);
  __builtin_unreachable();
}

}  // namespace App
