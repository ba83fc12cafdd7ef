#include "platform/assets/json_file.h"

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

using namespace Engine;

namespace {

TEST(ParseJson, MalformedTextIsOneProblemWithItsPlace) {
  LoadReport report;
  EXPECT_FALSE(ParseJson("{\"objects\": [}", "assets/scenes/Bad.json", report));
  ASSERT_EQ(report.Count(), 1u);
  EXPECT_EQ(report.Issues()[0].file, "assets/scenes/Bad.json");
  EXPECT_NE(report.Issues()[0].message.find("line 1"), std::string::npos) << report.Format();
}

// A number beyond a double's range is thrown by the parser as "out of range", not as a parse
// error; it used to escape and end the program.
TEST(ParseJson, NumberTooLargeForADoubleIsAProblemNotACrash) {
  LoadReport report;
  EXPECT_FALSE(ParseJson("[1e500]", "assets/data/Huge.json", report));
  ASSERT_EQ(report.Count(), 1u);
  EXPECT_EQ(report.Issues()[0].message, "not valid JSON: number overflow parsing '1e500'");
}

TEST(ReadJsonFile, NumberTooLargeForADoubleIsAProblemNotACrash) {
  const std::filesystem::path file = std::filesystem::path(testing::TempDir()) / "json_file_test_huge.json";
  std::ofstream(file) << "{\"type\": \"Currency\", \"multiplier\": -1e400}";
  LoadReport report;
  EXPECT_FALSE(ReadJsonFile(file, "assets/data/Currency.json", report));
  ASSERT_EQ(report.Count(), 1u);
  EXPECT_NE(report.Issues()[0].message.find("number overflow"), std::string::npos) << report.Format();
  std::filesystem::remove(file);
}

}  // namespace
