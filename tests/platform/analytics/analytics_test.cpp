/*
 * Checks where game start and finish reports end up: as events in a running trace session, and as
 * lines of JSON appended to a file while one is installed through a scope. The two outputs work
 * independently, so a report still reaches the trace when the file is absent or cannot be written.
 * File tests pass a fixed clock, which makes whole lines comparable as text.
 */
#include "platform/analytics/analytics.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/assets/json.h"
#include "platform/core/log.h"
#include "platform/store/save_store.h"
#include "platform/trace/trace.h"
#include "support/temp_folder.h"
#include "support/text_lines.h"

using namespace Engine;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::SizeIs;

namespace {

using TestSupport::Lines;

// Binary mode keeps the bytes as written, without newline translation. A file that cannot be
// opened gives an empty string.
std::string Read(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

class AnalyticsTest : public ::testing::Test {
protected:
  // 2026-12-24 07:38:37.123 UTC.
  static std::chrono::system_clock::time_point FixedTime() {
    return std::chrono::system_clock::time_point(std::chrono::milliseconds(1798097917123));
  }

  TestSupport::TempFolder temp;
  const std::filesystem::path folder = temp.Path();
};

TEST_F(AnalyticsTest, ReportsGoToTheTraceAsStartAndFinishLines) {
  std::ostringstream out;
  {
    // Frame and time stay 0 in the expected lines because the test runs no frames. The inner block
    // ends the session before its output is read.
    TraceSession session(out);
    Analytics::GameStarted("Level0");
    Analytics::GameFinished(true, 340.0f, "Level12");
    Analytics::GameFinished(false, 0.0f, "Level-1", {{"mode", "daily"}});
  }
  EXPECT_THAT(
      Lines(out.str()),
      ElementsAre(
          R"({"frame":0,"time":0.000000,"kind":"analytics.start","level":"Level0"})",
          R"({"frame":0,"time":0.000000,"kind":"analytics.finish","completed":true,"score":340,"level":"Level12","properties":{}})",
          R"({"frame":0,"time":0.000000,"kind":"analytics.finish","completed":false,"score":0,"level":"Level-1","properties":{"mode":"daily"}})"));
}

TEST_F(AnalyticsTest, TheFileGetsOneObjectPerReportAppendedWithItsUtcTime) {
  const std::filesystem::path path = folder / "analytics.jsonl";
  {
    std::ofstream earlier(path);
    earlier << R"({"event":"from an earlier run"})" << '\n';
  }
  // The file already holds a line when this object is created; finding that line first in the
  // result proves that reports are appended and nothing is truncated.
  AnalyticsFile file(path, &AnalyticsTest::FixedTime);
  {
    AnalyticsFile::CurrentScope scope(&file);
    Analytics::GameStarted("Level0");
    Analytics::GameFinished(false, 12.5f, "Level0");
  }
  Analytics::GameStarted("after the scope");  // no file installed: the trace only
  EXPECT_EQ(AnalyticsFile::Current(), nullptr);
  EXPECT_THAT(
      Lines(Read(path)),
      ElementsAre(
          R"({"event":"from an earlier run"})",
          R"({"time":"2026-12-24T07:38:37.123Z","event":"level.started","level":"Level0"})",
          R"({"time":"2026-12-24T07:38:37.123Z","event":"level.finished","completed":false,"score":12.5,"level":"Level0","properties":{}})"));
}

// The file's lines are written without building a document; whatever the values, they must be
// the lines the JSON library writes for the same report.
TEST_F(AnalyticsTest, FinishLinesAreWhatTheJsonLibraryWritesForAnyValues) {
  struct Report {
    float score;
    std::string level;
    AnalyticsProperties properties;
  };
  // The values cover number and text edge cases: a float that is inexact as a double, negative
  // zero, a large and a subnormal number, NaN and infinity, which JSON cannot express and the
  // library writes as null, then quotes, control characters and a byte that is not valid UTF-8.
  // The last report repeats the name "a".
  const Report reports[] = {
      {340.0f, "Level12", {}},
      {2.55f, "Level0", {{"mode", "daily"}, {"tries", "3"}}},
      {-0.0f, "Level0", {}},
      {1e20f, "Level0", {}},
      {1e-40f, "Level0", {}},
      {std::numeric_limits<float>::quiet_NaN(), "Level0", {}},
      {-std::numeric_limits<float>::infinity(), "Level0", {}},
      {1.0f, "Level \"7\"\\\n\x01\x7f", {}},
      {1.0f, "Niveau \xc3\xa9t\xc3\xa9 \xff", {{"na\tme", "v\xe2\x82\xacl"}}},
      {1.0f, "Level0", {{"a", "1"}, {"b", "2"}, {"a", "3"}}},
  };
  const std::filesystem::path path = folder / "analytics.jsonl";
  AnalyticsFile file(path, &AnalyticsTest::FixedTime);
  std::vector<std::string> expected;
  {
    AnalyticsFile::CurrentScope scope(&file);
    for (const Report& report : reports) {
      Analytics::GameFinished(true, report.score, report.level, report.properties);
      Json line = Json::object();
      line["time"] = "2026-12-24T07:38:37.123Z";
      line["event"] = "level.finished";
      line["completed"] = true;
      line["score"] = report.score;
      line["level"] = report.level;
      Json properties = Json::object();
      // Assigning by name keeps one entry for a repeated name, with the last value: a=1, b=2, a=3
      // leaves a as 3 and b as 2. The file's line has to merge repeats the same way.
      for (const auto& [name, value] : report.properties) properties[name] = value;
      line["properties"] = properties;
      // An indent of -1 keeps the document on one line, and the replace handler puts U+FFFD in
      // place of invalid UTF-8, where the default handler would throw.
      expected.push_back(line.dump(-1, ' ', false, Json::error_handler_t::replace));
    }
  }
  EXPECT_EQ(Lines(Read(path)), expected);
}

TEST_F(AnalyticsTest, UtcTextKeepsMillisecondsAndDatesBeforeTheEpoch) {
  using std::chrono::milliseconds;
  using std::chrono::system_clock;
  EXPECT_EQ(AnalyticsFile::UtcText(system_clock::time_point(milliseconds(0))), "1970-01-01T00:00:00.000Z");
  // One millisecond before the epoch has to round down to the previous second, giving 59.999,
  // rather than toward zero with a negative remainder.
  EXPECT_EQ(AnalyticsFile::UtcText(system_clock::time_point(milliseconds(-1))), "1969-12-31T23:59:59.999Z");
  EXPECT_EQ(AnalyticsFile::UtcText(FixedTime()), "2026-12-24T07:38:37.123Z");
}

TEST_F(AnalyticsTest, TheFileLiesBesideASaveFileAndThereIsNoneForASaveInMemory) {
  // Callers must expect null here: a store in memory has no folder to put the file in.
  EXPECT_EQ(AnalyticsFile::BesideSave(*SaveStore::OpenInMemory()), nullptr);
  auto store = SaveStore::Open((folder / "save" / "cardduel.db").string());
  ASSERT_TRUE(store->IsPersistent());
  auto file = AnalyticsFile::BesideSave(*store);
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->Path(), folder / "save" / "analytics.jsonl");
}

TEST_F(AnalyticsTest, AFailedWriteIsOneWarningAndTheNextReportsStillGoOut) {
  // A folder where the file should be: every open for appending fails.
  const std::filesystem::path path = folder / "analytics.jsonl";
  std::filesystem::create_directories(path);
  AnalyticsFile file(path, &AnalyticsTest::FixedTime);
  // Captures for the whole test, so the counts below add up: one line after two failed reports,
  // two after the later failure.
  LogCapture capture;
  std::ostringstream out;
  {
    TraceSession session(out);
    AnalyticsFile::CurrentScope scope(&file);
    Analytics::GameStarted("Level0");
    Analytics::GameFinished(true, 10.0f, "Level0");
  }
  ASSERT_THAT(capture.Lines(), SizeIs(1));
  EXPECT_EQ(capture.Lines()[0].level, LogLevel::Warning);
  EXPECT_THAT(capture.Lines()[0].message, HasSubstr(path.string()));
  EXPECT_THAT(Lines(out.str()), SizeIs(2)) << "the trace still has both reports";

  // Once the file can be written again, reports land and a later failure is reported anew.
  std::filesystem::remove(path);
  // This success is what allows a new warning. Without it, the failure below would belong to the
  // same run of failures and stay silent.
  EXPECT_TRUE(file.Append("{}"));
  std::filesystem::remove(path);
  std::filesystem::create_directories(path);
  EXPECT_FALSE(file.Append("{}"));
  EXPECT_THAT(capture.Lines(), SizeIs(2));
}

}  // namespace
