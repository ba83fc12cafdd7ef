#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <regex>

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

namespace fs = std::filesystem;
using StoreTest::RawDb;
using StoreTest::ReadBytes;
using TestSupport::TempFolder;
using StoreTest::WriteBytes;
using ::testing::HasSubstr;
using Entries = std::vector<SaveStore::Entry>;

constexpr size_t kWalHeader = 32;
constexpr size_t kFrameHeader = 24;

std::uint32_t PageSize(const std::string& wal) {
  const auto* p = reinterpret_cast<const unsigned char*>(wal.data());
  return std::uint32_t{p[8]} << 24 | std::uint32_t{p[9]} << 16 | std::uint32_t{p[10]} << 8 | p[11];
}

// Offset of frame `index` (from 0; negative counts from the end) of a log's bytes.
size_t FrameOffset(const std::string& wal, int index) {
  const size_t frameSize = kFrameHeader + PageSize(wal);
  const int frames = static_cast<int>((wal.size() - kWalHeader) / frameSize);
  const int at = index < 0 ? frames + index : index;
  return kWalHeader + static_cast<size_t>(at) * frameSize;
}

void FlipPageBytes(std::string& wal, int frame) {
  const size_t at = FrameOffset(wal, frame) + kFrameHeader + 100;
  for (size_t i = at; i < at + 4; ++i) wal[i] = static_cast<char>(~wal[i]);
}

struct WalCase {
  const char* name;
  void (*damage)(std::string& wal);
  Entries entries;  // what the save holds once opened
  // What the warning says is wrong, given the frames of the undamaged log; null: the log is fine
  // and nothing is said or kept.
  std::string (*complaint)(int frames);
};
void PrintTo(const WalCase& c, std::ostream* os) { *os << c.name; }

// A save whose last writes are only in the log, as a crash leaves it: the writes of a running
// store, copied with its log before any checkpoint.
class SaveStoreLeftoverLogTest : public ::testing::TestWithParam<WalCase> {
protected:
  void SetUp() override {
    const std::string live = dir.File("live.db");
    auto store = SaveStore::Open(live);
    for (const auto& [key, value] : kWritten) ASSERT_TRUE(store->SetInt(key, value));
    fs::copy_file(live, path);
    wal = ReadBytes(live + "-wal");
    ASSERT_GT(wal.size(), FrameOffset(wal, 1));
  }

  std::vector<std::string> Copies() const {
    const std::regex re(R"(save\.db-wal\.damaged-\d{8}T\d{6}Z)");
    std::vector<std::string> names;
    for (const auto& file : fs::directory_iterator(dir.Path())) {
      if (std::regex_match(file.path().filename().string(), re)) names.push_back(file.path().string());
    }
    return names;
  }

  static inline const Entries kWritten = {{"a", 1}, {"b", 2}, {"c", 3}, {"d", 4}};
  TempFolder dir;
  std::string path = dir.File("save.db");
  std::string wal;
};

TEST_P(SaveStoreLeftoverLogTest, KeepsADamagedLogAndSaysSo) {
  const WalCase& c = GetParam();
  const int frames = static_cast<int>((wal.size() - kWalHeader) / (kFrameHeader + PageSize(wal)));
  if (c.damage) c.damage(wal);
  WriteBytes(path + "-wal", wal);

  LogCapture capture;
  auto store = SaveStore::Open(path);
  ASSERT_TRUE(store->IsPersistent());
  EXPECT_EQ(store->Entries(), c.entries);
  EXPECT_TRUE(store->SetInt("after", 1));
  store.reset();

  const std::vector<std::string> copies = Copies();
  if (!c.complaint) {
    EXPECT_TRUE(capture.Lines().empty()) << FormatLogLine(capture.Lines().front());
    EXPECT_TRUE(copies.empty());
  } else {
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(ReadBytes(copies[0]), wal);
    ASSERT_EQ(capture.Lines().size(), 1u);
    const LogLine& warning = capture.Lines()[0];
    EXPECT_EQ(warning.level, LogLevel::Warning);
    EXPECT_EQ(warning.message, "save file " + path + ": its write-ahead log " + path + "-wal is damaged: " +
                                   c.complaint(frames) + " and the last saved changes are missing; kept a copy of the log as " +
                                   copies[0]);
  }
  // The save goes on from what was recovered, and the next open has nothing to say.
  capture.Clear();
  Entries expected = c.entries;
  expected.emplace_back("after", 1);
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(SaveStore::Open(path)->Entries(), expected);
  EXPECT_TRUE(capture.Lines().empty());
}

