/*
 * Tests the key/value save store through its public calls and, where the stored form matters,
 * through a separate raw SQLite connection to the same file. The usual path is to open a store,
 * write, close it by leaving a scope and open it again, so that values are read back from disk and
 * not from the same object. Other tests prepare the file, its permissions or its triggers first,
 * then check what the store returns, logs and leaves on disk. A LogCapture is placed after the
 * preparation where only later lines should count. Refused writes must leave both the open store
 * and the file unchanged.
 */
#include "platform/store/save_store.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <filesystem>

#include <sys/wait.h>
#include <unistd.h>

#include "platform/core/log.h"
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
using Entries = std::vector<SaveStore::Entry>;

// Gives each test an empty folder and a path in it at which no file exists until the test or the
// store creates one.
class SaveStoreFileTest : public ::testing::Test {
protected:
  TempFolder dir;
  std::string path = dir.File("save.db");
};

TEST_F(SaveStoreFileTest, WritesSurviveReopen) {
  // Stands over all three opens, so the check for no log lines at the end covers the whole life of
  // an ordinary save.
  LogCapture capture;
  {
    // The store is closed at the end of this block, so the next one has to read the values from
    // disk.
    auto store = SaveStore::Open(path);
    ASSERT_TRUE(store->IsPersistent());
    EXPECT_FALSE(store->OpenFailed());
    EXPECT_EQ(store->Path(), path);
    EXPECT_TRUE(store->SetInt("wins", 3));
    EXPECT_TRUE(store->SetInt("losses", 1));
    EXPECT_TRUE(store->SetInt("wins", 4));
    EXPECT_TRUE(store->SetInt("deck.size", -2));
  }
  {
    auto store = SaveStore::Open(path);
    EXPECT_EQ(store->GetInt("wins"), 4);
    EXPECT_EQ(store->GetInt("deck.size"), -2);
    EXPECT_TRUE(store->HasKey("losses"));
    EXPECT_TRUE(store->DeleteKey("losses"));
    // False means there was nothing to remove: the key went with the call before.
    EXPECT_FALSE(store->DeleteKey("losses"));
    EXPECT_FALSE(store->DeleteKey("never.set"));
  }
  auto store = SaveStore::Open(path);
  EXPECT_FALSE(store->HasKey("losses"));
  // An absent key gives the caller's fallback, or 0 when none is passed.
  EXPECT_EQ(store->GetInt("losses", 7), 7);
  EXPECT_EQ(store->GetInt("never.set"), 0);
  // Entries come back ordered by key, not in the order they were written.
  EXPECT_EQ(store->Entries(), (Entries{{"deck.size", -2}, {"wins", 4}}));
  EXPECT_FALSE(store->LastCallFailed());
  EXPECT_EQ(store->WriteProblem(), "");
  EXPECT_TRUE(capture.Lines().empty());
  // WAL lets the save tool read while the game is writing.
  EXPECT_EQ(RawDb(path).Column("PRAGMA journal_mode"), std::vector<std::string>{"wal"});
}

TEST_F(SaveStoreFileTest, CreatesMissingFolders) {
  const std::string nested = dir.File("a/b/save.db");
  // The temporary store is destroyed at the end of this statement, so the raw connection below
  // reads a closed save. Neither "a" nor "a/b" exists beforehand.
  EXPECT_TRUE(SaveStore::Open(nested)->SetInt("k", 1));
  EXPECT_EQ(RawDb(nested).Column("SELECT value FROM kv WHERE key = 'k'"), std::vector<std::string>{"1"});
}

TEST_F(SaveStoreFileTest, DeleteAllReturnsWhatItRemoved) {
  {
    auto store = SaveStore::Open(path);
    store->SetInt("zeta", 26);
    store->SetInt("alpha", 1);
    store->SetInt("mid", -5);
    // The result lists what was removed, in key order, although "zeta" was written first. On an
    // empty store the result is empty too, which does not count as a failure.
    EXPECT_EQ(store->DeleteAll(), (Entries{{"alpha", 1}, {"mid", -5}, {"zeta", 26}}));
    EXPECT_TRUE(store->Entries().empty());
    EXPECT_TRUE(store->DeleteAll().empty());
    EXPECT_FALSE(store->LastCallFailed());
  }
  EXPECT_TRUE(SaveStore::Open(path)->Entries().empty());
}

