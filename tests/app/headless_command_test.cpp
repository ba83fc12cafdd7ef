/*
 * Runs the headless command inside the test process on a small game written to a temporary folder,
 * and compares exit codes, messages and exact trace lines. Each run goes from a list of words to a
 * command line, through the command, and back as a code and two captured streams. Scripts, traces
 * and saves are real files in the same folder, so runs within one test can share or replace them.
 * The last test starts the built program instead, on a project made only of plain scene objects,
 * and reads its trace and messages back from files.
 */
#include "app/headless_command.h"

#include <cstdio>
#include <filesystem>
#include <sstream>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include "headless_test_game.h"
#include "platform/store/save_store.h"
#include "support/run_program.h"

namespace App {
namespace {

using ::testing::AllOf;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using TestSupport::TempFolder;

// What one run leaves behind. In these tests code 0 is a run without errors, 1 is a problem with
// the script, the assets, the trace file or the run itself, and 2 is a command line that cannot be
// accepted.
struct Result {
  int code;
  std::string out;
  std::string err;

  // Splits the trace at its newlines. The newline that ends the last line adds no empty entry, so
  // back() is the last trace line; empty output gives an empty vector, on which back() must not be
  // called.
  std::vector<std::string> Lines() const {
    std::vector<std::string> lines;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
};

// GoogleTest builds a new fixture for each test, so a file changed in one test does not reach
// another. Runs inside one test do share the folder and see what earlier runs left there.
class HeadlessCommandTest : public ::testing::Test {
protected:
  HeadlessCommandTest() { HeadlessTest::WriteGame(root); }

  // Runs `cardduel headless WORDS` in this process on the test game.
  Result Run(std::vector<std::string> words) {
    // The command line is filled in by hand, without the program's own parser. What that parser
    // would take out of the words therefore has to be put into its field here.
    CommandLine line;
    line.command = "headless";
    line.assetRoot = root.Root();
    for (std::size_t i = 0; i < words.size(); ++i) {
      // The save path has a field of its own, so "--save" and the word after it do not go into the
      // command's words. The path must follow directly, since the next word is taken as it is.
      if (words[i] == "--save") {
        line.savePath = words[++i];
      } else {
        line.words.push_back(words[i]);
      }
    }
    std::ostringstream out;
    std::ostringstream err;
    const int code = RunHeadlessCommand(line, out, err);
    return {code, out.str(), err.str()};
  }

  // Every script goes to the same script.json, so a second call replaces the first text. A test
  // that repeats a script writes it once and reuses the path; one that needs two scripts writes
  // the second after the first run is over.
  std::string Script(const std::string& text) {
    const std::string path = root.File("script.json");
    TempFolder::WriteFile(path, text);
    return path;
  }

