#pragma once

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace TestSupport {

// The display libraries and GL drivers keep blocks for the life of the process, some in code they
// unload, so the leak check cannot tell them from ours: while a test holds a window, what this
// thread allocates is left out of the check. The game's own leaks are the headless tests' to find.
class WindowLeaksIgnored {
public:
#if defined(__SANITIZE_ADDRESS__)
  WindowLeaksIgnored() { __lsan_disable(); }
  ~WindowLeaksIgnored() { __lsan_enable(); }
#else
  WindowLeaksIgnored() {}
  ~WindowLeaksIgnored() {}  // user-provided, so holding one is not an unused variable
#endif
  WindowLeaksIgnored(const WindowLeaksIgnored&) = delete;
  WindowLeaksIgnored& operator=(const WindowLeaksIgnored&) = delete;
};

}  // namespace TestSupport