// Keys travel as bound parameters, so none of these can change the SQL or collide.
TEST_F(SaveStoreFileTest, AnyKeyIsStoredAsGiven) {
  // The explicit length of 8 keeps the zero byte inside the key: three letters, the zero and four
  // more. A store that stopped at the zero would mix it up with the plain "nul" after it.
  const std::vector<std::string> keys = {
      "it's",        "say \"hi\"",     "a; DROP TABLE kv; --", "?1",
      "%_*",         "карта",          "\xF0\x9F\x83\x8F",      "",
      "with space ", std::string("nul\0byte", 8), "nul",
  };
  {
    auto store = SaveStore::Open(path);
    for (size_t i = 0; i < keys.size(); ++i) {
      // Adding 100 keeps each value apart from the others and from the 0 that GetInt gives for an
      // absent key.
      EXPECT_TRUE(store->SetInt(keys[i], static_cast<int>(i) + 100)) << keys[i];
    }
  }
  auto store = SaveStore::Open(path);
  Entries expected;
  for (size_t i = 0; i < keys.size(); ++i) {
    SCOPED_TRACE(keys[i]);
    EXPECT_TRUE(store->HasKey(keys[i]));
    EXPECT_EQ(store->GetInt(keys[i]), static_cast<int>(i) + 100);
    expected.emplace_back(keys[i], static_cast<int>(i) + 100);
  }
  // Strings sort by unsigned byte value here, as SQLite's default collation orders text, so the
  // two lists agree even for keys outside ASCII.
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(store->Entries(), expected);

  // An empty view with no data pointer is still the empty key, not SQL NULL.
  EXPECT_EQ(store->GetInt(std::string_view()), store->GetInt(""));
  // Removes the entry that was written under "", which shows that both spellings reach the same
  // row.
  EXPECT_TRUE(store->DeleteKey(std::string_view()));
  EXPECT_FALSE(store->HasKey(""));
}

// A save written by a newer version, or edited by hand, with values that are not whole numbers
// in int range beside ones that are.
class SaveStoreForeignValueTest : public SaveStoreFileTest {
protected:
  // SQLite lets an INTEGER column hold text, real numbers and blobs when they do not convert
  // without loss, so these rows are accepted. Six of the nine are foreign to the store. "tiny"
  // lies one below the int range, while "max" and "min" sit exactly on its ends and must still be
  // read.
  void SetUp() override {
    RawDb(path).Exec("CREATE TABLE kv(key TEXT PRIMARY KEY, value INTEGER NOT NULL);"
                     "INSERT INTO kv VALUES ('currency', 'lots'), ('ratio', 3.75), ('huge', 1099511627776),"
                     " ('tiny', -2147483649), ('blob', x'00ff'), ('quote', 'it''s'), ('gold', 5),"
                     " ('max', 2147483647), ('min', -2147483648)");
  }

  // Returns full paths, so that callers can open or remove the copies directly.
  std::vector<std::string> Copies() const {
    std::vector<std::string> names;
    for (const auto& file : fs::directory_iterator(dir.Path())) {
      if (file.path().filename().string().starts_with("save.db.copy-")) names.push_back(file.path().string());
    }
    return names;
  }

  // In key order, as Entries returns them.
  static inline const Entries kWholeNumbers = {{"gold", 5}, {"max", INT_MAX}, {"min", INT_MIN}};
  // Also in key order, with the values written as SQL literals: the quote in "it's" is doubled and
  // the blob is in hex. The first test below relies on "currency" being second.
  static inline const std::vector<std::string> kAsStored = {
      "blob=x'00ff' (bytes)",          "currency='lots' (text)",       "huge=1099511627776 (64-bit number)",
      "quote='it''s' (text)",          "ratio=3.75 (real number)",     "tiny=-2147483649 (64-bit number)"};
  // Turns each foreign value into one line, such as "ratio=3.75 (real number)", so that a whole
  // list can be compared at once.
  static std::vector<std::string> Described(const SaveStore& store) {
    std::vector<std::string> lines;
    for (const auto& [key, value] : store.Foreign()) lines.push_back(key + "=" + value.shown + " (" + value.type + ")");
    return lines;
  }
};

