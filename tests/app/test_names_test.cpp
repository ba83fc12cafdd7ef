// The names of the test programs' tests, as ctest shows them. A parameterised test whose parameter
// has no PrintTo gets gtest's byte dump of it in its name: unreadable, hundreds of characters wide,
// and with any pointer inside it (a vector's buffer) different on every run.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

namespace {

namespace fs = std::filesystem;

// The test programs built beside the cardduel program.
std::vector<fs::path> TestPrograms() {
  std::vector<fs::path> programs;
  const char* program = std::getenv("CARDDUEL_BIN");
  if (!program || !*program) return programs;
  std::error_code ec;
  for (fs::recursive_directory_iterator it(fs::path(program).parent_path() / "tests", ec), end; !ec && it != end;
       it.increment(ec)) {
    const fs::path& path = it->path();
    const bool executable = (it->status(ec).permissions() & fs::perms::owner_exec) != fs::perms::none;
    if (it->is_regular_file(ec) && executable && path.filename().string().ends_with("_tests")) {
      programs.push_back(path);
    }
  }
  return programs;
}

std::string ListTests(const fs::path& program) {
  std::string listing;
  FILE* pipe = popen(("'" + program.string() + "' --gtest_list_tests").c_str(), "r");
  if (!pipe) return listing;
  char chunk[4096];
  for (std::size_t got; (got = fread(chunk, 1, sizeof chunk, pipe)) > 0;) listing.append(chunk, got);
  const int status = pclose(pipe);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << program << " could not list its tests";
  return listing;
}

TEST(TestNames, AreReadableAndTheSameOnEveryRun) {
  if (!std::getenv("CARDDUEL_BIN")) GTEST_SKIP() << "CARDDUEL_BIN names the built program; ctest sets it";
  const std::vector<fs::path> programs = TestPrograms();
  const fs::path self = fs::canonical("/proc/self/exe");
  ASSERT_TRUE(std::any_of(programs.begin(), programs.end(), [&](const fs::path& p) { return fs::equivalent(p, self); }))
      << "the search for test programs does not even find this one";
  for (const fs::path& program : programs) {
    SCOPED_TRACE(program.filename().string());
    const std::string listing = ListTests(program);
    EXPECT_EQ(listing, ListTests(program)) << "test names differ between two runs";
    std::istringstream lines(listing);
    for (std::string line; std::getline(lines, line);) {
      EXPECT_THAT(line, ::testing::Not(::testing::HasSubstr("-byte object <")))
          << "give the parameter's type a PrintTo that says which case it is";
    }
  }
}

}  // namespace
