#include "platform/slicing/cut_workers.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/mesh/primitives.h"

namespace {

using namespace Engine;

// A burst of cuts larger than the queue's first room, queued while the worker is held on the
// first: none is lost and they start in the order they were queued.
TEST(CutWorkerQueue, ABurstBeyondItsRoomStartsEveryJobInOrder) {
  CutWorkers workers(1);
  std::atomic<bool> release{false};
  std::mutex mutex;
  std::vector<std::uint64_t> started;
  workers.SetBeforeEachJob([&](const CutJob& job) {
    {
      std::lock_guard lock(mutex);
      started.push_back(job.sequence);
    }
    while (job.sequence == 1 && !release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  });
  const auto mesh = std::make_shared<const Mesh>(MakeBox());
  std::vector<std::shared_ptr<CutJob>> jobs;
  constexpr std::uint64_t kJobs = 150;
  for (std::uint64_t i = 1; i <= kJobs; ++i) {
    auto job = std::make_shared<CutJob>();
    job->sequence = i;
    job->mesh = mesh;
    job->plane = Plane::FromPointNormal({0.0f, 0.1f, 0.0f}, {0.0f, 1.0f, 0.0f});
    jobs.push_back(job);
    workers.Queue(job);
  }
  release = true;
  for (const auto& job : jobs) workers.Wait(*job);
  std::lock_guard lock(mutex);
  ASSERT_EQ(started.size(), kJobs);
  for (std::uint64_t i = 0; i < kJobs; ++i) EXPECT_EQ(started[i], i + 1);
  for (const auto& job : jobs) EXPECT_TRUE(job->sliced);
}

}  // namespace