TEST_F(SaveStoreForeignValueTest, AreReportedOnceAndReadAsAbsent) {
  LogCapture capture;
  auto store = SaveStore::Open(path);
  ASSERT_TRUE(store->IsPersistent());
  EXPECT_EQ(store->Entries(), kWholeNumbers);
  EXPECT_EQ(Described(*store), kAsStored);
  // A foreign value behaves like a missing key: the fallback of 7 comes back, and HasKey says no.
  EXPECT_EQ(store->GetInt("currency", 7), 7);
  EXPECT_EQ(store->GetInt("huge", 7), 7);
  EXPECT_FALSE(store->HasKey("ratio"));
  // One warning for each foreign value, in key order, so index 1 is the one about "currency".
  ASSERT_EQ(capture.Lines().size(), kAsStored.size());
  EXPECT_EQ(capture.Lines()[1].level, LogLevel::Warning);
  EXPECT_EQ(capture.Lines()[1].message,
            "save file " + path + ": key 'currency' holds text 'lots', not a whole number this version reads; it "
            "counts as absent, and the save is copied aside before it is replaced");
  // Reading changes nothing: the file keeps every value, nothing is copied.
  capture.Clear();
  // Overwriting an ordinary key makes no copy, even with foreign values beside it: 5 becomes 6 and
  // nothing is lost.
  EXPECT_TRUE(store->SetInt("gold", 6));
  EXPECT_TRUE(capture.Lines().empty());
  EXPECT_TRUE(Copies().empty());
  std::string error;
  // A second store on the same file, opened while the first is still open, must find the foreign
  // values just as they were.
  auto reader = SaveStore::TryOpen(path, SaveStore::Access::Read, error);
  ASSERT_NE(reader, nullptr) << error;
  EXPECT_EQ(Described(*reader), kAsStored);
}

// The first write that replaces or removes such a value copies the file aside; the copy holds
// every value as it was, and later writes make no more copies.
TEST_F(SaveStoreForeignValueTest, FirstReplacingWriteCopiesTheSaveAside) {
  // Each write touches at least one foreign value; the second mixes the ordinary "gold" with the
  // foreign "ratio". The first three leave "quote" alone, because the loop writes to it
  // afterwards.
  const std::pair<const char*, bool (*)(SaveStore&)> writes[] = {
      {"set", [](SaveStore& s) { return s.SetInt("currency", 10); }},
      {"set together", [](SaveStore& s) { return s.SetInts({{"gold", 1}, {"ratio", 2}}); }},
      {"delete", [](SaveStore& s) { return s.DeleteKey("blob"); }},
      {"delete all", [](SaveStore& s) { return !s.DeleteAll().empty(); }},
  };
  // quote() gives each value as an SQL literal, so its type is compared as well: the number 5 and
  // the text '5' would differ.
  const auto original = RawDb(path).Column("SELECT key || '=' || quote(value) FROM kv ORDER BY key");
  for (const auto& [name, write] : writes) {
    SCOPED_TRACE(name);
    for (const std::string& copy : Copies()) fs::remove(copy);
    fs::remove(path);
    // Fills the file again by hand, since the previous write has changed it and the fixture runs
    // this only once per test.
    SetUp();
    auto store = SaveStore::Open(path);
    // Starts after the open, which logs its own warning for each foreign value; only the line
    // about the copy should be counted.
    LogCapture capture;
    EXPECT_TRUE(write(*store));
    const std::vector<std::string> copies = Copies();
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(RawDb(copies[0]).Column("SELECT key || '=' || quote(value) FROM kv ORDER BY key"), original);
    ASSERT_EQ(capture.Lines().size(), 1u);
    EXPECT_EQ(capture.Lines()[0].level, LogLevel::Warning);
    EXPECT_THAT(capture.Lines()[0].message, ::testing::EndsWith("; copied the save to " + copies[0] + " before replacing it"));
    // Whatever was replaced or removed no longer counts as foreign, so fewer than the original six
    // remain.
    const std::size_t before = store->Foreign().size();
    EXPECT_LT(before, kAsStored.size());
    capture.Clear();
    // After the first three writes "quote" is still foreign, so this is a second replacement in
    // the same session, and it must succeed without another copy or log line. After the delete it
    // is just a new key.
    EXPECT_TRUE(store->SetInt("quote", 3));
    EXPECT_EQ(store->GetInt("quote"), 3);
    EXPECT_EQ(Copies().size(), 1u);
    EXPECT_TRUE(capture.Lines().empty()) << FormatLogLine(capture.Lines().front());
  }
}

// Without room for the copy, the write is refused and the value stays in the file.
TEST_F(SaveStoreForeignValueTest, NoCopyNoReplacement) {
  SaveStore::Open(path).reset();  // in the write-ahead log mode, which a full disk could not switch to
  // Declared before the store, so it is destroyed after it. The open below, which only has to
  // read, must still succeed.
  StoreTest::FullDisk full;
  auto store = SaveStore::Open(path);
  ASSERT_TRUE(store->IsPersistent());
  LogCapture capture;
  EXPECT_FALSE(store->SetInt("currency", 10));
  EXPECT_TRUE(store->LastCallFailed());
  ASSERT_EQ(capture.Lines().size(), 1u);
  EXPECT_EQ(capture.Lines()[0].level, LogLevel::Error);
  EXPECT_THAT(capture.Lines()[0].message, HasSubstr("key 'currency' holds text 'lots', which this version does not read, and the save could not be copied"));
  EXPECT_THAT(capture.Lines()[0].message, ::testing::EndsWith("left the save as it is"));
  EXPECT_TRUE(Copies().empty());
  // Read through another connection, to show that the file itself still holds the text and not
  // only the store's own view of it.
  EXPECT_EQ(RawDb(path).Column("SELECT value FROM kv WHERE key = 'currency'"), std::vector<std::string>{"lots"});
  EXPECT_EQ(Described(*store), kAsStored);
}

