#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/run_program.h"
#include "support/temp_folder.h"
#include "support/virtual_display.h"

namespace {

using ::testing::HasSubstr;
using TestSupport::TempFolder;

struct Ran {
  int code = -1;
  std::string output;  // standard output and error together
};

// `cardduel` itself, run through a shell on the virtual display with no sound device asked for.
class PlayCommandTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_FALSE(display.Display().empty()) << display.Error();
    root.Write("project.json", R"({"scenes": ["Game", "Missing"]})");
    root.Write("scenes/Game.json", R"({"objects": [{"id": "camera", "components": [{"type": "Camera"}]}]})");
  }

  Ran Run(const std::string& words) {
    // The display libraries keep blocks for the life of the process; the game's own leaks are
    // the headless tests' to find.
    const TestSupport::ProgramRun run = TestSupport::RunProgram(
        words, TestSupport::Errors::InOutput,
        "cd '" + root.File("") + "' && DISPLAY=" + display.Display() +
            " SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0:abort_on_error=1");
    return {run.code, run.out};
  }

  TestSupport::VirtualDisplay display;
  TempFolder root;
};

// Each of these would have replaced a file the player cares about; play refuses as headless
// does, before anything is opened, and every file keeps its bytes.
TEST_F(PlayCommandTest, RefusesToWriteOverTheSaveTheScriptOrItsOwnFiles) {
  ASSERT_EQ(Run("--save save.db save set currency 120").code, 0);
  ASSERT_EQ(Run("--save save.db save set level 2").code, 0);
  TempFolder::WriteFile(root.File("s.json"), R"([{"at": 0, "tap": [10, 10]}])");
  TempFolder::WriteFile(root.File("r.json"), "an earlier recording");
  const std::vector<std::string> files = {"save.db", "s.json", "r.json"};
  std::vector<std::string> before;
  for (const std::string& file : files) before.push_back(TempFolder::ReadFile(root.File(file)));
  ASSERT_FALSE(before[0].empty());

  const struct {
    std::string words;
    std::string error;
  } cases[] = {
      {"--record save.db --save save.db",
       "--record names the save file (save.db); the recording would overwrite the save"},
      {"--assets assets play --screenshot shot.png --frames 3 --save save.db --trace ./save.db",
       "--trace names the save file (./save.db); the trace would overwrite the save"},
      {"--assets assets play --script s.json --trace s.json",
       "--trace names the script's own file (s.json); the trace would replace the script"},
      {"--assets assets play --script save.db --save save.db",
       "--script names the save file (save.db); a script is not a save"},
      {"--assets assets play --record r.json --trace r.json",
       "--record names the trace's own file (r.json); the recording would replace the trace"},
      {"--assets assets --save save.db play --screenshot save.db --frames 1",
       "--screenshot names the save file (save.db); the picture would overwrite the save"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.words);
    const Ran ran = Run(c.words);
    EXPECT_EQ(ran.code, 2);
    EXPECT_THAT(ran.output, ::testing::StartsWith("cardduel: " + c.error + "\nusage: cardduel [play]"));
    for (std::size_t i = 0; i < files.size(); ++i) {
      EXPECT_EQ(TempFolder::ReadFile(root.File(files[i])), before[i]) << files[i] << " was touched";
    }
  }
}

