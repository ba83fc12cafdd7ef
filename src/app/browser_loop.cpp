#include "app/browser_loop.h"

#include <emscripten/emscripten.h>

#include <utility>

#include "platform/trace/trace.h"

// Copies the save folder to IndexedDB when a file in it changed since the last look (a committed
// write of the store changes a file's size or time), one copy at a time: a change made while one
// is on its way is copied once it has finished. The look reads the in-memory folder's own nodes,
// so a frame without a change costs neither the game's heap nor the page's garbage collector.
EM_JS(void, CopyChangedSaveToIndexedDb, (const char* folderName), {
  var look = Module.saveLook;
  if (!look) {
    look = Module.saveLook = {folder: FS.lookupPath(UTF8ToString(folderName)).node, files: -1, newest: 0, bytes: 0};
  }
  var contents = look.folder.contents;
  var files = 0, newest = 0, bytes = 0;
  for (var name in contents) {
    var node = contents[name];
    ++files;
    if (node.timestamp > newest) newest = node.timestamp;
    bytes += node.usedBytes || 0;
  }
  var first = look.files < 0;
  if (files === look.files && newest === look.newest && bytes === look.bytes) return;
  look.files = files;
  look.newest = newest;
  look.bytes = bytes;
  if (first) return;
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

struct Loop {
  std::function<void()> frame;
  AllocationCount allocations = nullptr;
  double lastStart = 0.0;
  std::uint64_t allocationsAtLastEnd = 0;
};

std::uint64_t AllocationsSoFar(const Loop& loop) { return loop.allocations != nullptr ? loop.allocations() : 0; }

void RunFrame(void* data) {
  Loop& loop = *static_cast<Loop*>(data);
  const double start = emscripten_get_now();
  loop.frame();
  Engine::Trace::Flush();
  CopyChangedSaveToIndexedDb(kBrowserSaveFolder);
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
  CopyChangedSaveToIndexedDb(kBrowserSaveFolder);  // the folder as read back: nothing to copy
  // 0 frames a second: on the browser's animation frames. Simulating an infinite loop throws
  // back to the browser without unwinding the stack.
  emscripten_set_main_loop_arg(&RunFrame, &loop, 0, 1);
  __builtin_unreachable();
}

}  // namespace App
