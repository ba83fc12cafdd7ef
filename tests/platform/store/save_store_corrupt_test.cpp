/*
 * Tests that opening a path whose file is not a usable save moves that file, with its side files,
 * to a timestamped name and starts an empty store in its place. The parameterised test gets a
 * maker function for each kind of damage, records the bytes before the open and compares them with
 * the moved files afterwards. The makers write raw bytes, damaged databases, or sound databases
 * with the wrong tables. A separate test occupies the timestamped names beforehand to show that an
 * earlier copy is kept and a higher number chosen.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <map>
#include <regex>

#include "platform/core/log.h"
#include "platform/store/save_store.h"
#include "platform/store/store_test_support.h"
#include "support/temp_folder.h"

namespace Engine {
namespace {

namespace fs = std::filesystem;
using StoreTest::RawDb;
using StoreTest::ReadBytes;
using TestSupport::TempFolder;
using StoreTest::WriteBytes;
using ::testing::HasSubstr;

// Side files whose bytes must survive as found. The -shm file is only SQLite's shared-memory
// index (readers update it in place), so for it being moved is enough.
constexpr const char* kDataSuffixes[] = {"-wal", "-journal"};

// Computes the bytes from a formula, so a failing case repeats exactly. The seed shifts the
// pattern: seed 9 begins 9, 46, 83.
std::string Garbage(size_t size, int seed) {
  std::string bytes;
  for (size_t i = 0; i < size; ++i) bytes.push_back(static_cast<char>((i * 37 + static_cast<size_t>(seed)) % 251));
  return bytes;
}

// A real save of many pages.
void MakeLargeSave(const std::string& path) {
  RawDb db(path);
  db.Exec("PRAGMA page_size = 4096; CREATE TABLE kv(key TEXT PRIMARY KEY, value INTEGER NOT NULL);"
          "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 500)"
          " INSERT INTO kv SELECT 'card.unlocked.' || i || '.with.a.long.key', i FROM n");
}

// The header is intact, the data is not.
void MakeTruncated(const std::string& path) {
  // The header still states the full number of pages, which the halved file no longer holds.
  MakeLargeSave(path);
  fs::resize_file(path, fs::file_size(path) / 2);
}

// The schema still reads fine; only walking the pages at open finds the damage.
void MakeDamagedPage(const std::string& path) {
  MakeLargeSave(path);
  std::string bytes = ReadBytes(path);
  // Must equal the page size set in MakeLargeSave, so that the overwrite covers exactly one page.
  const size_t page = 4096;
  // Makes sure the replaced range, bytes 28672 to 32767, lies inside the file; replacing past the
  // end would throw or make the file longer.
  ASSERT_GT(bytes.size(), 10 * page);
  bytes.replace(7 * page, page, Garbage(page, 9));
  WriteBytes(path, bytes);
}

// The name becomes part of the test's name, so it may hold only letters, digits and underscores.
// The maker gets a path at which nothing exists yet.
struct CorruptCase {
  const char* name;
  void (*make)(const std::string& path);
};
// GoogleTest finds this by argument-dependent lookup and shows the name in failures instead of the
// raw bytes of the struct.
void PrintTo(const CorruptCase& c, std::ostream* os) { *os << c.name; }

class SaveStoreCorruptFileTest : public ::testing::TestWithParam<CorruptCase> {
protected:
  TempFolder dir;
  std::string path = dir.File("save.db");

  // The pattern must match the whole name, so one written for the moved save does not also return
  // its "-wal" or "-shm" companions.
  std::vector<std::string> FilesMatching(const std::string& pattern) const {
    const std::regex re(pattern);
    std::vector<std::string> names;
    for (const auto& file : fs::directory_iterator(dir.Path())) {
      const std::string name = file.path().filename().string();
      if (std::regex_match(name, re)) names.push_back(name);
    }
    return names;
  }
};

TEST_P(SaveStoreCorruptFileTest, MovesFileAsideAndStartsFresh) {
  GetParam().make(path);
  std::map<std::string, std::string> original;  // suffix -> bytes
  // The empty suffix stands for the save itself, so one loop can check it and the logs alike. All
  // bytes are read before the open, which moves the files.
  original[""] = ReadBytes(path);
  for (const char* side : kDataSuffixes) {
    if (fs::exists(path + side)) original[side] = ReadBytes(path + side);
  }
  const bool hadShm = fs::exists(path + "-shm");

  LogCapture capture;
  auto store = SaveStore::Open(path);
  ASSERT_TRUE(store->IsPersistent());
  EXPECT_FALSE(store->OpenFailed());

  const std::vector<std::string> asides = FilesMatching(R"(save\.db\.corrupt-\d{8}T\d{6}Z)");
  ASSERT_EQ(asides.size(), 1u);
  // A log moved aside with its file needs no other copy.
  EXPECT_TRUE(FilesMatching(".*damaged.*").empty());
  const std::string aside = dir.File(asides[0]);
  for (const auto& [suffix, bytes] : original) {
    SCOPED_TRACE("side file '" + suffix + "'");
    ASSERT_TRUE(fs::exists(aside + suffix));
    EXPECT_EQ(ReadBytes(aside + suffix), bytes);
  }
  EXPECT_EQ(fs::exists(aside + "-shm"), hadShm);

  ASSERT_EQ(capture.Lines().size(), 1u);
  const LogLine& warning = capture.Lines()[0];
  EXPECT_EQ(warning.level, LogLevel::Warning);
  // The space after the path matters: the aside name begins with the same path, so without it this
  // check would pass on a message that names only the aside file.
  EXPECT_THAT(warning.message, HasSubstr(path + " "));
  EXPECT_THAT(warning.message, HasSubstr(aside + " "));

  EXPECT_TRUE(store->Entries().empty());
  EXPECT_TRUE(store->SetInt("fresh", 1));
  EXPECT_EQ(store->GetInt("fresh"), 1);
  // Closing the last connection folds the log into the database and deletes it, so the store must
  // be gone before the files are looked at.
  store.reset();

  EXPECT_FALSE(fs::exists(path + "-wal"));
  RawDb db(path);
  EXPECT_EQ(db.Column("PRAGMA integrity_check"), std::vector<std::string>{"ok"});
  EXPECT_EQ(db.Column("SELECT key || '=' || value FROM kv"), std::vector<std::string>{"fresh=1"});
}

INSTANTIATE_TEST_SUITE_P(
    Files, SaveStoreCorruptFileTest,
    ::testing::Values(
        CorruptCase{"GarbageBytes", [](const std::string& p) { WriteBytes(p, Garbage(3000, 11)); }},
        CorruptCase{"ShortText", [](const std::string& p) { WriteBytes(p, "not a save file\n"); }},
        CorruptCase{"GarbageWithSideFiles",
                    [](const std::string& p) {
                      // Each file gets its own seed and size, so a mix-up between them would show
                      // in the byte comparison.
                      WriteBytes(p, Garbage(4096, 1));
                      WriteBytes(p + "-wal", Garbage(5000, 2));
                      WriteBytes(p + "-shm", Garbage(32768, 3));
                    }},
        CorruptCase{"TruncatedDatabase", MakeTruncated},
        CorruptCase{"DamagedDataPage", MakeDamagedPage},
        CorruptCase{"ValueColumnIsText",
                    [](const std::string& p) {
                      // The column's declared type is wrong here, so the schema alone rules the
                      // file out, whatever its rows hold.
                      RawDb(p).Exec("CREATE TABLE kv(key TEXT PRIMARY KEY, value TEXT);"
                                    "INSERT INTO kv VALUES ('gold', 'lots')");
                    }},
        CorruptCase{"KeyIsNotPrimary",
                    [](const std::string& p) {
                      RawDb(p).Exec("CREATE TABLE kv(key TEXT, value INTEGER NOT NULL)");
                    }},
        CorruptCase{"KvIsAView",
                    [](const std::string& p) {
                      // The view has the right column names, but it is not a table that rows can
                      // be stored in.
                      RawDb(p).Exec("CREATE TABLE t(a, b); CREATE VIEW kv AS SELECT a AS key, b AS value FROM t");
                    }},
        CorruptCase{"ForeignTablesOnly",
                    [](const std::string& p) {
                      RawDb(p).Exec("CREATE TABLE scores(name TEXT, points INTEGER);"
                                    "INSERT INTO scores VALUES ('ann', 12)");
                    }},
        // Checking the file must not fold its WAL into it: the aside copy keeps both as found.
        CorruptCase{"ForeignTablesInUncheckpointedWal",
                    [](const std::string& p) {
                      RawDb db(p);
                      db.Exec("PRAGMA journal_mode=WAL; CREATE TABLE scores(name TEXT, points INTEGER);"
                              "INSERT INTO scores VALUES ('ann', 12)");
                      // An ordinary close would fold the log into the file and delete it, leaving
                      // this case without a log to preserve.
                      db.KeepWalOnClose();
                    }}),
    [](const auto& c) { return std::string(c.param.name); });

// Formats a time in UTC, to the second, in the shape the pattern above expects: sixteen
// characters, which fit the buffer with their terminator.
std::string Stamp(std::chrono::system_clock::time_point when) {
  const std::time_t t = std::chrono::system_clock::to_time_t(when);
  std::tm utc{};
  gmtime_r(&t, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &utc);
  return text;
}

TEST(SaveStoreCorruptNamingTest, NeverOverwritesAnEarlierAsideCopy) {
  TempFolder dir;
  const std::string path = dir.File("save.db");
  const std::string garbage = Garbage(2000, 5);
  WriteBytes(path, garbage);
  // Take the plain name and "-2" for every second the open below could run in.
  const auto now = std::chrono::system_clock::now();
  std::vector<std::string> placeholders;
  // Thirteen seconds with two names each give 26 placeholders, which allows for an open that
  // starts up to ten seconds late.
  for (int s = -2; s <= 10; ++s) {
    const std::string base = path + ".corrupt-" + Stamp(now + std::chrono::seconds(s));
    for (const std::string& name : {base, base + "-2"}) {
      WriteBytes(name, "earlier copy");
      placeholders.push_back(name);
    }
  }

  LogCapture capture;
  auto store = SaveStore::Open(path);
  EXPECT_TRUE(store->IsPersistent());
  for (const std::string& name : placeholders) EXPECT_EQ(ReadBytes(name), "earlier copy") << name;

  std::vector<std::string> thirds;
  for (const auto& file : fs::directory_iterator(dir.Path())) {
    // With the plain name and "-2" taken, the next number is 3, and the garbage must have arrived
    // there whole.
    if (file.path().string().ends_with("Z-3")) thirds.push_back(file.path().string());
  }
  ASSERT_EQ(thirds.size(), 1u);
  EXPECT_EQ(ReadBytes(thirds[0]), garbage);
  EXPECT_TRUE(capture.Contains(thirds[0]));
}

}  // namespace
}  // namespace Engine
