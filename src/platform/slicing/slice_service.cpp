#include "platform/slicing/slice_service.h"

#include <algorithm>
#include <cstddef>

#include "platform/core/runtime.h"
#include "platform/core/scene_object.h"
#include "platform/mesh/mesh_filter.h"
#include "platform/slicing/slice_pieces.h"
#include "platform/trace/trace.h"

namespace Engine {
namespace {
SliceService* g_service = nullptr;
}  // namespace

SliceService::SliceService(int workerThreads) : _workers(workerThreads) {
  if (!g_service) g_service = this;
  constexpr std::size_t kPendingRoom = 16;
  _pending.reserve(kPendingRoom);
}

SliceService::~SliceService() {
  if (g_service == this) g_service = nullptr;
}

SliceService& SliceService::Current() {
  if (g_service) return *g_service;
  // The runtime owns the service, so it goes (and its workers stop) with the runtime.
  return Runtime::Current().Module<SliceService>();
}

SliceService* SliceService::Find() { return g_service; }

void SliceService::Prepare(std::size_t jobs) {
  _workers.Start();
  _spareJobs.reserve(std::max<std::size_t>(jobs, 16));
  for (; _madeJobs < jobs; ++_madeJobs) _spareJobs.push_back(std::make_shared<CutJob>());
  // Room for a part's name with the suffixes of a few cuts.
  constexpr std::size_t kNameRoom = 64;
  _spareNames.reserve(std::max<std::size_t>(jobs, 16));
  while (_spareNames.size() < jobs) {
    _spareNames.emplace_back();
    _spareNames.back().reserve(kNameRoom);
  }
}

void SliceService::Submit(Slicer& slicer, SliceRequest request, int sliceId, SliceCallback callback) {
  Pending pending;
  pending.frame = Runtime::Exists() ? Runtime::Current().GetClock().frameCount : 0;
  pending.sliceId = sliceId;
  pending.slicer = &slicer;
  SceneObject* target = request.target.Get();
  if (!_spareNames.empty()) {
    pending.name = std::move(_spareNames.back());
    _spareNames.pop_back();
  }
  pending.name.assign(target ? std::string_view(target->Name()) : std::string_view());
  std::size_t triangles = 0;
  const MeshFilter* filter = target ? target->GetComponent<MeshFilter>() : nullptr;
  if (filter && filter->GetSharedMesh()) {
    // The worker reads the shared mesh, which nothing changes, and a plane in its space taken now.
    // Jobs are reused, so a warmed-up worker writes into buffers that are already big enough.
    std::shared_ptr<CutJob> job;
    if (_spareJobs.empty()) {
      job = std::make_shared<CutJob>();
      ++_madeJobs;
    } else {
      job = std::move(_spareJobs.back());
      _spareJobs.pop_back();
    }
    job->sequence = _nextSequence++;
    job->mesh = filter->SharedMeshPointer();
    job->plane = request.plane.InSpaceOf(target->GetTransform().LocalToWorldMatrix());
    job->hullScale = target->GetTransform().LossyScale();
    triangles = job->mesh->TriangleCount();
    pending.job = job;
    _workers.Queue(std::move(job));
  }
  pending.request = std::move(request);
  pending.callback = std::move(callback);
  Trace::Write("slice.request", {{"object", pending.name}, {"sliceId", sliceId}, {"triangles", triangles}});
  _pending.push_back(std::move(pending));
}

void SliceService::ApplyDue() {
  const std::int64_t frame = Runtime::Exists() ? Runtime::Current().GetClock().frameCount : 0;
  // A callback may ask for more cuts; they belong to this frame and wait for the next.
  while (_firstPending < _pending.size() && _pending[_firstPending].frame < frame) {
    Pending pending = std::move(_pending[_firstPending++]);
    Apply(pending);
    if (_spareNames.size() < _spareNames.capacity()) _spareNames.push_back(std::move(pending.name));
  }
  // The applied ones leave; those asked for meanwhile move to the front, keeping the room.
  _pending.erase(_pending.begin(), _pending.begin() + static_cast<std::ptrdiff_t>(_firstPending));
  _firstPending = 0;
}

void SliceService::GiveBackColliderList(Slicer& slicer, SliceRequest& request) {
  // The slicer's next request fills it again; the bigger of the two lists is kept.
  if (slicer._colliderList.capacity() >= request.colliders.capacity()) return;
  slicer._colliderList = std::move(request.colliders);
  slicer._colliderList.clear();
}

void SliceService::Apply(Pending& pending) {
  if (pending.job) _workers.Wait(*pending.job);
  SceneObject* original = pending.request.target.Get();
  Slicer* slicer = pending.slicer.Get();
  if (!original || !slicer || original->IsBeingDestroyed()) {
    Trace::Write("slice.drop", {{"object", pending.name}});
    if (pending.job) {
      pending.job->mesh.reset();
      _spareJobs.push_back(std::move(pending.job));
    }
    if (slicer) {
      slicer->_cutPending = false;
      GiveBackColliderList(*slicer, pending.request);
    }
    return;
  }
  SliceResult result;
  result.original = original;
  result.additionalData = pending.request.additionalData;
  std::size_t triangles[2] = {0, 0};
  if (pending.job && pending.job->sliced) {
    CutJob& job = *pending.job;
    const double total = job.volumes[0] + job.volumes[1];
    SceneObject* pieces[2] = {nullptr, nullptr};
    for (int piece = 0; piece < 2; ++piece) {
      triangles[piece] = job.pieces[piece].TriangleCount();
      const double share = total > 0.0 ? job.volumes[piece] / total : 0.5;
      // The piece takes over the copies the worker made at their exact sizes, and the blank the
      // slicer made ahead.
      pieces[piece] = MakeSlicePiece(*original, std::move(slicer->_blanks[piece]), std::move(job.pieceMeshes[piece]),
                                     std::move(job.pieceHulls[piece]), share, PieceSuffix(piece), pending.sliceId,
                                     slicer->capMaterial.Get());
    }
    if (pieces[0] && pieces[1]) {
      result.sliced = true;
      result.outObjectNeg = pieces[0];
      result.outObjectPos = pieces[1];
      original->SetActive(false);
    } else {
      for (SceneObject* made : pieces) Destroy(made);
      triangles[0] = triangles[1] = 0;
    }
  }
  if (pending.job) {
    pending.job->mesh.reset();
    _spareJobs.push_back(std::move(pending.job));
  }
  slicer->_cutPending = result.sliced;
  GiveBackColliderList(*slicer, pending.request);
  if (Trace::On()) {
    const std::string_view negative = result.sliced ? std::string_view(result.outObjectNeg->Name()) : std::string_view();
    const std::string_view positive = result.sliced ? std::string_view(result.outObjectPos->Name()) : std::string_view();
    Trace::Write("slice.result", {{"object", pending.name},
                                  {"sliced", result.sliced},
                                  {"negative", negative},
                                  {"positive", positive},
                                  {"negativeTriangles", triangles[0]},
                                  {"positiveTriangles", triangles[1]}});
  }
  slicer->OnSliceFinished(result);
  if (pending.callback) pending.callback(result);
}

}  // namespace Engine
