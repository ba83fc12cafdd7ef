#include "app/save_command.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

#include "platform/core/log.h"
#include "platform/store/save_store.h"
#include "platform/store/store_test_support.h"

namespace App {
namespace {

using Engine::SaveStore;
using ::testing::HasSubstr;
using Entries = std::vector<SaveStore::Entry>;

struct Result {
  int code;
  std::string out;
  std::string err;
};

Result RunCommand(SaveStore& store, const std::vector<std::string>& args) {
  std::ostringstream out;
  std::ostringstream err;
  const int code = RunSaveCommand(args, store, out, err);
  return {code, out.str(), err.str()};
}

const Entries kSeed = {{"gold", 12}, {"deck.size", 30}};

struct CommandCase {
  const char* name;
  std::vector<std::string> args;
  int code;
  std::string out;          // exact
  std::string errFragment;  // empty: err must be empty
  Entries after;            // the store once the command ran
};
void PrintTo(const CommandCase& c, std::ostream* os) { *os << c.name; }

class SaveCommandTest : public ::testing::TestWithParam<CommandCase> {};

TEST_P(SaveCommandTest, Runs) {
  const CommandCase& c = GetParam();
  auto store = SaveStore::OpenInMemory();
  for (const auto& [key, value] : kSeed) store->SetInt(key, value);

  Engine::LogCapture capture;
  const Result result = RunCommand(*store, c.args);
  EXPECT_EQ(result.code, c.code);
  EXPECT_EQ(result.out, c.out);
  if (c.errFragment.empty()) {
    EXPECT_EQ(result.err, "");
  } else {
    EXPECT_THAT(result.err, HasSubstr(c.errFragment));
  }
  EXPECT_EQ(store->Entries(), c.after);
  EXPECT_TRUE(capture.Lines().empty());
}

const Entries kSorted = {{"deck.size", 30}, {"gold", 12}};
const std::string kUsageStart = "usage: cardduel";
const std::string kBadValue = "VALUE must be a whole number";

INSTANTIATE_TEST_SUITE_P(
    Commands, SaveCommandTest,
    ::testing::Values(
        CommandCase{"List", {"list"}, 0, "deck.size\t30\ngold\t12\n", "", kSorted},
        CommandCase{"Get", {"get", "gold"}, 0, "12\n", "", kSorted},
        CommandCase{"GetMissing", {"get", "gems"}, 1, "", "no key 'gems'", kSorted},
        CommandCase{"SetNew", {"set", "gems", "-4"}, 0, "", "", {{"deck.size", 30}, {"gems", -4}, {"gold", 12}}},
        CommandCase{"SetOverwrites", {"set", "gold", "+7"}, 0, "", "", {{"deck.size", 30}, {"gold", 7}}},
        CommandCase{"SetLargest", {"set", "gold", "2147483647"}, 0, "", "", {{"deck.size", 30}, {"gold", 2147483647}}},
        CommandCase{"SetSmallest", {"set", "gold", "-2147483648"}, 0, "", "", {{"deck.size", 30}, {"gold", -2147483647 - 1}}},
        CommandCase{"SetTooLarge", {"set", "gold", "2147483648"}, 2, "", kBadValue, kSorted},
        CommandCase{"SetTooSmall", {"set", "gold", "-2147483649"}, 2, "", kBadValue, kSorted},
        CommandCase{"SetFraction", {"set", "gold", "1.5"}, 2, "", kBadValue, kSorted},
        CommandCase{"SetWord", {"set", "gold", "ten"}, 2, "", kBadValue, kSorted},
        CommandCase{"SetTrailingJunk", {"set", "gold", "12abc"}, 2, "", kBadValue, kSorted},
        CommandCase{"SetLeadingSpace", {"set", "gold", " 12"}, 2, "", kBadValue, kSorted},
        CommandCase{"SetHex", {"set", "gold", "0x10"}, 2, "", kBadValue, kSorted},
        CommandCase{"SetEmpty", {"set", "gold", ""}, 2, "", kBadValue, kSorted},
        CommandCase{"SetSignsOnly", {"set", "gold", "+-1"}, 2, "", kBadValue, kSorted},
        CommandCase{"Delete", {"delete", "gold"}, 0, "", "", {{"deck.size", 30}}},
        CommandCase{"DeleteMissing", {"delete", "gems"}, 1, "", "no key 'gems'", kSorted},
        CommandCase{"Reset", {"reset"}, 0, "deck.size\t30\ngold\t12\nremoved 2 keys\n", "", {}},
        CommandCase{"NoCommand", {}, 2, "", kUsageStart, kSorted},
        CommandCase{"UnknownCommand", {"wipe"}, 2, "", "unknown command 'wipe'", kSorted},
        CommandCase{"GetWithoutKey", {"get"}, 2, "", kUsageStart, kSorted},
        CommandCase{"GetTwoKeys", {"get", "gold", "gems"}, 2, "", kUsageStart, kSorted},
        CommandCase{"SetWithoutValue", {"set", "gold"}, 2, "", kUsageStart, kSorted},
        CommandCase{"DeleteWithoutKey", {"delete"}, 2, "", kUsageStart, kSorted},
        CommandCase{"ListWithArgument", {"list", "gold"}, 2, "", kUsageStart, kSorted},
        CommandCase{"ResetWithArgument", {"reset", "now"}, 2, "", kUsageStart, kSorted}),
    [](const auto& c) { return std::string(c.param.name); });

TEST(SaveCommandResetTest, CountsInSingularAndOnEmpty) {
  auto store = SaveStore::OpenInMemory();
  store->SetInt("only", 1);
  EXPECT_EQ(RunCommand(*store, {"reset"}).out, "only\t1\nremoved 1 key\n");
  const Result again = RunCommand(*store, {"reset"});
  EXPECT_EQ(again.code, 0);
  EXPECT_EQ(again.out, "removed 0 keys\n");
}

// A save file that could not be opened must not pass for an empty one.
TEST(SaveCommandUnusableStoreTest, EveryCommandFails) {
  Engine::LogCapture capture;
  auto store = SaveStore::Open("/dev/null/save.db");
  ASSERT_TRUE(store->OpenFailed());
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{"list"}, {"get", "k"}, {"set", "k", "1"}, {"delete", "k"}, {"reset"}}) {
    SCOPED_TRACE(args[0]);
    const Result result = RunCommand(*store, args);
    EXPECT_EQ(result.code, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_THAT(result.err, HasSubstr("/dev/null/save.db"));
  }
  EXPECT_EQ(RunCommand(*store, {"set", "k", "x"}).code, 2);
}

// Writes that the database refuses exit 1, also for reset, whose empty result would otherwise
// read as "nothing to remove".
TEST(SaveCommandRefusedWriteTest, FailsWithoutClaimingSuccess) {
  StoreTest::TempDir dir;
  const std::string path = dir.File("save.db");
  auto store = SaveStore::Open(path);
  store->SetInt("gold", 12);
  StoreTest::RawDb(path).Exec(
      "CREATE TRIGGER no_insert BEFORE INSERT ON kv BEGIN SELECT RAISE(ABORT, 'refused'); END;"
      "CREATE TRIGGER no_update BEFORE UPDATE ON kv BEGIN SELECT RAISE(ABORT, 'refused'); END;"
      "CREATE TRIGGER no_delete BEFORE DELETE ON kv BEGIN SELECT RAISE(ABORT, 'refused'); END;");

  Engine::LogCapture capture;
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"set", "gold", "1"}, {"set", "gems", "1"}, {"delete", "gold"}, {"reset"}}) {
    SCOPED_TRACE(args[0]);
    const Result result = RunCommand(*store, args);
    EXPECT_EQ(result.code, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_THAT(result.err, HasSubstr("could not"));
  }
  EXPECT_EQ(store->Entries(), (Entries{{"gold", 12}}));
}

}  // namespace
}  // namespace App
