/*
 * Carries duel records to and from single JSON lines, and boils a group of records down to the
 * figures of one level and profile. The writer and the reader share their keys and the outcome
 * words, so a field added to one has to be added to the other. The figures come from one pass that
 * adds up counts and gathers durations, which are then reduced to percentiles.
 */
#include "app/balance_results.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/assets/json.h"

namespace App {
namespace {

// Positions have to follow the numeric values of DuelOutcome: the writer indexes this array with
// the enum, and the reader casts the position it finds back to it.
constexpr const char* kOutcomes[] = {"won", "lost", "draw"};

// Game time is whole frames; six decimals, as the trace writes it.
std::string Seconds(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.6f", value);
  return text;
}

}  // namespace

std::string ResultLine(const DuelRecord& record) {
  const DuelResult& r = record.result;
  // The profile name is free text, so it goes through the JSON library for its quotes and escapes;
  // the rest is numbers and fixed words that need none.
  std::string line = "{\"level\":" + std::to_string(record.level) + ",\"profile\":" +
                     Engine::Json(record.profile).dump() + ",\"run\":" + std::to_string(record.run) +
                     ",\"seed\":" + std::to_string(record.seed) + ",\"outcome\":\"" +
                     kOutcomes[static_cast<int>(r.outcome)] + "\",\"seconds\":" + Seconds(r.seconds) +
                     ",\"startedAt\":" + Seconds(r.startedAt) + ",\"swipes\":" + std::to_string(r.swipes) +
                     ",\"throws\":" + std::to_string(r.throws) +
                     ",\"directThrows\":" + std::to_string(r.directThrows) + ",\"scores\":" + std::to_string(r.scores) +
                     ",\"cuts\":" + std::to_string(r.cuts) + ",\"opponentThrows\":" + std::to_string(r.opponentThrows) +
                     ",\"opponentScores\":" + std::to_string(r.opponentScores) +
                     ",\"errors\":" + std::to_string(r.errors) + "}";
  return line;
}

std::optional<DuelRecord> ReadResultLine(const std::string& line) {
  // With exceptions switched off, malformed text yields a discarded value, which is not an object
  // and so is turned away by the next check.
  const Engine::Json json = Engine::Json::parse(line, nullptr, false);
  if (!json.is_object()) return std::nullopt;
  DuelRecord record;
  try {
    // A missing key or a value of the wrong type throws, and the catch below gives none, so a
    // half-filled record never gets out. Keys not asked for are ignored.
    record.level = json.at("level").get<int>();
    record.profile = json.at("profile").get<std::string>();
    record.run = json.at("run").get<int>();
    record.seed = json.at("seed").get<std::uint64_t>();
    const std::string outcome = json.at("outcome").get<std::string>();
    const auto found = std::find(std::begin(kOutcomes), std::end(kOutcomes), outcome);
    if (found == std::end(kOutcomes)) return std::nullopt;
    DuelResult& r = record.result;
    r.outcome = static_cast<DuelOutcome>(found - std::begin(kOutcomes));
    r.seconds = json.at("seconds").get<double>();
    r.startedAt = json.at("startedAt").get<double>();
    r.swipes = json.at("swipes").get<int>();
    r.throws = json.at("throws").get<int>();
    r.directThrows = json.at("directThrows").get<int>();
    r.scores = json.at("scores").get<int>();
    r.cuts = json.at("cuts").get<int>();
    r.opponentThrows = json.at("opponentThrows").get<int>();
    r.opponentScores = json.at("opponentScores").get<int>();
    r.errors = json.at("errors").get<std::size_t>();
  } catch (const Engine::Json::exception&) {
    return std::nullopt;
  }
  return record;
}

// Takes the values by copy, so sorting them leaves the caller's order alone.
double Percentile(std::vector<double> values, double fraction) {
  if (values.empty()) return 0.0;
  std::sort(values.begin(), values.end());
  // The fraction becomes a place between the first and last index. For {2, 4, 6, 10} and 0.9 the
  // place is 2.7, so the result is 6 + (10 - 6) * 0.7 = 8.8.
  const double at = std::clamp(fraction, 0.0, 1.0) * static_cast<double>(values.size() - 1);
  const std::size_t below = static_cast<std::size_t>(std::floor(at));
  // At the greatest value there is no next one; holding the index at the last makes the difference
  // zero.
  const std::size_t above = std::min(below + 1, values.size() - 1);
  return values[below] + (values[above] - values[below]) * (at - static_cast<double>(below));
}

ProfileFigures FiguresOf(const std::vector<const DuelRecord*>& duels) {
  ProfileFigures figures;
  std::vector<double> wins, losses, lengths;
  int throws = 0, directThrows = 0, scores = 0, cuts = 0, opponentThrows = 0, opponentScores = 0;
  for (const DuelRecord* duel : duels) {
    const DuelResult& r = duel->result;
    ++figures.duels;
    switch (r.outcome) {
      case DuelOutcome::Won: ++figures.wins; wins.push_back(r.seconds); break;
      case DuelOutcome::Lost: ++figures.losses; losses.push_back(r.seconds); break;
      // A draw has no list of its own, but its length still counts among all lengths below.
      case DuelOutcome::Draw: ++figures.draws; break;
    }
    lengths.push_back(r.seconds);
    throws += r.throws;
    directThrows += r.directThrows;
    scores += r.scores;
    cuts += r.cuts;
    opponentThrows += r.opponentThrows;
    opponentScores += r.opponentScores;
    figures.errors += r.errors;
  }
  // Leaves before the divisions by the number of duels; the figures keep their defaults and the
  // spreads stay none.
  if (figures.duels == 0) return figures;
  // Draws count in the divisor: 3 wins, 1 loss and 1 draw make 60 percent.
  figures.winPercent = 100.0 * figures.wins / figures.duels;
  auto spread3 = [](const std::vector<double>& values) -> std::optional<std::array<double, 3>> {
    // Percentile gives 0 for an empty list, which would read as a duel won or lost in no time, so
    // none is returned instead.
    if (values.empty()) return std::nullopt;
    return std::array<double, 3>{Percentile(values, 0.1), Percentile(values, 0.5), Percentile(values, 0.9)};
  };
  figures.winSeconds = spread3(wins);
  figures.loseSeconds = spread3(losses);
  const double fractions[5] = {0.1, 0.25, 0.5, 0.75, 0.9};
  for (int i = 0; i < 5; ++i) figures.lengthSpread[static_cast<std::size_t>(i)] = Percentile(lengths, fractions[i]);
  // The ratio is taken over the totals, not averaged per duel: 1 score from 1 throw and 1 from 4
  // give 2 / 5 = 0.4, not 0.625.
  figures.scoresPerThrow = throws > 0 ? static_cast<double>(scores) / throws : 0.0;
  figures.directPercent = throws > 0 ? 100.0 * directThrows / throws : 0.0;
  figures.cutsPerDuel = static_cast<double>(cuts) / figures.duels;
  figures.opponentScoresPerThrow = opponentThrows > 0 ? static_cast<double>(opponentScores) / opponentThrows : 0.0;
  return figures;
}

}  // namespace App
