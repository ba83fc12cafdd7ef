#pragma once

#include <cstdint>
#include <functional>

namespace App {

// The directory the page keeps in the browser's IndexedDB (mounted and read back before the
// program starts): the save lives there.
inline constexpr const char* kBrowserSaveFolder = "/save";

// The program's heap allocations so far, for the page's frame record.
using AllocationCount = std::uint64_t (*)();

// Hands the frame loop to the browser: `frame` runs on each animation frame from now on, then
// the trace is flushed to the console and a changed save copied to IndexedDB. The call does not
// return: the browser unwinds to its event loop, keeping the caller's stack as it is, so
// everything the caller holds stays alive for the frames. With `allocations`, the page's frame
// record (?frametimes=1) counts each frame's heap allocations. Browser builds only.
[[noreturn]] void RunOnAnimationFrames(std::function<void()> frame, AllocationCount allocations = nullptr);

}  // namespace App
