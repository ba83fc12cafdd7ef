#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/mesh/mesh.h"
#include "platform/slicing/piece_physics.h"
#include "platform/slicing/convex_hull.h"
#include "platform/slicing/plane.h"
#include "platform/slicing/plane_cut.h"

namespace Engine {

// One cut's geometric work: the inputs, captured on the main thread when the cut is requested,
// and what a worker makes of them. The outputs may be read once Done.
struct CutJob {
  std::uint64_t sequence = 0;
  std::shared_ptr<const Mesh> mesh;
  Plane plane;  // in the mesh's own space
  Vector3 hullScale{1.0f};  // the target's world scale, which its pieces' hull shapes are made at

  bool sliced = false;
  Mesh pieces[2];  // negative, positive
  double volumes[2] = {0.0, 0.0};
  std::vector<Vector3> hullCorners[2];
  // Each piece's mesh and hull (corners and physics shape) at their exact sizes, made on the
  // worker (HandOver) so the main thread takes them over without allocating; the buffers above
  // go back to work with the job.
  std::shared_ptr<const Mesh> pieceMeshes[2];
  PieceHull pieceHulls[2];
};

// A small fixed pool of threads that cut meshes, each with its own reusable buffers. The threads
// start with the first job. Jobs start in the order they are queued; they may end in any order.
class CutWorkers {
public:
  explicit CutWorkers(int threads);
  ~CutWorkers();
  CutWorkers(const CutWorkers&) = delete;
  CutWorkers& operator=(const CutWorkers&) = delete;

  // Starts the worker threads if they are not running yet; the first Queue does it otherwise.
  // Called ahead of play, so the first cut in play starts no thread.
  void Start();
  void Queue(std::shared_ptr<CutJob> job);
  // Blocks until the job has been worked.
  void Wait(const CutJob& job);
  bool IsDone(const CutJob& job);
  // Runs on the worker before each job; tests slow workers down with it. Set it while no job
  // is queued.
  void SetBeforeEachJob(std::function<void(const CutJob&)> hook);

  // One thread's buffers, kept from job to job.
  struct Buffers {
    CutWorkspace cut;
    ConvexHullBuilder hull;
  };
  // Does one job's work on the calling thread (the workers' own step; benchmarks call it
  // directly).
  static void Work(CutJob& job, Buffers& buffers);
  // The workers' second step: makes each piece's mesh and hull shape (the physics library's hull
  // reduction, which would otherwise run on the main thread) for the main thread to take over.
  static void HandOver(CutJob& job);
  static std::unique_ptr<Buffers> MakeBuffers() { return std::make_unique<Buffers>(); }

private:
  void Run();

  std::mutex _mutex;
  std::condition_variable _work;
  std::condition_variable _finished;
  // Queued jobs in a ring that grows only when more are waiting than ever before, so a long run
  // of cuts queues without allocating.
  std::vector<std::shared_ptr<CutJob>> _queue;
  std::size_t _queueHead = 0;
  std::size_t _queued = 0;
  std::vector<const CutJob*> _done;
  std::function<void(const CutJob&)> _beforeEachJob;
  bool _stopping = false;
  int _threadCount = 0;
  std::vector<std::thread> _threads;
};

}  // namespace Engine
