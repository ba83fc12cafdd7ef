/*
 * Runs the save tool's list, get, set, delete and reset commands and checks the exit code, both
 * output streams and what is left in the store or on disk. Commands go in at three levels:
 * RunCommand works on a store that is already open, RunOnFile hands over a path and leaves the
 * opening to the tool, and RunUnprivileged wraps RunOnFile in a child process. The parameterized
 * suites pass a case struct to one test body, which builds a new store or folder and runs the
 * command. Code 0 is success, 1 a missing key or a save that cannot be used or written, 2 a wrong
 * command line. Where files must stay unchanged, the snapshot is taken after the fixture is built
 * and before the command runs.
 */
#include "app/save_command.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <regex>
#include <sstream>

#include "app/command_line.h"
#include "app/headless_command.h"
#include "platform/core/log.h"
#include "platform/store/save_store.h"
#include "platform/store/store_test_support.h"
#include "support/temp_folder.h"

namespace App {
namespace {

namespace fs = std::filesystem;
using Engine::SaveStore;
using StoreTest::RawDb;
using StoreTest::Snapshot;
using TestSupport::TempFolder;
using StoreTest::WriteBytes;
using ::testing::HasSubstr;
using ::testing::Not;
using Entries = std::vector<SaveStore::Entry>;

// The commands checked here end with 0, 1 or 2. RunUnprivileged also uses -1 when the pipe or the
// child itself fails, so such a failure cannot match an expected code.
struct Result {
  int code;
  std::string out;
  std::string err;
};

// The caller keeps the store, so what one command changes is there for the next; the reset test
// relies on this by running reset twice on one store.
Result RunCommand(SaveStore& store, const std::vector<std::string>& args) {
  std::ostringstream out;
  std::ostringstream err;
  const int code = RunSaveCommand(args, store, out, err);
  return {code, out.str(), err.str()};
}

// The keys are not in alphabetical order, so a listing in order of insertion would differ from
// kSorted.
const Entries kSeed = {{"gold", 12}, {"deck.size", 30}};

struct CommandCase {
  const char* name;
  std::vector<std::string> args;
  int code;
  std::string out;          // exact
  std::string errFragment;  // empty: err must be empty
  Entries after;            // the store once the command ran
};
// GoogleTest finds this by argument-dependent lookup, so it has to be in the namespace of the
// struct. Without it a case would be shown as raw bytes.
void PrintTo(const CommandCase& c, std::ostream* os) { *os << c.name; }

class SaveCommandTest : public ::testing::TestWithParam<CommandCase> {};

TEST_P(SaveCommandTest, Runs) {
  const CommandCase& c = GetParam();
  auto store = SaveStore::OpenInMemory();
  for (const auto& [key, value] : kSeed) store->SetInt(key, value);

  // Capture starts after the seeding, so only lines logged by the command itself count against the
  // check at the end.
  Engine::LogCapture capture;
  const Result result = RunCommand(*store, c.args);
  EXPECT_EQ(result.code, c.code);
  EXPECT_EQ(result.out, c.out);
  if (c.errFragment.empty()) {
    EXPECT_EQ(result.err, "");
  } else {
    EXPECT_THAT(result.err, HasSubstr(c.errFragment));
  }
  // Refused commands are checked here too: they must leave both seeded values alone. The
  // comparison is between vectors, so the order of the entries counts as well.
  EXPECT_EQ(store->Entries(), c.after);
  EXPECT_TRUE(capture.Lines().empty());
}

// The seed in key order. As the `after` of a case it says that the command changed nothing.
const Entries kSorted = {{"deck.size", 30}, {"gold", 12}};
const std::string kUsageStart = "usage: cardduel";
const std::string kBadValue = "VALUE must be a whole number";

// The limits are those of a 32-bit int: 2147483647 is stored, and 2147483648, one more, is refused
// with code 2. The smallest value is spelled -2147483647 - 1 because the literal 2147483648 does
// not fit an int before the minus applies. A single leading plus is accepted, so "+7" is stored as
// 7, while "+-1" is refused. The lambda turns the case name into the test name, so names must be
// unique and hold only characters GoogleTest accepts.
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

// ---- the tool on a save file ----

Result RunOnFile(const std::string& path, const std::vector<std::string>& args) {
  std::ostringstream out;
  std::ostringstream err;
  // Given a path instead of a store, the command opens the file itself, so how it treats missing,
  // corrupt or forbidden files comes under test.
  const int code = RunSaveCommand(args, path, out, err);
  return {code, out.str(), err.str()};
}

// Save files as a player can leave them. Each makes its folder.
void MakeSave(const std::string& path) {  // the game closed normally: WAL mode, no side files
  fs::create_directories(fs::path(path).parent_path());
  auto store = SaveStore::Open(path);
  store->SetInt("gold", 12);
  store->SetInt("deck.size", 30);
}
void MakeRollbackSave(const std::string& path) {  // written by another tool, rollback journal
  fs::create_directories(fs::path(path).parent_path());
  // No journal mode is set, so SQLite keeps its default rollback journal. The temporary RawDb is
  // gone at the end of the statement, before the tool opens the file.
  RawDb(path).Exec("CREATE TABLE kv(key TEXT PRIMARY KEY, value INTEGER NOT NULL);"
                   "INSERT INTO kv VALUES ('gold', 7)");
}
void MakeLeftoverLog(const std::string& path) {  // the game died with its writes in the log
  fs::create_directories(fs::path(path).parent_path());
  // A named object, unlike the temporaries in the other makers, because KeepWalOnClose has to be
  // called on the same connection after the writes.
  RawDb db(path);
  db.Exec("PRAGMA journal_mode=WAL; CREATE TABLE kv(key TEXT PRIMARY KEY, value INTEGER NOT NULL);"
          "INSERT INTO kv VALUES ('gold', 9)");
  // SQLite normally copies the log into the database and deletes it when the last connection
  // closes. This has to come before `db` goes out of scope, or the row would no longer be in a
  // leftover log.
  db.KeepWalOnClose();
}
void MakeForeign(const std::string& path) {  // values a newer version wrote
  fs::create_directories(fs::path(path).parent_path());
  // INTEGER is only an affinity in SQLite, so 'lots' stays text and 3.75 stays a real.
  // 1099511627776 is 2 to the power 40, an integer too large for 32 bits. Only gold is a value
  // that fits an int.
  RawDb(path).Exec("CREATE TABLE kv(key TEXT PRIMARY KEY, value INTEGER NOT NULL, note TEXT);"
                   "INSERT INTO kv(key, value) VALUES ('currency', 'lots'), ('gold', 12), ('ratio', 3.75),"
                   " ('wins', 1099511627776)");
}
void MakeCorrupt(const std::string& path) {
  fs::create_directories(fs::path(path).parent_path());
  // The bytes do not start with SQLite's file header, so SQLite answers that the file is not a
  // database; kLeftAsIs expects that wording.
  WriteBytes(path, "not a save file\n");
}
void MakeEmptyFile(const std::string& path) {
  fs::create_directories(fs::path(path).parent_path());
  // SQLite takes a file of zero length for a database without tables, so this case must list
  // nothing and succeed, unlike the corrupt one.
  WriteBytes(path, "");
}

// What a folder holds, leaving out SQLite's -shm index, which any reader of a log may create or
// update; everything else must stay byte for byte.
std::map<std::string, std::string> Contents(const fs::path& root, bool withIndex) {
  std::map<std::string, std::string> files = Snapshot(root);
  if (!withIndex) std::erase_if(files, [](const auto& file) { return file.first.ends_with("-shm"); });
  return files;
}

struct ReadCase {
  const char* name;
  void (*make)(const std::string& path);  // null: no file, no folder
  std::vector<std::string> args;
  int code;
  std::string out;
  std::string errFragment;  // empty: err must be empty
};
void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }

class SaveCommandReadTest : public ::testing::TestWithParam<ReadCase> {};

// list and get leave every file as they found it: nothing created, moved aside or converted.
TEST_P(SaveCommandReadTest, ReadsWithoutChangingAnything) {
  const ReadCase& c = GetParam();
  TempFolder dir;
  const std::string path = dir.File("saves/save.db");
  if (c.make) c.make(path);
  // Decided before the command runs. With a log in place, changes to the -shm index are allowed;
  // without one, an -shm file that appears makes the comparison fail. Asking afterwards would let
  // a log created by the command relax its own check.
  const bool hasLog = fs::exists(path + "-wal");
  const auto before = Contents(dir.Path(), !hasLog);

  Engine::LogCapture capture;
  const Result result = RunOnFile(path, c.args);
  EXPECT_EQ(result.code, c.code);
  EXPECT_EQ(result.out, c.out);
  if (c.errFragment.empty()) {
    EXPECT_EQ(result.err, "");
  } else {
    EXPECT_THAT(result.err, HasSubstr(c.errFragment));
  }
  // The streamed text is evaluated only when the check fails, so front() is not called on an empty
  // list.
  EXPECT_TRUE(capture.Lines().empty()) << Engine::FormatLogLine(capture.Lines().front());
  EXPECT_EQ(Contents(dir.Path(), !hasLog), before);
}

const std::string kLeftAsIs = "is unreadable (file is not a database); left it as it is";

// A missing file reads as a save without keys: list succeeds with no output, while get exits 1 for
// the missing key. In the leftover-log case gold 9 must be read through the log. Foreign values
// are printed whole, text in SQL quotes and 1099511627776 not cut to 32 bits.
INSTANTIATE_TEST_SUITE_P(
    Files, SaveCommandReadTest,
    ::testing::Values(
        ReadCase{"MissingList", nullptr, {"list"}, 0, "", ""},
        ReadCase{"MissingGet", nullptr, {"get", "gold"}, 1, "", "no key 'gold'"},
        ReadCase{"EmptyFileList", MakeEmptyFile, {"list"}, 0, "", ""},
        ReadCase{"SaveList", MakeSave, {"list"}, 0, "deck.size\t30\ngold\t12\n", ""},
        ReadCase{"SaveGet", MakeSave, {"get", "gold"}, 0, "12\n", ""},
        ReadCase{"RollbackJournalGet", MakeRollbackSave, {"get", "gold"}, 0, "7\n", ""},
        ReadCase{"LeftoverLogList", MakeLeftoverLog, {"list"}, 0, "gold\t9\n", ""},
        ReadCase{"ForeignList", MakeForeign, {"list"}, 0, "currency\t'lots'\ngold\t12\nratio\t3.75\nwins\t1099511627776\n", ""},
        ReadCase{"ForeignGet", MakeForeign, {"get", "currency"}, 0, "'lots'\n", ""},
        ReadCase{"CorruptList", MakeCorrupt, {"list"}, 1, "", kLeftAsIs},
        ReadCase{"CorruptGet", MakeCorrupt, {"get", "gold"}, 1, "", kLeftAsIs}),
    [](const auto& c) { return std::string(c.param.name); });

// A mistyped command line is refused before the file is looked at, whatever state it is in.
TEST(SaveCommandUsageErrorTest, TouchesNoFile) {
  // The three makers stand for no file, a good save and a corrupt one. The unary plus turns the
  // lambda into a plain function pointer; without it the elements of the braced list would have
  // different types and the loop would not compile.
  for (void (*make)(const std::string&) : {+[](const std::string&) {}, MakeSave, MakeCorrupt}) {
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {}, {"lst"}, {"set", "k", "abc"}, {"set", "k"}, {"get"}, {"reset", "now"}, {"delete"}}) {
      SCOPED_TRACE(args.empty() ? "(no words)" : args[0] + " ... (" + std::to_string(args.size()) + " words)");
      TempFolder dir;
      const std::string path = dir.File("saves/save.db");
      make(path);
      // One snapshot serves both runs below, since the direct call must leave the folder exactly
      // as it was for the call through Main.
      const auto before = Snapshot(dir.Path());
      Engine::LogCapture capture;
      EXPECT_EQ(RunOnFile(path, args).code, 2);
      EXPECT_EQ(Snapshot(dir.Path()), before);
      // The same through the program's command line.
      std::vector<std::string> line = {"--save", path, "save"};
      line.insert(line.end(), args.begin(), args.end());
      std::ostringstream silenced;
      // Main gets no stream arguments, so its messages are caught by swapping the buffer of
      // std::cerr. The old buffer must be back before `silenced` is destroyed, or std::cerr would
      // point at a dead object.
      std::streambuf* const previous = std::cerr.rdbuf(silenced.rdbuf());
      const int code = Main(line);
      std::cerr.rdbuf(previous);
      EXPECT_EQ(code, 2);
      EXPECT_EQ(Snapshot(dir.Path()), before);
      EXPECT_TRUE(capture.Lines().empty());
    }
  }
}

