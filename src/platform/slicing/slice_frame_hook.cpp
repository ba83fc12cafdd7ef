// Where in the frame finished cuts are applied: at the start of the frame, before the scene step,
// so pieces made from cuts asked for in the last frame start and take part in this frame's
// physics like any new object.
#include "platform/core/runtime.h"
#include "platform/slicing/slice_service.h"

namespace Engine {

Disposable PlugSliceApplication(Runtime& runtime, std::shared_ptr<SliceService> service) {
  return runtime.AddHook(FrameHook::Input, [service] { service->ApplyDue(); });
}

}  // namespace Engine