// A store that is in memory by choice is not persistent, yet its open has not failed: the two
// answers are independent.
TEST(SaveStoreMemoryTest, WorksWithoutAFile) {
  auto store = SaveStore::OpenInMemory();
  EXPECT_FALSE(store->IsPersistent());
  EXPECT_FALSE(store->OpenFailed());
  EXPECT_EQ(store->Path(), ":memory:");
  EXPECT_TRUE(store->SetInt("b", 2));
  EXPECT_TRUE(store->SetInt("a", 1));
  EXPECT_EQ(store->Entries(), (Entries{{"a", 1}, {"b", 2}}));
}

// Plays a fixed series of writes and returns what the write observer heard, one line per change.
std::vector<std::string> Observe(SaveStore& store) {
  std::vector<std::string> heard;
  // Holds the local list by reference, so the observer has to be taken off the store before this
  // function returns.
  store.SetWriteObserver([&heard](const SaveStore::Change& change) {
    switch (change.kind) {
      case SaveStore::Change::Kind::Set:
        heard.push_back("set " + std::string(change.key) + "=" + std::to_string(change.value));
        break;
      case SaveStore::Change::Kind::Delete:
        heard.push_back("delete " + std::string(change.key) + (change.removed ? "" : " (absent)"));
        break;
      case SaveStore::Change::Kind::DeleteAll:
        heard.push_back("delete all " + std::to_string(change.removedCount));
        break;
    }
  });
  store.SetInt("x", 1);
  store.SetInt("x", 2);
  store.SetInt("y", 3);
  store.DeleteKey("x");
  // Repeats a delete, and below a delete of everything, to show that calls which find nothing are
  // reported too.
  store.DeleteKey("x");
  store.DeleteAll();
  store.DeleteAll();
  // Ends the reference to the local list. The write that follows must go unheard and still be
  // stored.
  store.SetWriteObserver(nullptr);
  store.SetInt("after", 1);
  return heard;
}

// Traces the series: "x" is set twice and removed, so only "y" is left and the first delete of
// everything counts 1, the second 0. The later write shows up in the entries but not in the list.
TEST(SaveStoreObserverTest, HearsEveryCommittedChangeInOrder) {
  auto store = SaveStore::OpenInMemory();
  EXPECT_THAT(Observe(*store), ::testing::ElementsAre("set x=1", "set x=2", "set y=3", "delete x",
                                                      "delete x (absent)", "delete all 1", "delete all 0"));
  EXPECT_EQ(store->Entries(), (Entries{{"after", 1}}));
}

// Several keys written together: all of them or none, whichever of them is refused.
TEST_F(SaveStoreFileTest, SetIntsCommitsAllOrNothing) {
  auto store = SaveStore::Open(path);
  ASSERT_TRUE(store->SetInts({{"chapter", 1}, {"level", 0}}));
  // The trigger fires on updates only, which is why "chapter" and "level" are written first. A
  // value of 99 is then refused, while 2, 3 and the newly inserted "virtualLevel" pass.
  RawDb(path).Exec("CREATE TRIGGER no_high BEFORE UPDATE ON kv WHEN NEW.value > 50"
                   " BEGIN SELECT RAISE(ABORT, 'refused'); END;");
  std::vector<std::string> heard;
  store->SetWriteObserver([&heard](const SaveStore::Change& change) {
    heard.push_back(std::string(change.key) + "=" + std::to_string(change.value));
  });
  const Entries before = {{"chapter", 1}, {"level", 0}};
  struct Case {
    std::vector<SaveStore::KeyValue> values;
    bool committed;
  };
  // The refused cases come first because both expect the starting values; the last case changes
  // them.
  const Case cases[] = {
      {{{"level", 99}, {"chapter", 2}}, false},  // the first refused
      {{{"chapter", 2}, {"level", 99}}, false},  // the last refused, after one that took
      {{{"chapter", 2}, {"level", 3}, {"virtualLevel", 9}}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.values.front().first);
    heard.clear();
    LogCapture capture;
    EXPECT_EQ(store->SetInts(c.values), c.committed);
    EXPECT_EQ(store->LastCallFailed(), !c.committed);
    if (c.committed) {
      // A committed batch is heard key by key, in the order given. A refused one is not heard at
      // all, not even for the "chapter" that was accepted before "level" failed.
      EXPECT_THAT(heard, ::testing::ElementsAre("chapter=2", "level=3", "virtualLevel=9"));
      EXPECT_TRUE(capture.Lines().empty());
    } else {
      EXPECT_TRUE(heard.empty());
      ASSERT_EQ(capture.Lines().size(), 1u);
      // The error names both keys of the batch, not only the one the trigger stopped, and ends
      // with SQLite's own reason.
      EXPECT_THAT(capture.Lines()[0].message,
                  HasSubstr("could not save '" + std::string(c.values[0].first) + "', '" +
                            std::string(c.values[1].first) + "': refused"));
      EXPECT_EQ(store->Entries(), before);
      // A second store reads the file itself, so a part of the batch left on disk would show here.
      EXPECT_EQ(SaveStore::Open(path)->Entries(), before);
    }
  }
  EXPECT_EQ(SaveStore::Open(path)->Entries(), (Entries{{"chapter", 2}, {"level", 3}, {"virtualLevel", 9}}));
}