// What the engine reports as an error fails the game as it fails a headless run.
TEST_F(PlayCommandTest, ExitsWithOneAfterTheErrorsItReported) {
  const struct {
    const char* name;
    std::string words;
    std::string reported;
  } cases[] = {
      {"a start scene that is refused", "--assets assets play --screenshot shot.png --frames 2 --scene Missing",
       "error: scene 'Missing' was refused"},
      {"a save that cannot be used", "--assets assets --save /proc/none/save.db play --screenshot shot.png --frames 2",
       "error: could not create the folder /proc/none"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Ran ran = Run(c.words);
    EXPECT_EQ(ran.code, 1) << ran.output;
    EXPECT_THAT(ran.output, HasSubstr(c.reported));
    EXPECT_THAT(ran.output, HasSubstr("cardduel: the game had 1 error\n"));
  }
  const Ran fine = Run("--assets assets play --screenshot shot.png --frames 2");
  EXPECT_EQ(fine.code, 0) << fine.output;
}

// A window opened where there is no sound device (an ALSA card no machine has) says so in one
// line and plays on: nothing of the sound library's own, nor the game's log, on the terminal.
TEST_F(PlayCommandTest, WithoutASoundDeviceTheWindowSaysSoInOneLine) {
  const char* program = std::getenv("CARDDUEL_BIN");
  ASSERT_NE(program, nullptr);
  const std::string errors = root.File("stderr.txt");
  const std::string assets = root.Root();
  const std::string save = root.File("save.db");
  const pid_t child = fork();
  if (child == 0) {
    const int file = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (file < 0) _exit(126);
    dup2(file, STDERR_FILENO);
    setenv("DISPLAY", display.Display().c_str(), 1);
    setenv("ASAN_OPTIONS", "detect_leaks=0:abort_on_error=1", 1);
    setenv("SDL_AUDIODRIVER", "alsa", 1);
    setenv("AUDIODEV", "hw:97,0", 1);
    execl(program, program, "--assets", assets.c_str(), "--save", save.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  ASSERT_GT(child, 0);
  usleep(1500 * 1000);  // time to open the window, fail to open the sound and play some frames
  const TestSupport::Closed closed = TestSupport::CloseProgram(child);
  if (!closed.ended) FAIL() << "the game did not quit within 5 seconds of being closed";
  ASSERT_NE(closed.code, -1) << "a signal ended the game";
  EXPECT_EQ(closed.code, 0);
  const std::string written = TempFolder::ReadFile(errors);
  EXPECT_THAT(written, ::testing::MatchesRegex("cardduel: no sound device \\([^\n]*\\); playing without sound\n"));
}

// The trace without its first and last lines, which say how the run was started and ended.
std::vector<std::string> GameLines(const std::string& trace) {
  std::vector<std::string> lines;
  std::istringstream in(trace);
  for (std::string line; std::getline(in, line);) {
    if (line.find("\"kind\":\"run.") == std::string::npos) lines.push_back(line);
  }
  return lines;
}

// A game played on a save with progress starts from that save; so does its replay, on a save in
// memory, with the command the window printed.
TEST_F(PlayCommandTest, ARecordingOnASaveWithProgressReplaysLineForLine) {
  const std::string assets = std::string(CARDDUEL_SOURCE_DIR) + "/assets";
  ASSERT_EQ(Run("--save save.db save set level 1").code, 0);
  ASSERT_EQ(Run("--save save.db save set currency 250").code, 0);
  TempFolder::WriteFile(root.File("played.json"), R"([
    {"at": 0.3, "tap": [270, 480]},
    {"at": 0.6, "fingerDown": [270, 100]}, {"at": 0.7, "fingerUp": [270, 335]}
  ])");
  const Ran played = Run("--assets " + assets + " --save save.db play --screenshot shot.png --frames 60 --seed 3" +
                         " --script played.json --record game.json --trace window.jsonl");
  ASSERT_EQ(played.code, 0) << played.output;
  EXPECT_THAT(TempFolder::ReadFile(root.File("game.json")),
              ::testing::StartsWith(R"({"save": {"currency": 250, "level": 1},)"));
  const std::string printed = "replay with: cardduel ";
  const std::size_t at = played.output.find(printed);
  ASSERT_NE(at, std::string::npos) << played.output;
  const std::string replay =
      played.output.substr(at + printed.size(), played.output.find('\n', at) - at - printed.size());
  const Ran replayed = Run(replay + " --trace replay.jsonl");
  ASSERT_EQ(replayed.code, 0) << replay << "\n" << replayed.output;

  const std::vector<std::string> window = GameLines(TempFolder::ReadFile(root.File("window.jsonl")));
  EXPECT_THAT(window, ::testing::Contains(HasSubstr(R"("kind":"scene.load","name":"Level2")")))
      << "the save's level is the second";
  EXPECT_EQ(window, GameLines(TempFolder::ReadFile(root.File("replay.jsonl"))));
}

}  // namespace
