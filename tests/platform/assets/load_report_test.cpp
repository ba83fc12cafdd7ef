/*
 * Pins how authored text is quoted in messages and how a report of problems stays bounded. The
 * quoting cases run through one parameterized check that compares the whole quoted string. The
 * report test fills one report past its limit and then appends it to another, checking that the
 * total stays exact while the kept lines stop at the limit.
 */
#include "platform/assets/load_report.h"

#include <string>

#include <gtest/gtest.h>

namespace {

using Engine::QuoteAuthoredText;

struct QuoteCase {
  const char* name;
  std::string text;
  std::string quoted;
};
// GoogleTest finds this by overload and prints the case name; otherwise a failure would show the
// struct's raw bytes.
void PrintTo(const QuoteCase& c, std::ostream* os) { *os << c.name; }

class QuoteAuthoredTextTest : public ::testing::TestWithParam<QuoteCase> {};

TEST_P(QuoteAuthoredTextTest, ShowsTextShortAndPrintable) { EXPECT_EQ(QuoteAuthoredText(GetParam().text), GetParam().quoted); }

const std::string kEuro = "\xE2\x82\xAC";

std::string Times(const std::string& text, int count) {
  std::string repeated;
  for (int i = 0; i < count; ++i) repeated += text;
  return repeated;
}

// The limit counts characters, not bytes: a hundred euro signs are 300 bytes, yet 30 and 10 whole
// signs stay. The control character case passes the length 10 because the text holds a zero byte,
// where a plain literal would end.
INSTANTIATE_TEST_SUITE_P(
    Cases, QuoteAuthoredTextTest,
    ::testing::Values(
        QuoteCase{"Plain", "Level 3", "\"Level 3\""},
        QuoteCase{"Empty", "", "\"\""},
        QuoteCase{"Utf8IsKept", kEuro + " \xF0\x9F\x83\x8F", "\"" + kEuro + " \xF0\x9F\x83\x8F\""},
        QuoteCase{"ControlCharacters", std::string("a\x1B[2J\x7F\n\t\0b", 10), "\"a\\x1B[2J\\x7F\\x0A\\x09\\x00b\""},
        // A lone byte, an overlong form, a surrogate, a sequence cut short.
        QuoteCase{"BytesThatAreNotUtf8", "\xFF \xC0\xAF \xED\xA0\x80 \xE2\x82", "\"\\xFF \\xC0\\xAF \\xED\\xA0\\x80 \\xE2\\x82\""},
        QuoteCase{"AtTheLimit", std::string(40, 'a'), "\"" + std::string(40, 'a') + "\""},
        QuoteCase{"LongKeepsItsStartAndEnd", std::string(30, 'a') + std::string(100'000, 'b') + "0123456789",
                  "\"" + std::string(30, 'a') + "...0123456789\" (100040 bytes)"},
        QuoteCase{"CutBetweenCharacters", Times(kEuro, 100), "\"" + Times(kEuro, 30) + "..." + Times(kEuro, 10) + "\" (300 bytes)"},
        QuoteCase{"EscapesCountAsOneCharacter", std::string(60, '\x01'),
                  "\"" + Times("\\x01", 30) + "..." + Times("\\x01", 10) + "\" (60 bytes)"}),
    [](const ::testing::TestParamInfo<QuoteCase>& param) { return std::string(param.param.name); });

TEST(QuoteAuthoredText, TakesTheQuoteCharacter) { EXPECT_EQ(QuoteAuthoredText("1e500", '\''), "'1e500'"); }

}  // namespace

// A file of a million mistakes keeps a few hundred lines and the count of the rest, also when
// one report is added to another.
TEST(LoadReport, KeepsTheFirstProblemsAndCountsTheRest) {
  Engine::LoadReport report;
  for (std::size_t i = 0; i < Engine::LoadReport::kKeptIssues + 2; ++i) report.Add("a.json", "/" + std::to_string(i), "bad");
  EXPECT_EQ(report.Count(), Engine::LoadReport::kKeptIssues + 2);
  EXPECT_EQ(report.Issues().size(), Engine::LoadReport::kKeptIssues);
  EXPECT_EQ(report.Issues().back().pointer, "/" + std::to_string(Engine::LoadReport::kKeptIssues - 1));
  const std::string text = report.Format();
  EXPECT_EQ(text.substr(text.rfind('\n') + 1), "... and 2 more problems");

  Engine::LoadReport outer;
  outer.Add("b.json", "", "first");
  // The outer report already holds one problem, so one kept problem of the inner no longer fits.
  // With the two the inner had only counted, three are unkept.
  outer.Append(report);
  EXPECT_EQ(outer.Count(), Engine::LoadReport::kKeptIssues + 3);
  EXPECT_EQ(outer.Issues().size(), Engine::LoadReport::kKeptIssues);
  EXPECT_EQ(outer.Issues().front().message, "first");
  EXPECT_EQ(outer.Unkept(), 3u);
}