TEST(SaveStoreCurrentTest, ScopesNestAndRestore) {
  // Needs a thread of tests that leaves no current store behind, or this first check fails.
  EXPECT_FALSE(SaveStore::HasCurrent());
  // The stores are declared outside the blocks, so they outlive the scopes that refer to them.
  auto outer = SaveStore::OpenInMemory();
  auto inner = SaveStore::OpenInMemory();
  {
    SaveStore::CurrentScope useOuter(*outer);
    EXPECT_EQ(&SaveStore::Current(), outer.get());
    {
      SaveStore::CurrentScope useInner(*inner);
      EXPECT_EQ(&SaveStore::Current(), inner.get());
    }
    // Leaving the inner scope brings back the store that was current before it, not an empty
    // state.
    EXPECT_EQ(&SaveStore::Current(), outer.get());
  }
  EXPECT_FALSE(SaveStore::HasCurrent());
}

// Files that are a usable save as they are: opened quietly, nothing moved.
struct AcceptedCase {
  const char* name;
  void (*make)(const std::string& path);
  // What the store must read before the test adds a key of its own.
  Entries entries;
};
void PrintTo(const AcceptedCase& c, std::ostream* os) { *os << c.name; }

// Adds the parameter through the interface class, because TestWithParam would bring in a second
// Test base beside the fixture's.
class SaveStoreAcceptedFileTest : public SaveStoreFileTest,
                                  public ::testing::WithParamInterface<AcceptedCase> {};

TEST_P(SaveStoreAcceptedFileTest, OpensWithoutMovingAnything) {
  GetParam().make(path);
  LogCapture capture;
  auto store = SaveStore::Open(path);
  EXPECT_TRUE(store->IsPersistent());
  EXPECT_EQ(store->Entries(), GetParam().entries);
  // A write must work as well, so a file that can be read but not used for saving does not pass.
  EXPECT_TRUE(store->SetInt("added", 1));
  // The streamed text is evaluated only when the check fails, so front() is not called on an empty
  // list.
  EXPECT_TRUE(capture.Lines().empty()) << FormatLogLine(capture.Lines().front());
  for (const auto& file : fs::directory_iterator(dir.Path())) {
    EXPECT_THAT(file.path().filename().string(), ::testing::Not(HasSubstr("corrupt")));
  }
}

// SQLite takes a file of zero bytes for an empty database. The second case has a proper header but
// no tables, so it too is treated as a new save.
INSTANTIATE_TEST_SUITE_P(
    Files, SaveStoreAcceptedFileTest,
    ::testing::Values(
        AcceptedCase{"EmptyFile", [](const std::string& p) { WriteBytes(p, ""); }, {}},
        AcceptedCase{"DatabaseWithoutTables",
                     [](const std::string& p) { RawDb(p).Exec("PRAGMA user_version = 3"); },
                     {}},
        AcceptedCase{"KvBesideOtherTables",
                     [](const std::string& p) {
                       RawDb(p).Exec(
                           "CREATE TABLE kv(key TEXT PRIMARY KEY, value INTEGER NOT NULL);"
                           "CREATE TABLE notes(text TEXT); INSERT INTO kv VALUES ('gold', 5)");
                     },
                     {{"gold", 5}}},
        AcceptedCase{"KvInCapitals",
                     [](const std::string& p) {
                       // SQL names ignore case, so this table and its columns are the ones the
                       // store looks for.
                       RawDb(p).Exec("CREATE TABLE KV(Key text PRIMARY KEY, Value integer NOT NULL);"
                                     "INSERT INTO KV VALUES ('gold', 6)");
                     },
                     {{"gold", 6}}},
        // A newer version's column: left alone, and writes still work.
        AcceptedCase{"ExtraColumn",
                     [](const std::string& p) {
                       // The extra column accepts NULL, so an insert that does not mention it
                       // still succeeds.
                       RawDb(p).Exec("CREATE TABLE kv(key TEXT PRIMARY KEY, value INTEGER NOT NULL, note TEXT);"
                                     "INSERT INTO kv VALUES ('gold', 7, 'from a newer version')");
                     },
                     {{"gold", 7}}}),
    [](const auto& c) { return std::string(c.param.name); });