  // Serves as the asset root and also holds the script, trace and save files. As a member it
  // exists before the constructor's body writes the game into it.
  TempFolder root;
};

// The trace and the messages name a step by its place in this list, counted from 0, so the tap is
// step 2 and the call after it step 3. Adding or moving an entry changes the numbers expected
// below.
const char* const kPlay = R"([
  {"at": 0, "call": "@Coins.Add", "args": [5]},
  {"at": 0, "call": "@Coins.Roll"},
  {"at": 0.5, "tap": [540, 960]},
  {"at": 0.5, "call": "@Coins.Say", "args": ["after the tap"]},
  {"at": 1, "call": "#table/HeadlessTestTapCounter.Forget"},
  {"at": 1, "call": "#lamp.SetActive", "args": [false]}
])";

TEST_F(HeadlessCommandTest, TracesTheStartSceneCallsInputAndStoreWrites) {
  // A frame is 1/60 second, so 1.5 seconds end the run at frame 90 and the steps due at 0.5 and 1
  // fall on frames 30 and 60.
  const Result result = Run({"--script", Script(kPlay), "--seed", "7", "--seconds", "1.5"});
  EXPECT_EQ(result.code, 0) << result.err;
  EXPECT_EQ(result.err, "");
  const std::vector<std::string> lines = result.Lines();
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines[0],
            R"({"frame":0,"time":0.000000,"kind":"run.start","scene":"Table","seed":7,"steps":6,"seconds":1.5})");
  EXPECT_EQ(lines[1], R"({"frame":0,"time":0.000000,"kind":"scene.load","name":"Table","mode":"single"})");
  // The game's start-up line, once the start scene is in; the game's log is off from then on.
  EXPECT_EQ(lines[2],
            R"({"frame":0,"time":0.000000,"kind":"log","level":"info","text":"Setting up logs","context":""})");
  // A step due at 0 runs in frame 1, the first one played, at 1/60 = 0.016667 seconds. Frame 0
  // holds only the start of the run and the loading of the start scene.
  EXPECT_EQ(lines[3], R"({"frame":1,"time":0.016667,"kind":"call","step":0,"call":"@Coins.Add","args":[5]})");
  EXPECT_EQ(lines[4], R"({"frame":1,"time":0.016667,"kind":"store.set","key":"coins","value":5})");
  // The tap reaches the scene's component before the call of the same frame; neither one's log
  // line is written.
  EXPECT_THAT(
      std::vector<std::string>(lines.begin() + 7, lines.end()),
      ElementsAre(
          R"({"frame":30,"time":0.500000,"kind":"input","event":"fingerDown","finger":0,"position":[540,960]})",
          R"({"frame":30,"time":0.500000,"kind":"input","event":"fingerUp","finger":0,"position":[540,960]})",
          R"({"frame":30,"time":0.500000,"kind":"input.tap","finger":0,"position":[540,960],"via":"none","object":"","id":""})",
          R"({"frame":30,"time":0.500000,"kind":"store.set","key":"taps","value":1})",
          R"({"frame":30,"time":0.500000,"kind":"call","step":3,"call":"@Coins.Say","args":["after the tap"]})",
          R"({"frame":60,"time":1.000000,"kind":"call","step":4,"call":"#table/HeadlessTestTapCounter.Forget","args":[]})",
          R"({"frame":60,"time":1.000000,"kind":"store.delete","key":"taps","removed":true})",
          R"({"frame":60,"time":1.000000,"kind":"call","step":5,"call":"#lamp.SetActive","args":[false]})",
          R"({"frame":90,"time":1.500000,"kind":"scene.unload","name":"Table"})",
          R"({"frame":90,"time":1.500000,"kind":"run.end","errors":0})"));
}

TEST_F(HeadlessCommandTest, TheSameSeedAndScriptGiveTheSameBytes) {
  const std::string script = Script(kPlay);
  const Result first = Run({"--script", script, "--seed", "7"});
  const Result again = Run({"--script", script, "--seed", "7"});
  const Result otherSeed = Run({"--script", script, "--seed", "8"});
  ASSERT_EQ(first.code, 0) << first.err;
  EXPECT_EQ(first.out, again.out);
  // The run.start line records the seed, so the whole traces differ even for a game that ignores
  // it. The comparison of the roll lines below is the one that shows the seed at work.
  EXPECT_NE(first.out, otherSeed.out);
  // Finds the first trace line that stores the roll, or gives an empty string when there is none.
  auto roll = [](const Result& r) {
    for (const std::string& line : r.Lines()) {
      if (line.find("\"key\":\"roll\"") != std::string::npos) return line;
    }
    return std::string();
  };
  // An empty string fails here, so the comparison that follows starts from a roll that was really
  // stored.
  EXPECT_THAT(roll(first), HasSubstr("store.set"));
  EXPECT_NE(roll(first), roll(otherSeed)) << "the seed reaches the game's random numbers";
}

TEST_F(HeadlessCommandTest, RunsEachTimeWithTheLogOnAndAFreshSave) {
  const std::string quiet = Script(R"([{"at": 0, "call": "@Coins.Quiet"}, {"at": 0, "call": "@Coins.Add", "args": [1]},
                                       {"at": 0.1, "call": "@Coins.Say", "args": ["unheard"]}])");
  const Result first = Run({"--script", quiet, "--frames", "10"});
  // The search is for the log line's "text" field and not for the bare word, because the trace of
  // the call repeats "unheard" among its arguments. The call is due at 0.1 seconds, frame 6, well
  // within the 10 frames.
  EXPECT_THAT(first.out, AllOf(Not(HasSubstr(R"("text":"unheard")")), HasSubstr(R"("key":"coins","value":1)")));
  // Both runs add 1 coin. The second one must store 1 again; a balance carried over from the first
  // would make it 2.
  const Result second = Run({"--script", Script(R"([{"at": 0, "call": "@Coins.Say", "args": ["heard"]},
                                                     {"at": 0, "call": "@Coins.Add", "args": [1]}])"),
                             "--frames", "10"});
  // The start-up line is written again: the run began with the log on.
  EXPECT_THAT(second.out, AllOf(HasSubstr(R"("text":"Setting up logs")"), Not(HasSubstr("\"text\":\"heard\"")),
                                HasSubstr(R"("key":"coins","value":1)")));
}