// Each write here is one transaction of two frames (the table's page and its key index's page), the
// second marked as its end.
INSTANTIATE_TEST_SUITE_P(
    Logs, SaveStoreLeftoverLogTest,
    ::testing::Values(
        WalCase{"Intact", nullptr, {{"a", 1}, {"b", 2}, {"c", 3}, {"d", 4}}, nullptr},
        WalCase{"LastFrameDamaged", [](std::string& w) { FlipPageBytes(w, -1); },
                {{"a", 1}, {"b", 2}, {"c", 3}},
                [](int frames) {
                  return "only " + std::to_string(frames - 2) + " of its " + std::to_string(frames) +
                         " committed frames could be recovered";
                }},
        // Recovery keeps nothing, and SQLite's own log says nothing in that case.
        WalCase{"FirstFrameDamaged", [](std::string& w) { FlipPageBytes(w, 0); },
                {},
                [](int frames) {
                  return "only 0 of its " + std::to_string(frames) + " committed frames could be recovered";
                }},
        WalCase{"HeaderDamaged", [](std::string& w) { w[17] = static_cast<char>(~w[17]); },
                {},
                [](int) { return std::string("its header is unreadable, so none of its frames could be recovered"); }},
        // Frames after the last transaction's end belong to a write a crash cut short: it never
        // returned, so dropping them loses nothing that was acknowledged.
        WalCase{"UnfinishedWriteAtTheEnd",
                [](std::string& w) {
                  std::string frame = w.substr(FrameOffset(w, -1));
                  frame.replace(4, 4, std::string(4, '\0'));  // not the end of a transaction
                  frame[kFrameHeader + 100] = static_cast<char>(~frame[kFrameHeader + 100]);
                  w += frame + frame.substr(0, frame.size() / 2);
                },
                {{"a", 1}, {"b", 2}, {"c", 3}, {"d", 4}}, nullptr},
        // A log reused after a checkpoint still holds older frames past the live ones; their
        // salts differ from the header's.
        WalCase{"OlderFramesPastTheEnd",
                [](std::string& w) {
                  std::string frame = w.substr(FrameOffset(w, -1));
                  frame[8] = static_cast<char>(frame[8] + 1);
                  w += frame;
                },
                {{"a", 1}, {"b", 2}, {"c", 3}, {"d", 4}}, nullptr}),
    [](const auto& c) { return std::string(c.param.name); });

// On a full disk the open cannot checkpoint and a copy of the log cannot be written; neither makes
// an intact log damaged.
TEST_F(SaveStoreLeftoverLogTest, AnIntactLogOnAFullDiskIsNotReported) {
  using StoreTest::FullDisk;
  WriteBytes(path + "-wal", wal);
  LogCapture capture;
  {
    FullDisk full;
    auto store = SaveStore::Open(path);
    ASSERT_TRUE(store->IsPersistent());
    EXPECT_EQ(store->Entries(), kWritten);
    EXPECT_TRUE(capture.Lines().empty()) << FormatLogLine(capture.Lines().front());
    EXPECT_EQ(store->WriteProblem(), "");
    EXPECT_FALSE(store->SetInt("e", 5));
    EXPECT_EQ(store->WriteProblem(), "Progress cannot be saved: the disk that holds " + path + " is full.");
  }
  EXPECT_TRUE(Copies().empty());
  EXPECT_EQ(SaveStore::Open(path)->Entries(), kWritten);
}

// A start-up killed at any moment, over and over, on a save with an intact log left by a crash:
// no start leaves a copy of the log behind and none warns.
TEST_F(SaveStoreLeftoverLogTest, StartUpKilledAtAnyMomentReportsNothing) {
  const std::string saved = ReadBytes(path);
  const unsigned seed = std::random_device{}();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> killAfterUs(0, 4'000);
  constexpr int kRounds = 60;
  for (int round = 0; round < kRounds && !HasFailure(); ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    // Every other round starts over from the crash; the others from whatever the last kill left.
    if (round % 2 == 0) {
      for (const char* side : {"-wal", "-shm"}) fs::remove(path + side);
      WriteBytes(path, saved);
      WriteBytes(path + "-wal", wal);
    }
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      auto store = SaveStore::Open(path);
      if (!store->IsPersistent()) _exit(3);
      for (;;) pause();
    }
    std::this_thread::sleep_for(std::chrono::microseconds(killAfterUs(random)));
    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the start-up failed, exit status " << WEXITSTATUS(status);
    EXPECT_TRUE(Copies().empty());
  }
  LogCapture capture;
  EXPECT_EQ(SaveStore::Open(path)->Entries(), kWritten);
  EXPECT_TRUE(capture.Lines().empty()) << FormatLogLine(capture.Lines().front());
  EXPECT_TRUE(Copies().empty());
}

// A log that another connection is still writing is not left over: nothing runs recovery on it,
// and its frames must not read as lost.
TEST(SaveStoreLiveLogTest, SecondConnectionSeesNoDamage) {
  TempFolder dir;
  const std::string path = dir.File("save.db");
  auto game = SaveStore::Open(path);
  ASSERT_TRUE(game->SetInt("gold", 5));
  ASSERT_TRUE(game->SetInt("gems", 2));

  LogCapture capture;
  std::string error;
  auto tool = SaveStore::TryOpen(path, SaveStore::Access::Write, error);
  ASSERT_NE(tool, nullptr) << error;
  EXPECT_EQ(tool->Entries(), (Entries{{"gems", 2}, {"gold", 5}}));
  EXPECT_TRUE(capture.Lines().empty()) << FormatLogLine(capture.Lines().front());
  for (const auto& file : fs::directory_iterator(dir.Path())) {
    EXPECT_THAT(file.path().filename().string(), ::testing::Not(HasSubstr("damaged")));
  }
}

}  // namespace
}  // namespace Engine
