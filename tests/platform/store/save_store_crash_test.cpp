#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <thread>

#include "platform/core/log.h"
#include "platform/store/save_store.h"
#include "platform/store/store_test_support.h"
#include "support/temp_folder.h"

namespace Engine {
namespace {

using StoreTest::RawDb;
using TestSupport::TempFolder;

// Counts up for ever, in key "n" alone or in "n" and "m" together, reporting each value only once
// the write has returned true.
[[noreturn]] void CountUntilKilled(const std::string& path, int reportFd, bool pairs) {
  auto store = SaveStore::Open(path);
  if (!store->IsPersistent()) _exit(3);
  for (int n = 1;; ++n) {
    if (!(pairs ? store->SetInts({{"n", n}, {"m", n}}) : store->SetInt("n", n))) _exit(4);
    if (write(reportFd, &n, sizeof n) != static_cast<ssize_t>(sizeof n)) _exit(5);
  }
}

std::vector<int> ReadReports(int fd) {
  std::vector<int> values;
  int value = 0;
  // Writes of one int are atomic on a pipe, so there are no partial values.
  while (read(fd, &value, sizeof value) == static_cast<ssize_t>(sizeof value)) values.push_back(value);
  return values;
}

class SaveStoreCrashTest : public ::testing::TestWithParam<bool> {};

TEST_P(SaveStoreCrashTest, KillAtAnyMomentKeepsEveryAcknowledgedWrite) {
  const bool pairs = GetParam();
  const unsigned seed = std::random_device{}();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 random(seed);
  // From inside Open (the first ms or so) to a few hundred writes in.
  std::uniform_int_distribution<int> killAfterUs(0, 30'000);

  constexpr int kRounds = 40;
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    TempFolder dir;
    const std::string path = dir.File("save.db");
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(fds[0]);
      CountUntilKilled(path, fds[1], pairs);
    }
    close(fds[1]);
    std::this_thread::sleep_for(std::chrono::microseconds(killAfterUs(random)));
    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    const std::vector<int> reports = ReadReports(fds[0]);
    close(fds[0]);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
        << "the writer stopped by itself, exit status " << (WIFEXITED(status) ? WEXITSTATUS(status) : -1);

    const int acknowledged = reports.empty() ? 0 : reports.back();
    ASSERT_EQ(acknowledged, static_cast<int>(reports.size()));

    LogCapture capture;  // an interrupted write must never look like a corrupt save
    {
      auto store = SaveStore::Open(path);
      ASSERT_TRUE(store->IsPersistent());
      const int stored = store->GetInt("n", 0);
      EXPECT_TRUE(stored == acknowledged || stored == acknowledged + 1)
          << "stored " << stored << ", last acknowledged " << acknowledged;
      // Keys written together are never found apart.
      if (pairs) {
        EXPECT_EQ(store->GetInt("m", 0), stored);
      }
    }
    EXPECT_TRUE(capture.Lines().empty()) << FormatLogLine(capture.Lines().front());
    EXPECT_EQ(RawDb(path).Column("PRAGMA integrity_check"), std::vector<std::string>{"ok"});
    if (HasFailure()) break;
  }
}

INSTANTIATE_TEST_SUITE_P(Writes, SaveStoreCrashTest, ::testing::Values(false, true),
                         [](const auto& c) { return c.param ? "KeysTogether" : "OneKey"; });

}  // namespace
}  // namespace Engine