// Paths that cannot hold a save: the tool says what is wrong in its own words and exits 1.
struct UnusablePathCase {
  const char* name;
  std::string (*make)(const TempFolder& dir);  // returns the save path
  // "{}" stands for the save path, which is known only once the temporary folder exists.
  std::string reason;
};
void PrintTo(const UnusablePathCase& c, std::ostream* os) { *os << c.name; }

class SaveCommandUnusablePathTest : public ::testing::TestWithParam<UnusablePathCase> {};

TEST_P(SaveCommandUnusablePathTest, ReportsTheReason) {
  TempFolder dir;
  const std::string path = GetParam().make(dir);
  const auto before = Snapshot(dir.Path());
  // The list includes set and reset, which may create or replace a save elsewhere; on these paths
  // they must change nothing either.
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{"list"}, {"get", "k"}, {"set", "k", "1"}, {"reset"}}) {
    SCOPED_TRACE(args[0]);
    Engine::LogCapture capture;
    const Result result = RunOnFile(path, args);
    EXPECT_EQ(result.code, 1);
    EXPECT_EQ(result.out, "");
    std::string reason = GetParam().reason;
    // Only the first "{}" is replaced. The NoLocation reason has none and is compared as written.
    if (const size_t at = reason.find("{}"); at != std::string::npos) reason.replace(at, 2, path);
    EXPECT_EQ(result.err, "cardduel save: " + reason + "\n");
    EXPECT_THAT(result.err, Not(HasSubstr("goes on")));
    EXPECT_TRUE(capture.Lines().empty());
  }
  EXPECT_EQ(Snapshot(dir.Path()), before);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, SaveCommandUnusablePathTest,
    ::testing::Values(
        UnusablePathCase{"PathIsAFolder",
                         [](const TempFolder& dir) {
                           fs::create_directory(dir.File("save.db"));
                           return dir.File("save.db");
                         },
                         "the save path {} is a folder, not a file"},
        UnusablePathCase{"SymlinkLoop",
                         [](const TempFolder& dir) {
                           // A relative target is resolved from the link's own folder, so the link
                           // points at itself and opening it fails with the system's symbolic link
                           // loop error.
                           fs::create_symlink("save.db", dir.File("save.db"));
                           return dir.File("save.db");
                         },
                         "could not open save file {}: Too many levels of symbolic links"},
        UnusablePathCase{"FolderIsAFile",
                         [](const TempFolder& dir) {
                           WriteBytes(dir.File("blocker"), "keep me");
                           return dir.File("blocker/save.db");
                         },
                         "could not open save file {}: Not a directory"},
        UnusablePathCase{"NoLocation", [](const TempFolder&) { return std::string(); },
                         "no save location (set HOME or CARDDUEL_SAVE, or pass --save)"}),
    [](const auto& c) { return std::string(c.param.name); });