// Writes the database refuses must report failure and leave the saved data as it was.
struct RefusedWrite {
  const char* name;
  // Returns whether the store claims success. DeleteAll has no such result, so a non-empty list of
  // removed entries stands for it.
  bool (*write)(SaveStore& store);
};
void PrintTo(const RefusedWrite& c, std::ostream* os) { *os << c.name; }

class SaveStoreRefusedWriteTest : public SaveStoreFileTest,
                                  public ::testing::WithParamInterface<RefusedWrite> {};

TEST_P(SaveStoreRefusedWriteTest, ReportsFailureAndKeepsData) {
  auto store = SaveStore::Open(path);
  store->SetInt("gold", 10);
  store->SetInt("gems", 2);
  // Added only after the two values are saved, since the triggers would refuse those writes as
  // well. There is one for each kind of change, and each raises the text looked for in the log.
  RawDb(path).Exec(
      "CREATE TRIGGER no_insert BEFORE INSERT ON kv BEGIN SELECT RAISE(ABORT, 'refused'); END;"
      "CREATE TRIGGER no_update BEFORE UPDATE ON kv BEGIN SELECT RAISE(ABORT, 'refused'); END;"
      "CREATE TRIGGER no_delete BEFORE DELETE ON kv BEGIN SELECT RAISE(ABORT, 'refused'); END;");

  LogCapture capture;
  bool heard = false;
  store->SetWriteObserver([&heard](const SaveStore::Change&) { heard = true; });
  EXPECT_FALSE(GetParam().write(*store));
  EXPECT_TRUE(store->LastCallFailed());
  EXPECT_FALSE(heard) << "a refused write is not a change";
  ASSERT_EQ(capture.Lines().size(), 1u);
  EXPECT_EQ(capture.Lines()[0].level, LogLevel::Error);
  EXPECT_THAT(capture.Lines()[0].message, HasSubstr(path));
  EXPECT_THAT(capture.Lines()[0].message, HasSubstr("refused"));

  // Checked in the open store and again after reopening, so neither the memory nor the file may
  // hold part of the write, such as "new" from the batch.
  EXPECT_EQ(store->Entries(), (Entries{{"gems", 2}, {"gold", 10}}));
  store.reset();
  EXPECT_EQ(SaveStore::Open(path)->Entries(), (Entries{{"gems", 2}, {"gold", 10}}));
}

INSTANTIATE_TEST_SUITE_P(
    Writes, SaveStoreRefusedWriteTest,
    ::testing::Values(RefusedWrite{"SetNewKey", [](SaveStore& s) { return s.SetInt("new", 1); }},
                      RefusedWrite{"SetSeveral", [](SaveStore& s) { return s.SetInts({{"new", 1}, {"gold", 99}}); }},
                      RefusedWrite{"Overwrite", [](SaveStore& s) { return s.SetInt("gold", 99); }},
                      RefusedWrite{"DeleteKey", [](SaveStore& s) { return s.DeleteKey("gold"); }},
                      RefusedWrite{"DeleteAll", [](SaveStore& s) { return !s.DeleteAll().empty(); }}),
    [](const auto& c) { return std::string(c.param.name); });

// Locations that cannot hold a save at all: play goes on in memory and nothing on disk changes.
struct UnusableCase {
  const char* name;
  std::string (*make)(const TempFolder& dir);  // returns the path to open
  // Must appear both in the log line and in the text that WriteProblem gives.
  const char* reason;                       // what the error says is wrong
};
void PrintTo(const UnusableCase& c, std::ostream* os) { *os << c.name; }

class SaveStoreUnusableLocationTest : public ::testing::TestWithParam<UnusableCase> {};

