// The repository's own authored files, held against the real program with every type it
// registers.
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/http_test_server.h"
#include "support/run_program.h"
#include "support/temp_folder.h"

namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;
using TestSupport::Errors;
using TestSupport::ProgramRun;
using TestSupport::RunProgram;

// Runs the built program through `RunProgram` and holds its exit code and output against the files
// under the source folder: the assets, the type reference, the README and the documents. The
// Markdown tests pick commands and scripts out of the text by their four-space indent or by a
// pattern, then run what they found. `ReadCommitted` gives them the text; a file that cannot be
// opened reads as an empty string rather than failing, so the tests also check that they found
// something to run. The tests share no state and need no order.
std::string ReadCommitted(const std::string& relative) {
  std::ifstream file(CARDDUEL_SOURCE_DIR "/" + relative, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

TEST(CommittedFiles, AssetsValidate) {
  const ProgramRun run = RunProgram("validate '" CARDDUEL_SOURCE_DIR "/assets'", Errors::ToLog);
  EXPECT_EQ(run.code, 0) << run.out;
  EXPECT_THAT(run.out, StartsWith("checked "));
}

// The reference lists what the program registers, so it grows as game types are added.
TEST(CommittedFiles, TypeReferenceIsUpToDate) {
  const ProgramRun run = RunProgram("types", Errors::ToLog);
  ASSERT_EQ(run.code, 0);
  std::ifstream file(CARDDUEL_SOURCE_DIR "/docs/types.md", std::ios::binary);
  std::stringstream committed;
  committed << file.rdbuf();
  // The whole text decides, byte for byte; the walk below only finds a line number for the
  // message.
  if (run.out == committed.str()) return;

  std::istringstream expected(run.out);
  std::istringstream actual(committed.str());
  std::string expectedLine;
  std::string actualLine;
  // Counts from 1 and goes up once for each equal pair: three equal lines and a different fourth
  // give 4. When one text is the start of the other, it ends one past the shorter text's last
  // line.
  int line = 1;
  while (std::getline(expected, expectedLine) && std::getline(actual, actualLine) && expectedLine == actualLine) ++line;
  ADD_FAILURE() << "docs/types.md is not the list of the types this program registers (first difference at line "
                << line << "). Regenerate it from the source folder with\n"
                << "  cmake --build --preset asan && build/asan/cardduel types > docs/types.md";
}

// The README's headless example, run as written but with the trace in a temporary folder: its
// script is the one the repository ships.
TEST(CommittedFiles, ReadmeHeadlessExampleRuns) {
  std::istringstream readme(ReadCommitted("README.md"));
  std::vector<std::string> words;
  for (std::string line; std::getline(readme, line);) {
    const std::size_t at = line.find("cardduel headless ");
    // Only an indented line counts as a command, so a mention in running prose is passed over.
    if (!line.starts_with("    ") || at == std::string::npos) continue;
    // Skips the program's path and name but keeps the subcommand, so `words` starts with
    // "headless".
    std::istringstream in(line.substr(at + std::string("cardduel ").size()));
    for (std::string word; in >> word;) words.push_back(word);
    // Only the first headless example is run.
    break;
  }
  ASSERT_FALSE(words.empty()) << "README.md shows no headless command";
  TestSupport::TempFolder folder;
  const std::string trace = folder.File("run.jsonl");
  std::string arguments = "--assets '" CARDDUEL_SOURCE_DIR "/assets'";
  bool script = false;
  for (std::size_t i = 0; i < words.size(); ++i) {
    std::string word = words[i];
    // A value is known by the option before it. The README gives the script relative to the source
    // folder, and this run does not change to that folder, so the path is made absolute.
    if (i > 0 && words[i - 1] == "--script") {
      word = CARDDUEL_SOURCE_DIR "/" + word;
      script = true;
    }
    // Replaces the README's trace path, so that the run writes no trace into the repository and
    // the test knows where to read it.
    if (i > 0 && words[i - 1] == "--trace") word = trace;
    arguments += " '" + word + "'";
  }
  ASSERT_TRUE(script) << "the README's headless example plays no script";
  const ProgramRun run = RunProgram(arguments, Errors::ToLog);
  EXPECT_EQ(run.code, 0) << arguments;
  const std::string written = TestSupport::TempFolder::ReadFile(trace);
  EXPECT_THAT(written, HasSubstr(R"("kind":"input","event":"fingerUp")"));
  EXPECT_THAT(written, HasSubstr(R"("kind":"call","step":3,"call":"#world/Transform.SetLocalPosition")"));
  EXPECT_THAT(written, HasSubstr(R"("kind":"run.end","errors":0})"));
}

// The README's commands of the program name the release build, which both `./play` and
// `./run-tests` make; those that only read the assets are run as written, from the source folder.
TEST(CommittedFiles, ReadmeProgramCommandsWorkAfterEitherBuild) {
  std::istringstream readme(ReadCommitted("README.md"));
  int run = 0;
  for (std::string line; std::getline(readme, line);) {
    // Looser than the expectation below: a command naming another folder under build/ must get
    // through here to be reported there.
    if (!line.starts_with("    build/") || line.find("/cardduel ") == std::string::npos) continue;
    SCOPED_TRACE(line);
    EXPECT_THAT(line, StartsWith("    build/release/cardduel "));
    std::istringstream in(line.substr(line.find("/cardduel ") + std::string("/cardduel ").size()));
    std::vector<std::string> words;
    // A lone "#" starts a shell comment in the README line, and what follows is not an argument.
    for (std::string word; in >> word && word != "#";) words.push_back(word);
    // Other subcommands have had their path checked by now, but are not run.
    if (words.empty() || (words[0] != "validate" && words[0] != "types")) continue;
    std::string arguments;
    for (const std::string& word : words) arguments += " '" + word + "'";
    // Relative paths in the README's arguments resolve only from the source folder, hence the `cd`
    // in front.
    EXPECT_EQ(RunProgram(arguments, Errors::ToLog, "cd '" CARDDUEL_SOURCE_DIR "' &&").code, 0);
    ++run;
  }
  EXPECT_GT(run, 0) << "README.md shows no validate or types command";
}

// Every script the documents show, in docs/examples/ or written out in a document, plays through
// without a script error. Posts go to a local server instead of the address written.
TEST(CommittedFiles, DocumentedScriptsRunWithoutScriptErrors) {
  std::vector<std::pair<std::string, std::string>> scripts;  // where shown, the script's text
  for (const auto& entry : std::filesystem::directory_iterator(CARDDUEL_SOURCE_DIR "/docs/examples")) {
    const std::string name = "docs/examples/" + entry.path().filename().string();
    if (entry.path().extension() == ".json") scripts.emplace_back(name, ReadCommitted(name));
  }
  for (const auto& entry : std::filesystem::directory_iterator(CARDDUEL_SOURCE_DIR "/docs")) {
    if (entry.path().extension() != ".md") continue;
    const std::string name = "docs/" + entry.path().filename().string();
    std::istringstream text(ReadCommitted(name));
    std::string script;
    int lineNumber = 0;
    int startLine = 0;
    for (std::string line; std::getline(text, line);) {
      ++lineNumber;
      if (script.empty() && line == "    [") startLine = lineNumber;
      if (startLine == 0) continue;
      script += line + "\n";
      if (line == "    ]") {
        scripts.emplace_back(name + ":" + std::to_string(startLine), script);
        script.clear();
        startLine = 0;
      }
    }
  }
  ASSERT_FALSE(scripts.empty());
  TestSupport::HttpTestServer server;
  const std::string written = "http://127.0.0.1:8080";
  const std::string local = server.Url("");
  TestSupport::TempFolder folder;
  for (auto& [where, script] : scripts) {
    SCOPED_TRACE(where);
    // Searches from the beginning after each replacement, so a script with several posts has each
    // address changed.
    for (std::size_t at; (at = script.find(written)) != std::string::npos;) script.replace(at, written.size(), local);
    // The same file is overwritten for each script, which works because the runs follow one
    // another.
    TestSupport::TempFolder::WriteFile(folder.File("script.json"), script);
    const ProgramRun run = RunProgram("headless --assets '" CARDDUEL_SOURCE_DIR "/assets' --script '" +
                                      folder.File("script.json") + "' --seconds 10");
    EXPECT_EQ(run.code, 0) << run.out;
    EXPECT_THAT(run.out, Not(HasSubstr("script.error")));
    // Needed beside the check for "script.error": output that breaks off before the closing record
    // would pass that one.
    EXPECT_THAT(run.out, HasSubstr(R"("kind":"run.end","errors":0})"));
  }
}

// Every `cardduel types NAME` the documents show with a real name names a type that exists.
TEST(CommittedFiles, DocumentedTypeNamesExist) {
  const std::regex example(R"(cardduel types ([A-Za-z_][A-Za-z0-9_]*))");
  int names = 0;
  for (const char* document : {"README.md", "docs/authoring.md", "docs/headless.md"}) {
    const std::string text = ReadCommitted(document);
    // The iterator points into `text` and `example`, so both must outlive the loop.
    for (std::sregex_iterator it(text.begin(), text.end(), example), end; it != end; ++it) {
      const std::string name = (*it)[1];
      // A name of capitals and underscores only, such as NAME, stands for whatever the reader
      // fills in; one lowercase letter or digit makes it a real name. The `unsigned char`
      // parameter matters because `std::isupper` is undefined for negative values.
      const bool placeholder =
          std::all_of(name.begin(), name.end(), [](unsigned char c) { return std::isupper(c) || c == '_'; });
      if (placeholder) continue;
      ++names;
      SCOPED_TRACE(std::string(document) + ": cardduel types " + name);
      EXPECT_EQ(RunProgram("types '" + name + "'", Errors::ToLog).code, 0);
    }
  }
  EXPECT_GT(names, 0) << "the documents show no type by name";
}

}  // namespace