// Runs the tool in a child process without root's power over file modes, so folder and file
// permissions apply as they do for a player.
Result RunUnprivileged(const std::string& path, const std::vector<std::string>& args) {
  // The child sends its result through this pipe as the code, a newline, the output, a zero byte
  // and the error text. A successful `get gold` on the usual save arrives as "0", newline, "12",
  // newline, zero byte.
  int fds[2];
  if (pipe(fds) != 0) return {-1, "", "pipe failed"};
  const pid_t child = fork();
  if (child == 0) {
    close(fds[0]);
    // The group is dropped before the user, because a process that has given up root may no longer
    // change its group. When the tests do not run as root, nothing is dropped.
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(100);
    Engine::LogCapture capture;
    const Result result = RunOnFile(path, args);
    // The zero byte is added as a char. As a string literal it would count as empty and the
    // separator would be lost.
    const std::string report = std::to_string(result.code) + '\n' + result.out + '\0' + result.err;
    const bool sent = write(fds[1], report.data(), report.size()) == static_cast<ssize_t>(report.size());
    // _exit ends the child without running the exit handlers or flushing the stdio buffers it
    // inherited from the test program. Code 101 reports an incomplete write.
    _exit(sent ? 0 : 101);
  }
  // The parent must close its copy of the writing end, or read would never see the end of the data
  // and the loop would hang.
  close(fds[1]);
  std::string report;
  char chunk[4096];
  ssize_t got;
  while ((got = read(fds[0], chunk, sizeof chunk)) > 0) report.append(chunk, static_cast<size_t>(got));
  close(fds[0]);
  int status = 0;
  // Waiting comes after the pipe is drained. In the other order a report larger than the pipe's
  // buffer would leave the child stuck in write and the parent stuck here.
  waitpid(child, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return {-1, "", "the child failed"};
  // The first newline ends the code, and the zero byte after it splits output from errors, so the
  // output may hold newlines itself. For "0", newline, "12", newline, zero byte: line is 1, split
  // is 5, and the output is the 3 characters from index 2.
  const size_t line = report.find('\n');
  const size_t split = report.find('\0', line);
  return {std::stoi(report.substr(0, line)), report.substr(line + 1, split - line - 1),
          report.substr(split + 1)};
}

// The modes apply to the saves folder and the file in it, not to the temporary folder around them.
struct PermissionCase {
  const char* name;
  mode_t folderMode;
  mode_t fileMode;
  std::vector<std::string> args;
  int code;
  std::string out;
  std::string errFragment;  // empty: err must be empty
};
void PrintTo(const PermissionCase& c, std::ostream* os) { *os << c.name; }

class SaveCommandPermissionTest : public ::testing::TestWithParam<PermissionCase> {};

TEST_P(SaveCommandPermissionTest, ReadsWhatItMayAndGivesTheSystemsReason) {
  const PermissionCase& c = GetParam();
  TempFolder dir;
  // The child may run as another user, who needs search permission here to reach the saves folder
  // at all.
  fs::permissions(dir.Path(), fs::perms(0755));
  const std::string path = dir.File("saves/save.db");
  // The save is made while the folder is still writable; the modes of the case are set only
  // afterwards, the file's first and then the folder's.
  MakeSave(path);
  fs::permissions(path, fs::perms(c.fileMode));
  fs::permissions(dir.File("saves"), fs::perms(c.folderMode));
  const auto before = Snapshot(dir.Path());

  const Result result = RunUnprivileged(path, c.args);
  EXPECT_EQ(result.code, c.code);
  EXPECT_EQ(result.out, c.out);
  if (c.errFragment.empty()) {
    EXPECT_EQ(result.err, "");
  } else {
    // Despite its name, errFragment is here the whole rest of the message after the path, and the
    // comparison is exact.
    EXPECT_EQ(result.err, "cardduel save: could not open save file " + path + ": " + c.errFragment + "\n");
  }
  EXPECT_EQ(Snapshot(dir.Path()), before);
  // Without write permission on the folder an ordinary user cannot delete the files in it, so the
  // mode is restored before `dir` goes out of scope.
  fs::permissions(dir.File("saves"), fs::perms(0755));
}

// Mode 0555 lets the child enter and read the folder but create nothing there, and list and get
// must still work. ReadOnlyFolderSet gives the file itself mode 0666, so the folder is the only
// obstacle and the message has to name it. Mode 0000 makes even list fail.
INSTANTIATE_TEST_SUITE_P(
    Modes, SaveCommandPermissionTest,
    ::testing::Values(
        PermissionCase{"ReadOnlyFolderList", 0555, 0644, {"list"}, 0, "deck.size\t30\ngold\t12\n", ""},
        PermissionCase{"ReadOnlyFolderGet", 0555, 0644, {"get", "gold"}, 0, "12\n", ""},
        PermissionCase{"ReadOnlyFileSet", 0555, 0644, {"set", "gold", "1"}, 1, "", "Permission denied"},
        PermissionCase{"ReadOnlyFolderSet", 0555, 0666, {"set", "gold", "1"}, 1, "",
                       "cannot create files in its folder: Permission denied"},
        PermissionCase{"UnreadableFileList", 0755, 0000, {"list"}, 1, "", "Permission denied"},
        PermissionCase{"UnreadableFileSet", 0755, 0000, {"set", "gold", "1"}, 1, "", "Permission denied"}),
    [](const auto& c) { return std::string(c.param.name); });

// set, delete and reset open the file as the game does: a missing save and its folders are
// created, a corrupt one is moved aside (with a warning) and a fresh one started.
TEST(SaveCommandWriteTest, CreatesOrReplacesTheSaveAsTheGameDoes) {
  TempFolder dir;
  const std::string nested = dir.File("a/b/save.db");
  EXPECT_EQ(RunOnFile(nested, {"set", "gold", "5"}).code, 0);
  // The value is read back with SQL on a separate connection, so the check does not depend on the
  // tool's own reading.
  EXPECT_EQ(RawDb(nested).Column("SELECT value FROM kv WHERE key = 'gold'"), std::vector<std::string>{"5"});

  const std::string corrupt = dir.File("corrupt.db");
  MakeCorrupt(corrupt);
  Engine::LogCapture capture;
  const Result result = RunOnFile(corrupt, {"delete", "gold"});
  EXPECT_EQ(result.code, 1);  // the fresh save has no such key
  EXPECT_THAT(result.err, HasSubstr("no key 'gold'"));
  ASSERT_EQ(capture.Lines().size(), 1u);
  EXPECT_THAT(capture.Lines()[0].message, HasSubstr("moved it to " + corrupt + ".corrupt-"));
  // list on a corrupt file exits 1, as the read cases show, so 0 here means that a readable save
  // now stands at the path.
  EXPECT_EQ(RunOnFile(corrupt, {"list"}).code, 0);
}

// Replacing or removing a value this version does not read first copies the save aside; reset
// lists those values with the rest.
TEST(SaveCommandForeignValueTest, KeepsACopyBeforeReplacing) {
  // Each command touches a value that is not a 32-bit integer: set replaces the text, delete
  // removes the fraction, and reset removes them along with everything else. Each gets a new
  // folder, so copies do not add up.
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{"set", "currency", "5"}, {"delete", "ratio"}, {"reset"}}) {
    SCOPED_TRACE(args[0]);
    TempFolder dir;
    const std::string path = dir.File("save.db");
    MakeForeign(path);
    Engine::LogCapture capture;
    const Result result = RunOnFile(path, args);
    EXPECT_EQ(result.code, 0) << result.err;
    if (args[0] == "reset") {
      EXPECT_EQ(result.out, "currency\t'lots'\ngold\t12\nratio\t3.75\nwins\t1099511627776\nremoved 4 keys\n");
    }
    EXPECT_TRUE(capture.Contains("; copied the save to " + path + ".copy-"));
    std::vector<std::string> copies;
    for (const auto& file : fs::directory_iterator(dir.Path())) {
      // The end of the copy's name is not known to the test, so the file is found by its prefix;
      // exactly one must exist.
      if (file.path().filename().string().starts_with("save.db.copy-")) copies.push_back(file.path().string());
    }
    ASSERT_EQ(copies.size(), 1u);
    // quote() returns each value as an SQL literal, which shows its type as well: text comes back
    // in quotes and numbers without. All four original values must be in the copy, also the one
    // the command has just replaced or removed.
    EXPECT_EQ(RawDb(copies[0]).Column("SELECT quote(value) FROM kv ORDER BY key"),
              (std::vector<std::string>{"'lots'", "12", "3.75", "1099511627776"}));
  }
}