TEST_P(SaveStoreUnusableLocationTest, FallsBackToMemory) {
  TempFolder dir;
  const std::string path = GetParam().make(dir);
  // Collects the names in all subfolders and sorts them, because directory iteration has no fixed
  // order and the two listings are compared directly.
  auto listing = [&] {
    std::vector<std::string> names;
    for (const auto& file : fs::recursive_directory_iterator(dir.Path())) names.push_back(file.path());
    std::sort(names.begin(), names.end());
    return names;
  };
  const std::vector<std::string> before = listing();

  LogCapture capture;
  auto store = SaveStore::Open(path);
  ASSERT_NE(store, nullptr);
  EXPECT_FALSE(store->IsPersistent());
  EXPECT_TRUE(store->OpenFailed());
  // The path asked for is kept, although the values now live in memory; a store opened in memory
  // by choice gives ":memory:" instead.
  EXPECT_EQ(store->Path(), path);
  ASSERT_EQ(capture.Lines().size(), 1u);
  EXPECT_EQ(capture.Lines()[0].level, LogLevel::Error);
  EXPECT_THAT(capture.Lines()[0].message, HasSubstr(path));
  EXPECT_THAT(capture.Lines()[0].message, HasSubstr(GetParam().reason));
  EXPECT_THAT(capture.Lines()[0].message,
              ::testing::EndsWith("; the game goes on but progress is not saved this session"));
  EXPECT_THAT(store->WriteProblem(), ::testing::StartsWith("Progress is not saved this session: "));
  EXPECT_THAT(store->WriteProblem(), HasSubstr(GetParam().reason));

  // The fallback is a working store: what is written can be read back for as long as it lives.
  EXPECT_TRUE(store->SetInt("gold", 3));
  EXPECT_EQ(store->GetInt("gold"), 3);

  EXPECT_EQ(listing(), before);
  // Only the first case creates this file. For the others the check is false, since a missing path
  // is not a regular file.
  if (fs::is_regular_file(dir.File("blocker"))) {
    EXPECT_EQ(ReadBytes(dir.File("blocker")), "keep me");
  }
}

// None of these failures depends on permissions, so they also occur when the tests run as root.
INSTANTIATE_TEST_SUITE_P(
    Locations, SaveStoreUnusableLocationTest,
    ::testing::Values(UnusableCase{"FolderIsAFile",
                                   [](const TempFolder& dir) {
                                     WriteBytes(dir.File("blocker"), "keep me");
                                     return dir.File("blocker/save.db");
                                   },
                                   "Not a directory"},
                      UnusableCase{"PathIsAFolder",
                                   [](const TempFolder& dir) {
                                     fs::create_directory(dir.File("save.db"));
                                     return dir.File("save.db");
                                   },
                                   "is a folder, not a file"},
                      UnusableCase{"NoLocation", [](const TempFolder&) { return std::string(); },
                                   "no save location"}),
    [](const auto& c) { return std::string(c.param.name); });

