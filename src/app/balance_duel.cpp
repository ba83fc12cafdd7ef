/*
 * Plays one duel without a display and reads its result off the engine's trace instead of asking
 * the game. PlayDuel puts a DuelTally behind the trace stream, starts the game at the wanted
 * level, lets a ModelPlayer feed the input and runs until the tally has seen a win or loss or the
 * time cap is reached. The trace must be flushed for the tally to catch up. Log, diagnostics and
 * random state are shared beyond the duel, so the sinks and the log switch are put back at the
 * end. The seed functions are pure arithmetic, which makes a duel's seeds repeatable.
 */
#include "app/balance_duel.h"

#include <charconv>
#include <map>
#include <ostream>
#include <streambuf>
#include <string>
#include <string_view>

#include "app/game_host.h"
#include "app/game_startup.h"
#include "levels/level_system.h"
#include "platform/assets/asset_database.h"
#include "platform/core/headless_driver.h"
#include "platform/core/log.h"
#include "platform/core/number_text.h"
#include "platform/core/random.h"
#include "platform/core/time.h"
#include "platform/input/input.h"
#include "platform/trace/trace.h"
#include "platform/ui/screen.h"

namespace App {
namespace {

// The value of a string field in one trace line: "part":"Board" gives Board.
std::string_view StringField(std::string_view line, std::string_view key) {
  // The quotes and colon are part of the pattern, so "part" cannot match inside a longer key. A
  // missing key, a value that is not a string or a missing closing quote gives an empty view. The
  // result points into the line and must be copied to outlast it.
  const std::string pattern = "\"" + std::string(key) + "\":\"";
  const std::size_t at = line.find(pattern);
  if (at == std::string_view::npos) return {};
  const std::size_t from = at + pattern.size();
  const std::size_t to = line.find('"', from);
  return to == std::string_view::npos ? std::string_view{} : line.substr(from, to - from);
}

// The number has no quotes around it, so StringField cannot read it. A line without the field
// gives 0.
double TimeField(std::string_view line) {
  constexpr std::string_view key = "\"time\":";
  const std::size_t at = line.find(key);
  double value = 0.0;
  if (at != std::string_view::npos) Engine::FromChars(line.data() + at + key.size(), line.data() + line.size(), value);
  return value;
}

// Reads the duel off its trace as the lines are written: throws, scoring hits, cuts, the start
// and the end. No line is kept.
class DuelTally final : public std::streambuf {
public:
  explicit DuelTally(DuelResult& result) : _result(result) {}

  bool Started() const { return _started; }
  bool Ended() const { return _ended; }

protected:
  // No put area is ever set, so single characters arrive here and blocks go through xsputn; both
  // end in Take.
  int_type overflow(int_type c) override {
    if (c != traits_type::eof()) Take(static_cast<char>(c));
    return traits_type::not_eof(c);
  }
  std::streamsize xsputn(const char* text, std::streamsize count) override {
    for (std::streamsize i = 0; i < count; ++i) Take(text[i]);
    return count;
  }

private:
  // A line may arrive in pieces, so it is gathered until its newline; text without one is never
  // read.
  void Take(char c) {
    if (c != '\n') {
      _line.push_back(c);
      return;
    }
    Read(_line);
    _line.clear();
  }

  void Read(std::string_view line) {
    const std::string_view kind = StringField(line, "kind");
    if (kind == "card.throw") {
      const bool player = StringField(line, "owner") == "Player";
      ++(player ? _result.throws : _result.opponentThrows);
      if (player && StringField(line, "type") == "direct") ++_result.directThrows;
    } else if (kind == "card.hit") {
      const bool player = StringField(line, "owner") == "Player";
      if (line.find("\"base\":true") != std::string_view::npos) {
        ++(player ? _result.scores : _result.opponentScores);
      } else {
        // Remembers who hit this part last, since the slice line is not asked for an owner. If the
        // opponent hits the part after the player, a following cut is not credited to the player.
        _hitBy[std::string(StringField(line, "part"))] = player;
      }
    } else if (kind == "slice.result") {
      const auto hit = _hitBy.find(StringField(line, "object"));
      if (line.find("\"sliced\":true") != std::string_view::npos && hit != _hitBy.end() && hit->second) ++_result.cuts;
    } else if (kind == "channel.raise") {
      const std::string_view channel = StringField(line, "channel");
      // Only the first start counts; a repeat would move the zero point of the duel's time.
      if (channel == "events/OnGameStarted" && !_started) {
        _started = true;
        _result.startedAt = TimeField(line);
      } else if ((channel == "events/OnGameWon" || channel == "events/OnGameLost") && !_ended) {
        // The first win or loss settles the duel. Started at 2.5 and won at 62.5 gives 60 seconds.
        _ended = true;
        _result.outcome = channel == "events/OnGameWon" ? DuelOutcome::Won : DuelOutcome::Lost;
        _result.seconds = TimeField(line) - _result.startedAt;
      }
    }
  }