// The README's save examples and its table of keys hold for a save the shipped game wrote (a few
// seconds of play with a coin earned): every key a command names is there, and the sound switch,
// on by default, is stored as 0.
TEST(SaveCommandReadmeTest, ExamplesNameKeysTheGameWrites) {
  TempFolder dir;
  const std::string path = dir.File("save.db");
  const std::string script = dir.File("play.json");
  WriteBytes(script, R"([{"at": 0.5, "tap": [540, 960]}, {"at": 1, "call": "@Currency.AddCurrency", "args": [1]}])");
  CommandLine line;
  line.command = "headless";
  line.assetRoot = CARDDUEL_SOURCE_DIR "/assets";
  line.savePath = path;
  // The two seconds cover both script events, the tap at 0.5 and the call at 1.
  line.words = {"--script", script, "--seed", "7", "--seconds", "2"};
  std::ostringstream out;
  std::ostringstream err;
  ASSERT_EQ(RunHeadlessCommand(line, out, err), 0) << err.str();

  std::ifstream file(CARDDUEL_SOURCE_DIR "/README.md");
  std::stringstream readme;
  readme << file.rdbuf();
  const std::string text = readme.str();
  // The group captures the word after get, set or delete, up to a space or line end: "cardduel
  // save set gold 5" gives "gold". Examples of list or reset do not match, as they name no key.
  const std::regex example(R"(cardduel save (?:get|set|delete) ([^ \n]+))");
  std::vector<std::string> keys;
  for (std::sregex_iterator it(text.begin(), text.end(), example), end; it != end; ++it) keys.push_back((*it)[1]);
  // Without this check a README with no matching example would pass, because the loop over the
  // keys would have nothing to do.
  ASSERT_FALSE(keys.empty()) << "README.md shows no save command with a key";
  const Result listed = RunOnFile(path, {"list"});
  // The tab that follows a key in the listing is part of the search, so a key that merely begins
  // with the same letters does not count.
  for (const std::string& key : keys) EXPECT_THAT(listed.out, HasSubstr(key + "\t")) << key;
  EXPECT_THAT(listed.out, HasSubstr("sound-enabled\t0\n"));
  EXPECT_THAT(text, HasSubstr("| `sound-enabled` | 0 sound on, 1 sound off"));
}