// What a game start sees of a save, run in a child process without root's power over file modes
// so that folder and file permissions apply as they do for a player: one line per fact.
std::string OpenUnprivileged(const std::string& path) {
  // The child sends its findings through this pipe as text, because assertions made in a forked
  // process would not reach the parent's test result.
  int fds[2];
  if (pipe(fds) != 0) return "pipe failed";
  const pid_t child = fork();
  if (child == 0) {
    close(fds[0]);
    // The group is changed first, because after giving up root the process would no longer be
    // allowed to change it. When the tests do not run as root, nothing needs to be dropped.
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(100);
    std::string report;
    {
      // The inner block closes the store and ends the capture before _exit, which runs no
      // destructors.
      LogCapture capture;
      auto store = SaveStore::Open(path);
      for (const auto& [key, value] : store->Entries()) report += key + "=" + std::to_string(value) + "\n";
      report += std::string("persistent ") + (store->IsPersistent() ? "yes" : "no") + "\n";
      report += "problem " + store->WriteProblem() + "\n";
      for (const LogLine& line : capture.Lines()) report += "log " + line.message + "\n";
      // Comes after the log lines are copied, so the report holds only what the open itself
      // logged.
      report += std::string("set ") + (store->SetInt("gold", 99) ? "yes" : "no") + "\n";
      report += "gold " + std::to_string(store->GetInt("gold")) + "\n";
    }
    const bool sent = write(fds[1], report.data(), report.size()) == static_cast<ssize_t>(report.size());
    // Skips the exit handlers and buffered output inherited from the parent, which would otherwise
    // run or appear twice. A code other than 0 becomes "the child failed".
    _exit(sent ? 0 : 101);
  }
  // The parent has to close its own writing end, or the read loop would never see the end of the
  // data.
  close(fds[1]);
  std::string report;
  char chunk[4096];
  ssize_t got;
  while ((got = read(fds[0], chunk, sizeof chunk)) > 0) report.append(chunk, static_cast<size_t>(got));
  close(fds[0]);
  int status = 0;
  // Waits only after reading to the end: a child blocked on a full pipe could not exit, and both
  // would wait for ever.
  waitpid(child, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "the child failed";
  return report;
}

// A save the player may read but not write is played from, not mistaken for lost progress.
TEST(SaveStoreReadOnlyTest, PlaysFromTheSavedValuesAndSaysWhyNothingIsSaved) {
  struct Case {
    const char* name;
    fs::perms folder;
    fs::perms file;
    std::string refusal;  // {} stands for the save's path, [] for its folder
  };
  const Case cases[] = {
      {"read-only folder", fs::perms(0555), fs::perms(0666),
       "this user may not create files in the save folder [] (Permission denied)"},
      {"read-only file", fs::perms(0777), fs::perms(0444), "this user may not change {} (Permission denied)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder dir;
    // Lets the child, which may run as another user, pass through the outer folder to the one
    // under test.
    fs::permissions(dir.Path(), fs::perms(0755));
    const std::string folder = dir.File("saves");
    const std::string path = folder + "/save.db";
    fs::create_directory(folder);
    {
      auto store = SaveStore::Open(path);
      store->SetInt("gold", 12);
      store->SetInt("level", 4);
    }
    // The modes change only after the store has written its values and closed, as it needs both
    // rights to create the save.
    fs::permissions(path, c.file);
    fs::permissions(folder, c.folder);
    // Taken after the permission changes, so that only what the child does can make a difference.
    const auto before = StoreTest::Snapshot(dir.Path());

    std::string refusal = c.refusal;
    // Puts the real paths of this run in place of the two-character marks; a text without a mark
    // stays as it is.
    if (auto at = refusal.find("{}"); at != std::string::npos) refusal.replace(at, 2, path);
    if (auto at = refusal.find("[]"); at != std::string::npos) refusal.replace(at, 2, folder);
    const std::string problem = "Progress cannot be saved: " + refusal + ".";
    // The last two lines show play going on in memory: "gold" reads 99 in the child, while the
    // snapshot below shows the file unchanged.
    EXPECT_EQ(OpenUnprivileged(path), "gold=12\nlevel=4\npersistent no\nproblem " + problem + "\nlog " + problem +
                                          " Playing on from the progress saved in " + path +
                                          "; what changes now is lost when the game closes.\nset yes\ngold 99\n");
    EXPECT_EQ(StoreTest::Snapshot(dir.Path()), before);
    // Gives back the right to remove files from the folder, which cleaning up needs when the tests
    // do not run as root.
    fs::permissions(folder, fs::perms(0755));
  }
}

// A store opened for reading never writes: not to the file, and not to a stand-in for a missing one.
TEST(SaveStoreReadAccessTest, RefusesEveryWrite) {
  TempFolder dir;
  const std::string saved = dir.File("save.db");
  SaveStore::Open(saved)->SetInt("gold", 3);
  // The second path lacks even its folder, so the snapshot would also reveal a folder created by
  // the open.
  for (const std::string& path : {saved, dir.File("missing/save.db")}) {
    SCOPED_TRACE(path);
    const auto before = StoreTest::Snapshot(dir.Path());
    std::string error;
    auto store = SaveStore::TryOpen(path, SaveStore::Access::Read, error);
    // A missing save is no error when opening for reading: a store comes back all the same.
    ASSERT_NE(store, nullptr) << error;
    EXPECT_TRUE(store->IsReadOnly());
    EXPECT_FALSE(store->IsPersistent());
    const Entries entries = store->Entries();
    LogCapture capture;
    EXPECT_FALSE(store->SetInt("gold", 4));
    EXPECT_FALSE(store->DeleteKey("gold"));
    EXPECT_TRUE(store->DeleteAll().empty());
    // DeleteAll returns an empty list both when refused and when there is nothing to delete; this
    // answer tells the two apart.
    EXPECT_TRUE(store->LastCallFailed());
    // One line for each of the three refused calls, on the missing save as well.
    EXPECT_EQ(capture.Lines().size(), 3u);
    EXPECT_EQ(store->Entries(), entries);
    // Closed before the snapshot, so that files left behind by closing would be noticed too.
    store.reset();
    EXPECT_EQ(StoreTest::Snapshot(dir.Path()), before);
  }
}

}  // namespace
}  // namespace Engine
