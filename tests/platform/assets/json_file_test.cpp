#include "platform/assets/json_file.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "support/temp_folder.h"

using namespace Engine;

namespace {

TEST(ParseJson, MalformedTextIsOneProblemWithItsPlace) {
  LoadReport report;
  EXPECT_FALSE(ParseJson("{\"objects\": [}", "assets/scenes/Bad.json", report));
  ASSERT_EQ(report.Count(), 1u);
  // ParseJson never sees a file here; the path is a label that it copies into the issue.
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

// The parser's message repeats the token it stopped in, which can be a whole file long and hold
// any bytes: it is quoted short and escaped, and the words around it are kept.
struct MalformedCase {
  const char* name;
  std::string text;
  // What follows "not valid JSON: ", which the test itself puts in front.
  std::string message;
};
void PrintTo(const MalformedCase& c, std::ostream* os) { *os << c.name; }

class ParseJsonMessage : public ::testing::TestWithParam<MalformedCase> {};

TEST_P(ParseJsonMessage, QuotesTheTokenShort) {
  LoadReport report;
  EXPECT_FALSE(ParseJson(GetParam().text, "assets/data/Bad.json", report));
  ASSERT_EQ(report.Count(), 1u);
  EXPECT_EQ(report.Issues()[0].message, "not valid JSON: " + GetParam().message);
}

// A long token is shown as its first 30 and last 10 characters, then its full size in bytes. In
// the first case the text before the run of a's is 10 characters, so the input ends at column
// 1000010 and the error is at 1000011; the token is the opening quote and a million a's, hence 29
// a's after the quote and 1000001 bytes. An escaped byte counts as one character: the tail of the
// 103-byte token is eight k's, \xC3 and the bracket.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParseJsonMessage,
    ::testing::Values(
        MalformedCase{"UnterminatedString", "{\"type\": \"" + std::string(1'000'000, 'a'),
                      "parse error at line 1, column 1000011: syntax error while parsing value - invalid string: "
                      "missing closing quote; last read: '\"" +
                          std::string(29, 'a') + "..." + std::string(10, 'a') + "' (1000001 bytes)"},
        MalformedCase{"BytesThatAreNotUtf8", "{\"type\": \"ab\xFF\xFE\"}",
                      "parse error at line 1, column 13: syntax error while parsing value - invalid string: "
                      "ill-formed UTF-8 byte; last read: '\"ab\\xFF'"},
        // The parser writes it as <U+001B>; it is shown as every other byte is.
        MalformedCase{"ControlCharacter", "{\"type\": \"ab\x1B[2J\"}",
                      "parse error at line 1, column 13: syntax error while parsing value - invalid string: control "
                      "character U+001B (ESC) must be escaped to \\u001B; last read: '\"ab\\x1B'"},
        MalformedCase{"WhatWasExpectedAfterTheToken", "{\"" + std::string(100, 'k') + "\xC3(\": 1}",
                      "parse error at line 1, column 104: syntax error while parsing object key - invalid string: "
                      "ill-formed UTF-8 byte; last read: '\"" +
                          std::string(29, 'k') + "..." + std::string(8, 'k') + "\\xC3(' (103 bytes); expected string literal"},
        MalformedCase{"NumberTooLargeForADouble", "[" + std::string(400, '1') + "e999]",
                      "number overflow parsing '" + std::string(30, '1') + "..." + std::string(6, '1') +
                          "e999' (404 bytes)"},
        MalformedCase{"NoToken", "{\"a\" 1}",
                      "parse error at line 1, column 6: syntax error while parsing object separator - unexpected "
                      "number literal; expected ':'"}),
    [](const ::testing::TestParamInfo<MalformedCase>& param) { return std::string(param.param.name); });

// The same overflow as above, reached through a file, to show that ReadJsonFile reports it too
// instead of letting the exception out.
TEST(ReadJsonFile, NumberTooLargeForADoubleIsAProblemNotACrash) {
  const std::filesystem::path file = std::filesystem::path(testing::TempDir()) / "json_file_test_huge.json";
  // The stream is a temporary, so it is flushed and closed at the end of this statement, before
  // the file is read.
  std::ofstream(file) << "{\"type\": \"Currency\", \"multiplier\": -1e400}";
  LoadReport report;
  EXPECT_FALSE(ReadJsonFile(file, "assets/data/Currency.json", report));
  ASSERT_EQ(report.Count(), 1u);
  EXPECT_NE(report.Issues()[0].message.find("number overflow"), std::string::npos) << report.Format();
  // Removed by hand because it lies directly in the shared temporary directory, not in a folder of
  // its own.
  std::filesystem::remove(file);
}

// What stands where a file is read, made in a fresh folder; the path to read.
struct UnreadableCase {
  const char* name;
  // Returns an empty path when the system cannot set the case up, which makes the test skip
  // instead of fail.
  std::function<std::filesystem::path(const std::filesystem::path& folder)> make;
  std::string message;
};
void PrintTo(const UnreadableCase& c, std::ostream* os) { *os << c.name; }

class ReadJsonFileRefuses : public ::testing::TestWithParam<UnreadableCase> {};

TEST_P(ReadJsonFileRefuses, SayingWhatIsThere) {
  TestSupport::TempFolder folder;
  const std::filesystem::path file = GetParam().make(std::filesystem::path(folder.Root()));
  if (file.empty()) GTEST_SKIP() << "this system cannot make the case";
  LoadReport report;
  EXPECT_FALSE(ReadJsonFile(file, "assets/scenes/Game.json", report));
  ASSERT_EQ(report.Count(), 1u) << report.Format();
  EXPECT_EQ(report.Issues()[0].Format(), "assets/scenes/Game.json: " + GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReadJsonFileRefuses,
    ::testing::Values(
        UnreadableCase{"Nothing", [](const auto& folder) { return folder / "Game.json"; }, "no such file"},
        UnreadableCase{"AFileOnThePath",
                       [](const auto& folder) {
                         TestSupport::TempFolder::WriteFile((folder / "scenes").string(), "{}");
                         return folder / "scenes" / "Game.json";
                       },
                       "no such file"},
        // It used to be reported as missing.
        UnreadableCase{"AFolder",
                       [](const auto& folder) {
                         std::filesystem::create_directories(folder / "Game.json");
                         return folder / "Game.json";
                       },
                       "a folder, not a file"},
        UnreadableCase{"ADevice", [](const auto&) { return std::filesystem::path("/dev/null"); },
                       "not a regular file (a device, pipe or socket)"},
        // Opening a pipe to read waits for a writer: it must be refused without opening.
        UnreadableCase{"APipe",
                       [](const auto& folder) {
                         const std::filesystem::path file = folder / "Game.json";
                         return mkfifo(file.c_str(), 0600) == 0 ? file : std::filesystem::path();
                       },
                       "not a regular file (a device, pipe or socket)"},
        // Refused by its size before a byte is read; the file takes no disk space.
        UnreadableCase{"PastTheSizeLimit",
                       [](const auto& folder) {
                         const std::filesystem::path file = folder / "Game.json";
                         TestSupport::TempFolder::WriteFile(file.string(), "{}");
                         std::filesystem::resize_file(file, Engine::kMaxJsonFileBytes + 1);
                         return file;
                       },
                       "a file of 16777217 bytes, more than the 16777216 bytes a file of its kind may have"},
        // The system's reason, rather than "could not be read" alone.
        UnreadableCase{"LinksInACircle",
                       [](const auto& folder) {
                         std::filesystem::create_symlink(folder / "b.json", folder / "a.json");
                         std::filesystem::create_symlink(folder / "a.json", folder / "b.json");
                         return folder / "a.json";
                       },
                       "could not be read: too many levels of symbolic links"},
        UnreadableCase{"NoPermission",
                       [](const auto& folder) {
                         const std::filesystem::path file = folder / "Game.json";
                         TestSupport::TempFolder::WriteFile(file.string(), "{}");
                         std::filesystem::permissions(file, std::filesystem::perms::none);
                         // Root reads it anyway; ReadFails covers a refusal after the file opened.
                         if (std::ifstream(file)) return std::filesystem::path();
                         return file;
                       },
                       "could not be read: permission denied"},
        // A file that opens and then fails to read: this one reads from address 0 of the process.
        UnreadableCase{"ReadFails",
                       [](const auto&) {
                         const std::filesystem::path file = "/proc/self/mem";
                         return std::filesystem::is_regular_file(file) ? file : std::filesystem::path();
                       },
                       "could not be read: input/output error"}),
    [](const ::testing::TestParamInfo<UnreadableCase>& param) { return std::string(param.param.name); });

TEST(ReadJsonFile, ReadsAFileThroughALink) {
  TestSupport::TempFolder folder;
  TestSupport::TempFolder::WriteFile(folder.File("real.json"), R"({"objects": []})");
  std::filesystem::create_symlink(folder.File("real.json"), folder.File("Game.json"));
  LoadReport report;
  const std::optional<Json> document = ReadJsonFile(folder.File("Game.json"), "assets/scenes/Game.json", report);
  ASSERT_TRUE(document) << report.Format();
  EXPECT_EQ(*document, Json::parse(R"({"objects": []})"));
}

}  // namespace
