/*
 * Runs the game without a window and writes its trace to a file or to standard output.
 * RunHeadlessCommand reads the options and loads the assets, Prepare checks what can be checked
 * beforehand and fills a Prepared, and Run plays the game from it and counts the errors. The
 * random seed is set before the assets load, and a trace file is opened after Prepare has passed.
 * The exit status is 2 for a bad command line, 1 for a run that failed or could not start, and 0
 * otherwise.
 */
#include "app/headless_command.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <ostream>

#include "app/game_host.h"
#include "app/game_startup.h"
#include "app/headless_options.h"
#include "app/headless_player.h"
#include "app/headless_script.h"
#include "app/run_diagnostics.h"
#include "platform/assets/asset_database.h"
#include "platform/core/headless_driver.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/core/time.h"
#include "platform/input/input.h"
#include "platform/trace/trace.h"
#include "platform/ui/screen.h"

namespace App {
namespace {

constexpr int kOk = 0;
constexpr int kFailed = 1;
constexpr int kBadCommandLine = 2;
constexpr const char* kPrefix = "cardduel headless: ";

// For messages: the scenes A and B give `A, B`, and an empty list gives `none`.
std::string JoinedScenes(const std::vector<std::string>& scenes) {
  std::string text;
  for (const std::string& scene : scenes) text += (text.empty() ? "" : ", ") + scene;
  return text.empty() ? "none" : text;
}

// What Prepare settles and Run reads. It is complete only when Prepare gave kOk; after a failure
// some members may still hold their defaults.
struct Prepared {
  std::string scene;
  Script script;
  std::array<int, 2> screen{Engine::Screen::DefaultWidth, Engine::Screen::DefaultHeight};
  std::optional<Engine::Rect> safeArea;
};

// Everything that can be checked before the run: the assets, the scene, the script. Prints what
// is wrong and gives the exit status, or kOk.
int Prepare(const HeadlessOptions& options, const Engine::AssetDatabase& assets, const Engine::LoadReport& report,
            bool loaded, Prepared& prepared, std::ostream& err) {
  if (!loaded) {
    err << report.Format() << '\n'
        << kPrefix << report.Count() << (report.Count() == 1 ? " problem" : " problems") << " in "
        << assets.Root().string() << "; nothing ran\n";
    return kFailed;
  }
  const std::vector<std::string>& scenes = assets.Settings().scenes;
  if (options.scene) {
    if (std::find(scenes.begin(), scenes.end(), *options.scene) == scenes.end()) {
      err << kPrefix << "--scene: no scene \"" << *options.scene << "\" in the build (" << JoinedScenes(scenes)
          << ")\n";
      // The option is at fault here, hence status 2; a project without scenes, below, is a failure
      // with status 1.
      return kBadCommandLine;
    }
    prepared.scene = *options.scene;
  } else if (scenes.empty()) {
    err << kPrefix << "the project lists no scenes to start in; nothing ran\n";
    return kFailed;
  } else {
    prepared.scene = scenes.front();
  }
  // The project's size is cut to whole pixels; --screen replaces both numbers together.
  const Engine::Vector2 projectScreen = assets.Settings().screenSize;
  prepared.screen =
      options.screen.value_or(std::array<int, 2>{static_cast<int>(projectScreen.x), static_cast<int>(projectScreen.y)});
  // Checked once the screen is settled, because the rectangle is judged against the size this run
  // will have.
  if (options.safeArea) {
    std::string error;
    if (!CheckSafeArea(*options.safeArea, prepared.screen[0], prepared.screen[1], error)) {
      err << kPrefix << error << '\n';
      return kBadCommandLine;
    }
    const auto [x, y, w, h] = *options.safeArea;
    prepared.safeArea =
        Engine::Rect{static_cast<float>(x), static_cast<float>(y), static_cast<float>(w), static_cast<float>(h)};
  }
  // Comes last, since the checks use the screen and the safe area chosen above.
  if (options.script) {
    ScriptChecks checks;
    checks.assets = &assets;
    checks.screenSize = {static_cast<float>(prepared.screen[0]), static_cast<float>(prepared.screen[1])};
    if (prepared.safeArea) {
      const Engine::Rect& safe = *prepared.safeArea;
      checks.safeArea = Engine::Vector4(safe.x, safe.y, safe.width, safe.height);
    }
    checks.objectIds = KnownObjectIds(assets);
    checks.endTime = options.EndTime();
    Engine::LoadReport problems;
    if (!LoadScript(*options.script, *options.script, checks, problems, prepared.script)) {
      err << problems.Format() << '\n' << kPrefix << "the script has problems; nothing ran\n";
      return kFailed;
    }
  }
  return kOk;
}

// Runs the game with the trace going to `trace`; returns the number of errors of the run.
std::size_t Run(const HeadlessOptions& options, const CommandLine& line, Engine::AssetDatabase& assets,
                const Prepared& prepared, std::ostream& trace, std::ostream& err, bool& traceWritten,
                const HeadlessRunStarted& onStarted) {
  LogStateGuard logState;
  // Made before the host, so it is already there for errors raised while the host is being built.
  DiagnosticsCounter diagnostics(err);
  std::size_t errors = 0;
  {
    // Opened before the host, whose engine trace writes into the open trace. The block ends the
    // session before Run returns, so the caller can then close the file.
    Engine::TraceSession session(trace);
    // The length goes under the key of the limit in use: `frames` with a frame count, else
    // `seconds` with the end time.
    Engine::Trace::Write(
        "run.start", {{"scene", prepared.scene},
                      {"seed", options.seed},
                      {"steps", prepared.script.steps.size()},
                      {options.frames ? "frames" : "seconds",
                       options.frames ? Engine::TraceValue(*options.frames) : Engine::TraceValue(*options.EndTime())}});

    GameHostSettings settings;
    settings.screenSize = prepared.screen;
    settings.safeArea = prepared.safeArea;
    settings.assets = &assets;
    // With a save path the host ignores the script's starting values; they fill the save in memory
    // that is used otherwise.
    settings.savePath = line.savePath;
    settings.startingSave = prepared.script.startingSave;
    settings.startup = InstallGameStartup;
    settings.startScene = prepared.scene;
    settings.traceEngine = true;
    GameHost host(std::move(settings));

    ScriptPlayer player(prepared.script, [&err](const std::string& message) { err << message << '\n'; });
    // A refused start scene skips the frames, but not the shutdown, the tally and run.end below.
    if (host.StartScene().Succeeded()) {
      Engine::Input& input = Engine::Input::Current();
      // Declared out here to last through all the frames. Its callback refers to the player and
      // the input, so it is disposed while both still exist.
      Engine::Disposable feed;
      if (!prepared.script.steps.empty()) {
        feed = input.AddFeed([&player, &input] { player.RunDue(input, Engine::Time::GameTime()); });
      }
      // Called with the start scene loaded and before the driver is told to run.
      if (onStarted) onStarted(host.Runtime());
      Engine::HeadlessDriver driver(host.Runtime());
      if (options.frames) {
        driver.RunFrames(*options.frames);
      } else {
        const double end = *options.EndTime();
        driver.RunForGameTime(end);
        // The driver can return short of the end, for instance when game time does not advance;
        // without this check such a run would look like a complete one.
        if (!Engine::HeadlessDriver::HasReached(Engine::Time::GameTime(), end)) {
          Engine::Diagnostics::Error("game time stood still at " + std::to_string(Engine::Time::GameTime()) +
                                     " seconds (a time scale of 0?); stopped after " +
                                     std::to_string(Engine::Time::FrameCount()) + " frames");
        }
      }
      feed.Dispose();
    }

    // Shut down as the game does on quit, in the trace: every scene unloaded, then run.end.
    host.Quit();
    player.ReportUnrun();
    // Taken after the quit, so errors raised while the scenes unload are counted too.
    errors = player.Failures() + diagnostics.Errors();
    Engine::Trace::Write("run.end", {{"errors", errors}});
    // Flushed before the session is asked, so a failure in the last writes can still show in the
    // answer.
    Engine::Trace::Flush();
    traceWritten = session.Good();
  }
  return errors;
}

}  // namespace

int RunHeadlessCommand(const CommandLine& line, std::ostream& out, std::ostream& err,
                       const HeadlessRunStarted& onStarted) {
  HeadlessOptions options;
  std::string error;
  // Without --save the run plays on a save in memory, so there is no save file to collide with.
  if (!ParseHeadlessOptions(line.words, options, error) ||
      (line.savePath && !CheckApartFromSave(options, *line.savePath, error))) {
    err << kPrefix << error << '\n' << kHeadlessUsage;
    return kBadCommandLine;
  }
  // Looked at after the errors, so a refused option beside --help gives status 2 and not the help
  // alone.
  if (options.help) {
    out << kHeadlessUsage;
    return kOk;
  }

  // Seeded before any game code runs (field reading, loaded hooks, the start scene), so each of
  // them draws the same numbers every run.
  Engine::Random::InitState(options.seed);
  // Must outlive the run, since the host works on it through a pointer.
  Engine::AssetDatabase assets(ResolveAssetRoot(line.assetRoot));
  Engine::LoadReport report;
  const bool loaded = assets.LoadAll(report, false);
  Prepared prepared;
  if (const int status = Prepare(options, assets, report, loaded, prepared, err); status != kOk) return status;

  // Opened only now, so a run that cannot start leaves an earlier trace file as it was.
  std::ofstream file;
  if (options.trace) {
    file.open(*options.trace, std::ios::binary | std::ios::trunc);
    if (!file) {
      err << kPrefix << "cannot write the trace to " << *options.trace << ": " << std::strerror(errno) << '\n';
      return kFailed;
    }
  }
  bool traceWritten = true;
  const std::size_t errors =
      Run(options, line, assets, prepared, options.trace ? file : out, err, traceWritten, onStarted);
  if (options.trace) {
    // Closing writes out what is still buffered, which can fail too, on a full disk for instance.
    file.close();
    traceWritten = traceWritten && !file.fail();
  }
  // A trace cut short is reported first and alone; the error count is not printed then.
  if (!traceWritten) {
    err << kPrefix << "could not write all of the trace to " << (options.trace ? *options.trace : "standard output")
        << '\n';
    return kFailed;
  }
  if (errors > 0) {
    err << kPrefix << "the run had " << errors << (errors == 1 ? " error" : " errors") << '\n';
    return kFailed;
  }
  return kOk;
}

}  // namespace App
