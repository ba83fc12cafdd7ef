/*
 * Checks RunInWorkers, which runs numbered jobs in processes of their own, a limited number at a
 * time, and collects the text each returns. Success fills the texts by index, and failure gives
 * false with an error.
 */
#include "app/balance_workers.h"

#include <string>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>

namespace App {
namespace {

TEST(BalanceWorkers, TextsComeBackByIndexWhateverTheNumberOfJobs) {
  for (const int jobs : {1, 3, 16}) {
    SCOPED_TRACE(jobs);
    std::vector<std::size_t> done;
    std::vector<std::string> texts;
    std::string error;
    // Later jobs finish first when several run at once.
    ASSERT_TRUE(RunInWorkers(
        10, jobs,
        [](std::size_t index) {
          ::usleep(static_cast<useconds_t>((10 - index) * 2000));
          return std::string(5000 * (index + 1), static_cast<char>('a' + index));  // more than a pipe's buffer
        },
        [&done](std::size_t index) { done.push_back(index); }, texts, error))
        << error;
    ASSERT_EQ(texts.size(), 10u);
    for (std::size_t i = 0; i < texts.size(); ++i) {
      EXPECT_EQ(texts[i], std::string(5000 * (i + 1), static_cast<char>('a' + i)));
    }
    // Only the count is checked, since the order of finishing depends on the number of jobs.
    EXPECT_EQ(done.size(), 10u);
  }
}

int g_touched = 0;

TEST(BalanceWorkers, AJobChangesNothingHereAndEachStartsFromTheSameState) {
  std::vector<std::string> texts;
  std::string error;
  // Each process raises its own copy of the counter from 0 to 1. Jobs sharing one process would
  // return 1, 2, 3, 4.
  ASSERT_TRUE(RunInWorkers(
      4, 1, [](std::size_t) { return std::to_string(++g_touched); }, {}, texts, error));
  EXPECT_EQ(texts, (std::vector<std::string>{"1", "1", "1", "1"}));
  EXPECT_EQ(g_touched, 0);
}

TEST(BalanceWorkers, AJobThatDiesFailsTheRun) {
  std::vector<std::string> texts;
  std::string error;
  EXPECT_FALSE(RunInWorkers(
      5, 2,
      [](std::size_t index) -> std::string {
        // Ends the process at once, before a text is returned. The message counts duels from 1, so
        // index 2 is duel 3.
        if (index == 2) ::_exit(3);
        return "ok";
      },
      {}, texts, error));
  EXPECT_EQ(error, "the process of duel 3 ended without its result");
  // An empty text counts as no result, even from a job that returned normally.
  EXPECT_FALSE(RunInWorkers(1, 1, [](std::size_t) { return std::string(); }, {}, texts, error));
}

}  // namespace
}  // namespace App
