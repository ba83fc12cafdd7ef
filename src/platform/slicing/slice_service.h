#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/disposable.h"
#include "platform/core/runtime_module.h"
#include "platform/slicing/cut_workers.h"
#include "platform/slicing/slicer.h"

namespace Engine {

class Runtime;

// Runs the cuts that slicers ask for. The geometric work goes to a small pool of worker threads
// as soon as a cut is asked for; every cut asked for in frame f is applied in frame f + 1 at one
// fixed point, in the order the cuts were asked for, waiting for the workers there if they are
// not done. So what a run does never depends on the workers' timing. A cut whose original or
// slicer has been destroyed meanwhile is dropped.
//
// Applying a cut: two pieces (negative and positive side) are made beside the original as
// copies of it alone (its name with "_Negative" / "_Positive", tag, layer, parent, local pose,
// components, active switch), with their part of the mesh, the original's materials plus the
// cap material, and their physics set up through PiecePhysics; the original is deactivated, not
// destroyed. Then the slicer's OnSliceFinished and the request's callback run.
//
// Trace: slice.request {object, sliceId, triangles} when a cut is asked for; slice.result
// {object, sliced, negative, positive, negativeTriangles, positiveTriangles} when it is applied;
// slice.drop {object} when it is dropped.
//
// A module of the runtime, made on first use. It applies cuts at the start of the frame (the
// input point), before the scene step, so pieces made from cuts asked for in the last frame start
// and take part in this frame's physics like any new object.
class SliceService final : public RuntimeModule {
public:
  explicit SliceService(int workerThreads = 2);
  ~SliceService() override;
  SliceService(const SliceService&) = delete;
  SliceService& operator=(const SliceService&) = delete;

  // The service of the current runtime, made on first use and plugged into its frame.
  static SliceService& Current();
  static SliceService* Find();

  FrameHookSet Hooks() const override { return {FrameHook::Input}; }
  void RunHook(FrameHook) override { ApplyDue(); }

  // Gets ready for cuts ahead of play, as a part that can be cut joins its scene: the workers
  // running and room for `jobs` cuts at once, so the first cuts in play allocate nothing.
  void Prepare(std::size_t jobs = 4);
  // Queues a cut of request.target by the pass `sliceId` for `slicer`.
  void Submit(Slicer& slicer, SliceRequest request, int sliceId, SliceCallback callback);
  // Applies, in order, every cut asked for before the current frame; the frame's fixed point.
  void ApplyDue();
  std::size_t PendingCount() const { return _pending.size() - _firstPending; }
  // The next pass id of this runtime.
  int NewSliceId() { return ++_lastSliceId > 0 ? _lastSliceId : (_lastSliceId = 1); }

  CutWorkers& Workers() { return _workers; }

  // The ending of a piece's name: "_Negative" (0) or "_Positive" (1).
  static std::string_view PieceSuffix(int piece) { return piece == 0 ? "_Negative" : "_Positive"; }

private:
  struct Pending {
    std::int64_t frame = 0;
    int sliceId = 0;
    std::string name;
    Ref<Slicer> slicer;
    SliceRequest request;
    SliceCallback callback;
    std::shared_ptr<CutJob> job;
  };

  void Apply(Pending& pending);
  static void GiveBackColliderList(Slicer& slicer, SliceRequest& request);

  CutWorkers _workers;
  // Waiting cuts in request order (from _firstPending on while they are applied); the list keeps
  // its room, so a steady flow of cuts queues without allocating.
  std::vector<Pending> _pending;
  std::size_t _firstPending = 0;
  std::vector<std::shared_ptr<CutJob>> _spareJobs;
  std::size_t _madeJobs = 0;  // jobs made so far, spare or in use
  // Strings for the names of waiting cuts, with room made ahead and handed back once applied, so
  // a piece's longer name costs no allocation when it is cut again.
  std::vector<std::string> _spareNames;
  std::uint64_t _nextSequence = 1;
  int _lastSliceId = 0;
};

}  // namespace Engine
