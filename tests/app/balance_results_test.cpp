/*
 * Follows the results of duels from one record to a drawn chart. ResultLine and ReadResultLine
 * have to undo each other, Percentile and FiguresOf reduce many duels to the figures of one
 * profile, and WinRatePlot draws a table of such figures as SVG text. The expected numbers are
 * small enough to work out by hand, and the plot test fills its table directly, so it does not
 * depend on the figures being computed right.
 */
#include "app/balance_results.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/balance_plots.h"

namespace App {
namespace {

// Builds a record from the values the figures need and leaves level, run, seed and the remaining
// counts as DuelRecord sets them. The counts are all plain ints, so two swapped arguments still
// compile; directThrows comes last so that most calls can omit it.
DuelRecord Duel(DuelOutcome outcome, double seconds, int throws, int scores, int opponentThrows = 0,
                int opponentScores = 0, int directThrows = 0) {
  DuelRecord record;
  record.profile = "careful";
  record.result.outcome = outcome;
  record.result.seconds = seconds;
  record.result.throws = throws;
  record.result.directThrows = directThrows;
  record.result.scores = scores;
  record.result.opponentThrows = opponentThrows;
  record.result.opponentScores = opponentScores;
  return record;
}

TEST(BalanceResults, ALineReadsBackAsTheSameDuel) {
  // The time has exactly six decimals, as many as the line is written with, so nothing is lost to
  // rounding on the way back.
  DuelRecord record = Duel(DuelOutcome::Lost, 26.516667, 9, 2, 7, 3);
  record.level = 3;
  record.profile = "sloppy";
  record.run = 39;
  record.seed = 18446744073709551615ULL;
  record.result.startedAt = 0.35;
  record.result.swipes = 11;
  record.result.directThrows = 5;
  record.result.cuts = 4;
  record.result.errors = 1;
  const std::string line = ResultLine(record);
  EXPECT_EQ(line,
            "{\"level\":3,\"profile\":\"sloppy\",\"run\":39,\"seed\":18446744073709551615,\"outcome\":\"lost\","
            "\"seconds\":26.516667,\"startedAt\":0.350000,\"swipes\":11,\"throws\":9,\"directThrows\":5,\"scores\":2,\"cuts\":4,"
            "\"opponentThrows\":7,\"opponentScores\":3,\"errors\":1}");
  const std::optional<DuelRecord> read = ReadResultLine(line);
  ASSERT_TRUE(read);
  // Writing the read record out again compares all its written fields at once. A field that the
  // reader skipped would show up as a different line.
  EXPECT_EQ(ResultLine(*read), line);
  // The last text has every field that ResultLine writes, but "tied" is not an outcome the reader
  // knows.
  for (const char* bad : {"", "{}", "[1]", "{\"level\":1", R"({"level":1,"profile":"a","run":0,"seed":0,
      "outcome":"tied","seconds":1,"startedAt":0,"swipes":0,"throws":0,"directThrows":0,"scores":0,"cuts":0,"opponentThrows":0,
      "opponentScores":0,"errors":0})"}) {
    EXPECT_FALSE(ReadResultLine(bad)) << bad;
  }
}

TEST(BalanceResults, PercentilesInterpolateBetweenTheNearestValues) {
  struct Case {
    std::vector<double> values;
    double fraction;
    double expected;
  };
  // The place among the sorted values is the fraction times one less than their count. For four
  // values at 0.5 that is 1.5, halfway between 2 and 3, hence 2.5. No values give 0.
  const Case cases[] = {
      {{}, 0.5, 0.0},
      {{7.0}, 0.9, 7.0},
      {{3.0, 1.0, 2.0}, 0.5, 2.0},  // unsorted
      {{1.0, 2.0, 3.0, 4.0}, 0.5, 2.5},
      {{0.0, 10.0}, 0.1, 1.0},
      {{0.0, 10.0, 20.0}, 0.0, 0.0},
      {{0.0, 10.0, 20.0}, 1.0, 20.0},
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(Percentile(c.values, c.fraction), c.expected);
}

TEST(BalanceResults, FiguresSeparateWinsFromLossesAndCountPerThrow) {
  const std::vector<DuelRecord> duels = {
      Duel(DuelOutcome::Won, 5.0, 3, 3, 2, 0, 3), Duel(DuelOutcome::Won, 7.0, 5, 3, 4, 1, 3),
      Duel(DuelOutcome::Lost, 20.0, 4, 1, 6, 3), Duel(DuelOutcome::Draw, 300.0, 0, 0, 0, 0)};
  std::vector<const DuelRecord*> pointers;
  // FiguresOf takes pointers into duels, so that vector must not grow or go away while they are in
  // use.
  for (const DuelRecord& duel : duels) pointers.push_back(&duel);
  const ProfileFigures figures = FiguresOf(pointers);
  EXPECT_EQ(figures.duels, 4);
  EXPECT_EQ(figures.wins, 2);
  EXPECT_EQ(figures.losses, 1);
  EXPECT_EQ(figures.draws, 1);
  EXPECT_DOUBLE_EQ(figures.winPercent, 50.0);
  ASSERT_TRUE(figures.winSeconds);
  // Index 1 is the median: wins of 5 and 7 seconds give 6.
  EXPECT_DOUBLE_EQ((*figures.winSeconds)[1], 6.0);
  ASSERT_TRUE(figures.loseSeconds);
  // With a single loss, any percentile is that loss's own time.
  EXPECT_DOUBLE_EQ((*figures.loseSeconds)[0], 20.0);
  // A draw is no time to win or to lose, but it is a duel's length.
  EXPECT_DOUBLE_EQ(figures.lengthSpread[4], Percentile({5.0, 7.0, 20.0, 300.0}, 0.9));
  // Scores and throws are summed over the duels before dividing: 3+3+1+0 over 3+5+4+0. Averaging
  // each duel's own ratio would give another number.
  EXPECT_DOUBLE_EQ(figures.scoresPerThrow, 7.0 / 12.0);
  // Six of the twelve throws were direct, three in each won duel.
  EXPECT_DOUBLE_EQ(figures.directPercent, 50.0);
  EXPECT_DOUBLE_EQ(figures.opponentScoresPerThrow, 4.0 / 12.0);

  // The draw on its own has no wins, losses or throws, so the times stay unset and the ratios have
  // nothing to divide by.
  const ProfileFigures idle = FiguresOf({&duels[3]});
  EXPECT_FALSE(idle.winSeconds);
  EXPECT_FALSE(idle.loseSeconds);
  EXPECT_DOUBLE_EQ(idle.scoresPerThrow, 0.0) << "no throws is no score, not a division by zero";
  EXPECT_DOUBLE_EQ(idle.directPercent, 0.0);
}

TEST(BalancePlots, BarsReachTheirShareOfThePlotAndEveryProfileIsInTheLegend) {
  BalanceTable table;
  table.levels = {1, 2};
  table.profiles = {"careful", "idle"};
  table.figures.assign(2, std::vector<ProfileFigures>(2));
  table.figures[0][0].winPercent = 100.0;
  table.figures[1][0].winPercent = 50.0;
  const std::string svg = WinRatePlot(table);
  EXPECT_EQ(svg.find("<svg xmlns=\"http://www.w3.org/2000/svg\""), 0u);
  EXPECT_EQ(svg.substr(svg.size() - 7), "</svg>\n");
  // The plot runs from y 52 (100 %) to y 296 (0 %): a full bar is 244 high, a half one 122.
  EXPECT_NE(svg.find("y=\"52.0\" width=\"78.1\" height=\"244.0\""), std::string::npos) << svg;
  // Half of 244 is 122, and a bar standing on the bottom edge at 296 then starts at 296 - 122 =
  // 174.
  EXPECT_NE(svg.find("y=\"174.0\" width=\"78.1\" height=\"122.0\""), std::string::npos) << svg;
  EXPECT_NE(svg.find(">careful</text>"), std::string::npos);
  EXPECT_NE(svg.find(">idle</text>"), std::string::npos);
  EXPECT_NE(svg.find(">Level 2</text>"), std::string::npos);
}

}  // namespace
}  // namespace App