  DuelResult& _result;
  std::string _line;
  // std::less<> lets find take a string_view without building a string.
  std::map<std::string, bool, std::less<>> _hitBy;  // part → hit by the player's card
  bool _started = false;
  bool _ended = false;
};

// The finishing steps of SplitMix64. Each step can be undone, so different inputs give different
// outputs; 0 stays 0.
std::uint64_t Mix(std::uint64_t value) {
  value = (value ^ (value >> 30)) * 0xbf58476d1ce4e5b9ULL;
  value = (value ^ (value >> 27)) * 0x94d049bb133111ebULL;
  return value ^ (value >> 31);
}

}  // namespace

BraskGame::LevelSystem::LevelSystem* FindLevelSystem(const Engine::AssetDatabase& assets) {
  for (Engine::DataAsset* asset : assets.Assets()) {
    // The first match wins. This is the loaded asset itself, so PlayDuel's SetLevel changes the
    // shared object.
    if (auto* levels = dynamic_cast<BraskGame::LevelSystem::LevelSystem*>(asset)) return levels;
  }
  return nullptr;
}

std::uint64_t DuelSeed(std::uint64_t seed, int level, const std::string& profile, int run) {
  // FNV-1a of the profile's name, so a duel's seed does not depend on which profiles run with it.
  std::uint64_t name = 0xcbf29ce484222325ULL;
  // The cast keeps bytes above 127 from being sign-extended where char is signed, which would
  // change the seed between platforms.
  for (const char c : profile) name = (name ^ static_cast<unsigned char>(c)) * 0x100000001b3ULL;
  // Mixing between the parts keeps their order significant: a plain XOR would give level 1, run 2
  // the same seed as level 2, run 1. Runs that differ only in number never share a seed.
  std::uint64_t value = Mix(seed + 0x9e3779b97f4a7c15ULL);
  value = Mix(value ^ static_cast<std::uint64_t>(level));
  value = Mix(value ^ name);
  return Mix(value ^ static_cast<std::uint64_t>(run));
}

std::uint64_t PlayerSeed(std::uint64_t duelSeed) { return Mix(duelSeed ^ 0x5bd1e9955bd1e995ULL); }

DuelResult PlayDuel(const DuelSetup& setup, std::vector<PlayerEvent>* events) {
  DuelResult result;
  const bool logWasOn = Engine::Log::Enabled();
  Engine::Log::SetEnabled(true);
  // The game's log and the engine's diagnostics reach no terminal: a duel reports in its result.
  Engine::LogSink previousLog = Engine::Log::SetSink([](const Engine::LogLine&) {});
  // The sink holds a reference to the local result, so it must be replaced before this function
  // returns.
  Engine::LogSink previousSink = Engine::Diagnostics::SetSink([&result](const Engine::LogLine& line) {
    if (line.level == Engine::LogLevel::Error) ++result.errors;
  });
  {
    // Locals go in reverse order: the host first, then the session, then the stream and tally it
    // writes to. The block closes before the old sinks return, so errors during teardown still
    // count.
    DuelTally tally(result);
    std::ostream trace(&tally);
    Engine::TraceSession session(trace);
    Engine::Screen::Scope screen;
    Engine::Screen::SetSize(setup.screen[0], setup.screen[1]);
    Engine::Random::InitState(setup.seed);

    GameHostSettings settings;
    settings.assets = setup.assets;
    settings.startup = InstallGameStartup;
    settings.startScene = setup.assets->Settings().scenes.front();
    settings.configure = [&setup](Engine::Runtime&) {
      BraskGame::LevelSystem::LevelSystem* levels = FindLevelSystem(*setup.assets);
      if (!levels) return;
      // Turns the running number into chapter and index. With chapters of 5 and 4 levels, level 8
      // starts as index 7, passes the first chapter and becomes chapter 1, index 2. Empty chapters
      // are skipped.
      int chapter = 0;
      int index = setup.level - 1;
      while (chapter < static_cast<int>(levels->levels.size()) &&
             index >= static_cast<int>(levels->levels[static_cast<std::size_t>(chapter)].levels.size())) {
        index -= static_cast<int>(levels->levels[static_cast<std::size_t>(chapter)].levels.size());
        ++chapter;
      }
      levels->SetLevel(chapter, index);
    };
    GameHost host(std::move(settings));

    ModelPlayer player(*setup.profile, PlayerSeed(setup.seed));
    if (host.StartScene().Succeeded()) {
      Engine::Input& input = Engine::Input::Current();
      Engine::Disposable feed = input.AddFeed([&player, &input] { player.Feed(input, Engine::Time::GameTime()); });
      const double cap = setup.capSeconds;
      auto over = [&] {
        // The trace keeps its lines until asked; the tally reads them as each frame ends.
        Engine::Trace::Flush();
        const double now = Engine::Time::GameTime();
        // Before the start tap the cap counts from time zero, so a duel that never starts ends
        // too. Started at 4 with a cap of 300, it ends at 304.
        return tally.Ended() || (tally.Started() ? now - result.startedAt : now) >= cap;
      };
      Engine::HeadlessDriver driver(host.Runtime());
      // Slow motion stretches game time; this bound only stops a duel whose clock stands still,
      // which is the engine's fault and counted as an error.
      if (!driver.RunUntil(over, static_cast<std::int64_t>(cap * 60.0 * 50.0))) ++result.errors;
      feed.Dispose();
      // Covers the cap, a duel that never started and one stopped by the frame bound, which also
      // has an error.
      if (!tally.Ended()) {
        result.outcome = DuelOutcome::Draw;
        result.seconds = cap;
      }
    } else {
      // The result keeps its defaults, a draw of 0 seconds, so the error count is what marks the
      // failed start.
      ++result.errors;
    }
    result.swipes = static_cast<int>(player.Swipes());
    if (events) *events = player.Events();
    host.Quit();
  }
  Engine::Diagnostics::SetSink(std::move(previousSink));
  Engine::Log::SetSink(std::move(previousLog));
  Engine::Log::SetEnabled(logWasOn);
  return result;
}

}  // namespace App
