/*
 * Runs cut jobs from a ring queue on a fixed set of threads. Queue stores a job, a thread in Run
 * takes the oldest, does Work and then HandOver without holding the lock, and lists the job's
 * address in `_done`, where Wait and IsDone look for it. `_mutex` guards the ring, `_done`, the
 * hook and the stop flag. `_done` does not keep a job alive, so whoever queued it must hold it
 * until Wait returns.
 */
#include "platform/slicing/cut_workers.h"

#include <algorithm>

namespace Engine {

void CutWorkers::Work(CutJob& job, Buffers& buffers) {
  // A job without a mesh counts as not sliced.
  job.sliced = job.mesh && CutMesh(*job.mesh, job.plane, buffers.cut, job.pieces[0], job.pieces[1]);
  for (int piece = 0; piece < 2; ++piece) {
    // Clears what an earlier use of the same job may have left.
    if (!job.sliced) {
      job.volumes[piece] = 0.0;
      job.hullCorners[piece].clear();
      continue;
    }
    job.volumes[piece] = MeshVolume(job.pieces[piece]);
    buffers.hull.Build(job.pieces[piece].positions, job.hullCorners[piece]);
  }
}

void CutWorkers::HandOver(CutJob& job) {
  for (int piece = 0; piece < 2; ++piece) {
    job.pieceMeshes[piece].reset();
    job.pieceHulls[piece] = {};
    if (!job.sliced) continue;
    // Copies the piece, so the job's own mesh keeps its buffers for the next cut.
    job.pieceMeshes[piece] = std::make_shared<const Mesh>(job.pieces[piece]);
    PieceHull& hull = job.pieceHulls[piece];
    hull.corners.assign(job.hullCorners[piece].begin(), job.hullCorners[piece].end());
    hull.shape = PrepareHull(hull.corners, job.hullScale);
  }
}

namespace {
// Room for the cuts of a busy moment: every part of a level cut at once is a few dozen.
constexpr std::size_t kQueueRoom = 64;
}  // namespace

CutWorkers::CutWorkers(int threads) : _threadCount(std::max(1, threads)) {
  _queue.resize(kQueueRoom);
  _done.reserve(kQueueRoom);
}

CutWorkers::~CutWorkers() {
  {
    std::lock_guard lock(_mutex);
    _stopping = true;
    // Jobs not yet started are dropped; one being worked is finished before its thread joins.
    for (auto& job : _queue) job.reset();
    _queued = 0;
  }
  _work.notify_all();
  for (std::thread& thread : _threads) thread.join();
}

// A browser build without threads keeps the jobs queued and works them on the main thread when
// they are waited for, which the slicing service does in the frame after the request, as it
// would for a worker's result.
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
constexpr bool kWorkerThreads = false;
#else
constexpr bool kWorkerThreads = true;
#endif

// `_threads` is used without the mutex, so Start and Queue belong to one thread.
void CutWorkers::Start() {
  if (kWorkerThreads && _threads.empty()) {
    for (int i = 0; i < _threadCount; ++i) _threads.emplace_back([this] { Run(); });
  }
}

void CutWorkers::Queue(std::shared_ptr<CutJob> job) {
  Start();
  {
    std::lock_guard lock(_mutex);
    if (_queued == _queue.size()) {
      // Full: unroll the ring into a larger one, oldest first.
      std::vector<std::shared_ptr<CutJob>> larger(2 * _queue.size());
      // With 64 slots and the head at 60, slot 60 moves to 0 and slot 0 to 4.
      for (std::size_t i = 0; i < _queued; ++i) larger[i] = std::move(_queue[(_queueHead + i) % _queue.size()]);
      _queue = std::move(larger);
      _queueHead = 0;
    }
    _queue[(_queueHead + _queued) % _queue.size()] = std::move(job);
    ++_queued;
  }
  _work.notify_one();
}

void CutWorkers::Wait(const CutJob& job) {
  if (!kWorkerThreads) {
    static const std::unique_ptr<Buffers> buffers = MakeBuffers();
    // Without threads, earlier jobs are worked first, until this one is done or the queue is
    // empty.
    while (std::find(_done.begin(), _done.end(), &job) == _done.end() && _queued > 0) {
      std::shared_ptr<CutJob> next = std::move(_queue[_queueHead]);
      _queueHead = (_queueHead + 1) % _queue.size();
      --_queued;
      if (_beforeEachJob) _beforeEachJob(*next);
      Work(*next, *buffers);
      HandOver(*next);
      _done.push_back(next.get());
    }
  }
  std::unique_lock lock(_mutex);
  _finished.wait(lock, [&] { return std::find(_done.begin(), _done.end(), &job) != _done.end(); });
  // Forgets the job, so its address can be queued again; IsDone is false from here on.
  std::erase(_done, &job);
}

bool CutWorkers::IsDone(const CutJob& job) {
  std::lock_guard lock(_mutex);
  return std::find(_done.begin(), _done.end(), &job) != _done.end();
}

void CutWorkers::SetBeforeEachJob(std::function<void(const CutJob&)> hook) {
  std::lock_guard lock(_mutex);
  _beforeEachJob = std::move(hook);
}

void CutWorkers::Run() {
  std::unique_ptr<Buffers> buffers = MakeBuffers();
  for (;;) {
    std::shared_ptr<CutJob> job;
    std::function<void(const CutJob&)> before;
    {
      std::unique_lock lock(_mutex);
      _work.wait(lock, [&] { return _stopping || _queued > 0; });
      if (_stopping) return;
      job = std::move(_queue[_queueHead]);
      _queueHead = (_queueHead + 1) % _queue.size();
      --_queued;
      // Copied under the lock, so the hook can run without holding it.
      before = _beforeEachJob;
    }
    if (before) before(*job);
    Work(*job, *buffers);
    HandOver(*job);
    {
      std::lock_guard lock(_mutex);
      _done.push_back(job.get());
    }
    // Wakes all waiters, since each may be waiting for a different job.
    _finished.notify_all();
  }
}

}  // namespace Engine