TEST_F(HeadlessCommandTest, PlaysOnTheGivenSaveOrOnlyInMemory) {
  const std::string script = Script(R"([{"at": 0, "call": "@Coins.Add", "args": [5]}])");
  const std::string save = root.File("save.db");
  const std::string elsewhere = root.File("default-save.db");
  // The variable names a save file that a run without --save must leave uncreated. It belongs to
  // the whole process, so it is removed again before the last checks; only EXPECT checks stand
  // between, and a failing one does not leave the test early.
  ASSERT_EQ(setenv("CARDDUEL_SAVE", elsewhere.c_str(), 1), 0);
  EXPECT_EQ(Run({"--script", script, "--frames", "2"}).code, 0);
  EXPECT_FALSE(std::filesystem::exists(elsewhere)) << "a run without --save touches no save file";

  // Each run adds 5 coins to the same file: the first stores 5, the second starts from that and
  // stores 10. Two frames are enough, as a step due at 0 runs in frame 1.
  EXPECT_EQ(Run({"--script", script, "--frames", "2", "--save", save}).code, 0);
  const Result again = Run({"--script", script, "--frames", "2", "--save", save});
  unsetenv("CARDDUEL_SAVE");
  EXPECT_THAT(again.out, HasSubstr(R"("key":"coins","value":10)"));
  // Opens the file anew after the runs, so the 10 is read from what was saved and not from the
  // trace.
  EXPECT_EQ(Engine::SaveStore::Open(save)->GetInt("coins"), 10);
}