TEST(SaveCommandResetTest, CountsInSingularAndOnEmpty) {
  auto store = SaveStore::OpenInMemory();
  store->SetInt("only", 1);
  EXPECT_EQ(RunCommand(*store, {"reset"}).out, "only\t1\nremoved 1 key\n");
  // The first reset emptied this same store. A reset with nothing to remove still succeeds and
  // uses the plural for zero.
  const Result again = RunCommand(*store, {"reset"});
  EXPECT_EQ(again.code, 0);
  EXPECT_EQ(again.out, "removed 0 keys\n");
}

// A save file that could not be opened must not pass for an empty one.
TEST(SaveCommandUnusableStoreTest, EveryCommandFails) {
  Engine::LogCapture capture;
  // /dev/null is a device and not a folder, so no file can be opened beneath it, whatever rights
  // the test runs with.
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
  // A malformed value gives 2 even on this store, so the command line is judged before the state
  // of the store.
  EXPECT_EQ(RunCommand(*store, {"set", "k", "x"}).code, 2);
}

// Writes that the database refuses exit 1, also for reset, whose empty result would otherwise
// read as "nothing to remove".
TEST(SaveCommandRefusedWriteTest, FailsWithoutClaimingSuccess) {
  TestSupport::TempFolder dir;
  const std::string path = dir.File("save.db");
  auto store = SaveStore::Open(path);
  // gold has to be written before the triggers exist, or this insert would be refused too.
  store->SetInt("gold", 12);
  // The triggers are added through a second connection while the store stays open, and they apply
  // to the store's later writes as well. RAISE(ABORT) undoes the statement and returns an error.
  // Insert and update are both blocked because set is tried on gold, which exists, and on gems,
  // which does not.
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
  // All four commands ran on the one store, so this single check shows that none of them changed
  // gold or added gems.
  EXPECT_EQ(store->Entries(), (Entries{{"gold", 12}}));
}

}  // namespace
}  // namespace App