TEST_F(HeadlessCommandTest, CallsIntoScenesThatAreNotLoadedFailWhenTheyAreDue) {
  // The same call is made before and after the scene with the door is loaded. The first fails at
  // frame 6 and the run goes on; the last step, due at 4 seconds or frame 240, lies past the 30
  // frames and is reported at the end.
  const Result result = Run({"--script", Script(R"([
    {"at": 0.1, "call": "#door.SetActive", "args": [false]},
    {"at": 0.2, "call": "@Coins.Load", "args": ["Other"]},
    {"at": 0.3, "call": "#door.SetActive", "args": [false]},
    {"at": 4, "tap": [1, 1]}
  ])"),
                             "--frames", "30"});
  EXPECT_EQ(result.code, 1);
  const std::vector<std::string> lines = result.Lines();
  EXPECT_THAT(
      lines,
      Contains(
          R"({"frame":6,"time":0.100000,"kind":"script.error","step":0,"error":"no loaded scene has an object with the id \"door\""})"));
  // The load is asked for at 0.2 seconds, frame 12, and the scene is in one frame later. A call
  // into it has to be due after that, as the one at frame 18 is.
  EXPECT_THAT(lines, Contains(R"({"frame":13,"time":0.216667,"kind":"scene.load","name":"Other","mode":"additive"})"));
  EXPECT_THAT(
      lines,
      Contains(R"({"frame":18,"time":0.300000,"kind":"call","step":2,"call":"#door.SetActive","args":[false]})"));
  EXPECT_THAT(
      lines,
      Contains(
          R"({"frame":30,"time":0.500000,"kind":"script.error","step":3,"error":"never ran: the run ended first"})"));
  EXPECT_EQ(lines.back(), R"({"frame":30,"time":0.500000,"kind":"run.end","errors":2})");
  // Messages point into the script file: /0/call is the member at fault in step 0, while /3 is the
  // whole step, which did not run. The closing count matches the errors in run.end.
  EXPECT_EQ(result.err, root.File("script.json") +
                            ": /0/call: no loaded scene has an object with the id \"door\" (frame 6)\n" +
                            root.File("script.json") + ": /3: never ran: the run ended first (frame 30)\n" +
                            "cardduel headless: the run had 2 errors\n");
}

TEST_F(HeadlessCommandTest, StartsInTheSceneAskedFor) {
  const Result result = Run({"--scene", "Other", "--frames", "1"});
  EXPECT_EQ(result.code, 0) << result.err;
  EXPECT_THAT(result.out, HasSubstr(R"("kind":"scene.load","name":"Other","mode":"single")"));
  EXPECT_THAT(result.out, Not(HasSubstr(R"("name":"Table")")));
}

TEST_F(HeadlessCommandTest, ARefusedStartSceneEndsTheRun) {
  // Replaces the fixture's start scene with one that has an unregistered component type. Unlike a
  // broken data file, which stops the command before it writes any trace, this shows up only when
  // the scene is loaded.
  root.Write("scenes/Table.json", R"({"objects": [{"id": "table", "components": [{"type": "Nothing"}]}]})");
  const Result result = Run({"--frames", "100"});
  EXPECT_EQ(result.code, 1);
  EXPECT_THAT(result.err,
              HasSubstr("scene 'Table' was refused: assets/scenes/Table.json: /objects/0/components/0/type: "
                        "unknown type \"Nothing\""));
  // Exactly three lines, all at frame 0: the refusal ends the run at once, although 100 frames
  // were asked for.
  EXPECT_THAT(result.Lines(), ElementsAre(HasSubstr("run.start"), HasSubstr(R"("kind":"diagnostic","level":"error")"),
                                          R"({"frame":0,"time":0.000000,"kind":"run.end","errors":1})"));
}

// Nothing runs and nothing is written when the command, the assets or the script are wrong.
TEST_F(HeadlessCommandTest, BadInputRunsNothingAndKeepsAnEarlierTrace) {
  const std::string trace = root.File("trace.jsonl");
  // Stands for the trace of an earlier run. Opening the trace file for writing before all input is
  // checked would empty it, and every case below would fail.
  TempFolder::WriteFile(trace, "earlier\n");
  const struct {
    const char* name;
    // Prepares the files of one case just before it runs; a nullptr makes it empty, and it is then
    // skipped. What it writes stays in the folder for later cases.
    std::function<void()> setUp;
    std::vector<std::string> words;
    int code;
    // Only the beginning of the expected messages, since the usage text can follow.
    std::string err;
  } cases[] = {
      {"unknown option", nullptr, {"--speed", "2"}, 2, "cardduel headless: unknown option --speed\nusage:"},
      {"the trace is the script",
       nullptr,
       {"--script", trace},
       2,
       "cardduel headless: --trace names the script's own file (" + trace + "); the trace would replace the script\n"},
      {"the trace is the save",
       nullptr,
       {"--save", trace},
       2,
       "cardduel headless: --trace names the save file (" + trace + "); the trace would overwrite the save\n"},
      {"the script is the save",
       nullptr,
       {"--script", root.File("run.json"), "--save", root.File("./run.json")},
       2,
       "cardduel headless: --script names the save file (" + root.File("run.json") + "); a script is not a save\n"},
      {"seconds past the maximum",
       nullptr,
       {"--seconds", "1e15"},
       2,
       "cardduel headless: --seconds takes at most 1e9 game seconds (about 32 years), got '1e15'\nusage:"},
      {"unknown scene",
       nullptr,
       {"--scene", "Attic"},
       2,
       "cardduel headless: --scene: no scene \"Attic\" in the build (Table, Other)\n"},
      {"bad script",
       [this] { Script(R"([{"at": 0, "call": "@Coins.Proceed"}])"); },
       {"--script", root.File("script.json")},
       1,
       root.File("script.json") + ": /0/call: unknown operation \"Proceed\" of HeadlessTestCounter\n" +
           "cardduel headless: the script has problems; nothing ran\n"},
      {"missing script",
       nullptr,
       {"--script", root.File("none.json")},
       1,
       root.File("none.json") + ": no such file\ncardduel headless: the script has problems; nothing ran\n"},
      {"broken assets",
       [this] {
         // This file has two problems and the next one has one, which makes the 3 in the summary.
         // The unknown type is reported first, ahead of the field problems. The case stands last
         // because its files would remain for any case after it.
         root.Write("data/Bad.json", R"({"type": "HeadlessTestCounter", "key": 3, "colour": 1})");
         root.Write("data/Worse.json", R"({"type": "Nothing"})");
       },
       {},
       1,
       "assets/data/Worse.json: /type: unknown type \"Nothing\"\n"
       "assets/data/Bad.json: /key: expected a string, found the number 3\n"
       "assets/data/Bad.json: /colour: unknown field of HeadlessTestCounter\n"
       "cardduel headless: 3 problems in " +
           root.Root().string() + "; nothing ran\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.setUp) c.setUp();
    std::vector<std::string> words = c.words;
    // Every case gets the same trace file. This is what makes the cases that pass that path as
    // script or as save collide with it.
    words.insert(words.end(), {"--trace", trace});
    const Result result = Run(words);
    EXPECT_EQ(result.code, c.code);
    EXPECT_TRUE(result.err.starts_with(c.err)) << result.err;
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(TempFolder::ReadFile(trace), "earlier\n");
  }
}

TEST_F(HeadlessCommandTest, WritesTheTraceToTheFileAskedFor) {
  const std::string trace = root.File("trace.jsonl");
  // With --trace the trace goes to the file alone, and the output stream stays empty.
  const Result result = Run({"--frames", "1", "--trace", trace});
  EXPECT_EQ(result.code, 0);
  EXPECT_EQ(result.out, "");
  EXPECT_THAT(TempFolder::ReadFile(trace), AllOf(HasSubstr("run.start"), HasSubstr("run.end")));
  // Missing folders are not created for the trace. The command line itself is well formed, so the
  // code is 1 and not 2.
  const Result unwritable = Run({"--frames", "1", "--trace", root.File("no/such/folder/trace.jsonl")});
  EXPECT_EQ(unwritable.code, 1);
  EXPECT_THAT(unwritable.err, HasSubstr("cannot write the trace to " + root.File("no/such/folder/trace.jsonl")));
}

TEST_F(HeadlessCommandTest, HelpPrintsTheUsage) {
  // Usage that was asked for goes to the output with code 0; after an unknown option it goes to
  // the error stream with code 2.
  const Result result = Run({"--help"});
  EXPECT_EQ(result.code, 0);
  EXPECT_THAT(result.out, HasSubstr("usage: cardduel headless"));
}

// The program itself, as scenario tests run it: only engine types, so no test-only code helps.
TEST(HeadlessProgramTest, GivesTheSameTraceTwiceAndTheRightExitStatus) {
  const char* program = std::getenv("CARDDUEL_BIN");
  if (!program) GTEST_SKIP() << "CARDDUEL_BIN names the built program; ctest sets it";
  TempFolder root;
  root.Write("project.json", R"({"scenes": ["Game"]})");
  // Neither object lists any components, yet the script can call the button's Transform.
  root.Write("scenes/Game.json", R"({"objects": [{"id": "panel"}, {"id": "button", "parent": "#panel"}]})");
  const std::string script = root.File("script.json");
  TempFolder::WriteFile(script, R"([
    {"at": 0.25, "call": "#panel.SetActive", "args": [false]},
    {"at": 0.5, "tap": [100, 200]},
    {"at": 0.75, "call": "#button/Transform.SetLocalPosition", "args": [[0, 1.5, 0]]}
  ])");
  // Runs the program and gives its exit status. Each call overwrites err.txt, so the file holds
  // the messages of the latest run only and must be read before the next one.
  auto run = [&](const std::string& trace, const std::string& extra) {
    return TestSupport::RunProgram("headless --assets " + root.Root().string() + " --script " + script +
                                       " --seconds 1 --seed 3 --trace " + trace + extra + " 2>" + root.File("err.txt"),
                                   TestSupport::Errors::ToLog)
        .code;
  };
  ASSERT_EQ(run(root.File("a.jsonl"), ""), 0) << TempFolder::ReadFile(root.File("err.txt"));
  ASSERT_EQ(run(root.File("b.jsonl"), ""), 0);
  const std::string trace = TempFolder::ReadFile(root.File("a.jsonl"));
  // The two runs differ only in the name of their trace file, so the traces must match byte for
  // byte.
  EXPECT_EQ(trace, TempFolder::ReadFile(root.File("b.jsonl")));
  EXPECT_THAT(trace, HasSubstr(R"({"frame":0,"time":0.000000,"kind":"scene.load","name":"Game","mode":"single"})"));
  EXPECT_THAT(
      trace,
      HasSubstr(R"({"frame":15,"time":0.250000,"kind":"call","step":0,"call":"#panel.SetActive","args":[false]})"));
  EXPECT_THAT(trace, HasSubstr(R"("kind":"input","event":"fingerUp","finger":0,"position":[100,200]})"));
  EXPECT_THAT(trace, HasSubstr(R"("kind":"run.end","errors":0})"));

  // The lambda already passes --seconds 1, so adding --frames gives the program both. The message
  // read next comes from this run.
  EXPECT_EQ(run(root.File("c.jsonl"), " --frames 2"), 2) << "--seconds with --frames is a bad command line";
  EXPECT_THAT(TempFolder::ReadFile(root.File("err.txt")), HasSubstr("--seconds and --frames do not go together"));
}

}  // namespace
}  // namespace App
