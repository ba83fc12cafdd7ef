#include "platform/store/save_store.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <filesystem>

#include "platform/core/log.h"
#include "platform/store/store_test_support.h"

namespace Engine {
namespace {

namespace fs = std::filesystem;
using StoreTest::RawDb;
using StoreTest::ReadBytes;
using StoreTest::TempDir;
using StoreTest::WriteBytes;
using ::testing::HasSubstr;
using Entries = std::vector<SaveStore::Entry>;

class SaveStoreFileTest : public ::testing::Test {
protected:
  TempDir dir;
  std::string path = dir.File("save.db");
};

TEST_F(SaveStoreFileTest, WritesSurviveReopen) {
  LogCapture capture;
  {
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
    EXPECT_FALSE(store->DeleteKey("losses"));
    EXPECT_FALSE(store->DeleteKey("never.set"));
  }
  auto store = SaveStore::Open(path);
  EXPECT_FALSE(store->HasKey("losses"));
  EXPECT_EQ(store->GetInt("losses", 7), 7);
  EXPECT_EQ(store->GetInt("never.set"), 0);
  EXPECT_EQ(store->Entries(), (Entries{{"deck.size", -2}, {"wins", 4}}));
  EXPECT_FALSE(store->LastCallFailed());
  EXPECT_TRUE(capture.Lines().empty());
  // WAL lets the save tool read while the game is writing.
  EXPECT_EQ(RawDb(path).Column("PRAGMA journal_mode"), std::vector<std::string>{"wal"});
}

TEST_F(SaveStoreFileTest, CreatesMissingFolders) {
  const std::string nested = dir.File("a/b/save.db");
  EXPECT_TRUE(SaveStore::Open(nested)->SetInt("k", 1));
  EXPECT_EQ(RawDb(nested).Column("SELECT value FROM kv WHERE key = 'k'"), std::vector<std::string>{"1"});
}

TEST_F(SaveStoreFileTest, DeleteAllReturnsWhatItRemoved) {
  {
    auto store = SaveStore::Open(path);
    store->SetInt("zeta", 26);
    store->SetInt("alpha", 1);
    store->SetInt("mid", -5);
    EXPECT_EQ(store->DeleteAll(), (Entries{{"alpha", 1}, {"mid", -5}, {"zeta", 26}}));
    EXPECT_TRUE(store->Entries().empty());
    EXPECT_TRUE(store->DeleteAll().empty());
    EXPECT_FALSE(store->LastCallFailed());
  }
  EXPECT_TRUE(SaveStore::Open(path)->Entries().empty());
}

// Keys travel as bound parameters, so none of these can change the SQL or collide.
TEST_F(SaveStoreFileTest, AnyKeyIsStoredAsGiven) {
  const std::vector<std::string> keys = {
      "it's",        "say \"hi\"",     "a; DROP TABLE kv; --", "?1",
      "%_*",         "карта",          "\xF0\x9F\x83\x8F",      "",
      "with space ", std::string("nul\0byte", 8), "nul",
  };
  {
    auto store = SaveStore::Open(path);
    for (size_t i = 0; i < keys.size(); ++i) {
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
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(store->Entries(), expected);

  // An empty view with no data pointer is still the empty key, not SQL NULL.
  EXPECT_EQ(store->GetInt(std::string_view()), store->GetInt(""));
  EXPECT_TRUE(store->DeleteKey(std::string_view()));
  EXPECT_FALSE(store->HasKey(""));
}

TEST_F(SaveStoreFileTest, OutOfRangeValuesSaturate) {
  {
    RawDb db(path);
    db.Exec("CREATE TABLE kv(key TEXT PRIMARY KEY, value INTEGER NOT NULL);"
            "INSERT INTO kv VALUES ('huge', 1099511627776), ('tiny', -1099511627776),"
            " ('max', 2147483647), ('min', -2147483648)");
  }
  auto store = SaveStore::Open(path);
  EXPECT_EQ(store->GetInt("huge"), INT_MAX);
  EXPECT_EQ(store->GetInt("tiny"), INT_MIN);
  EXPECT_EQ(store->Entries(),
            (Entries{{"huge", INT_MAX}, {"max", INT_MAX}, {"min", INT_MIN}, {"tiny", INT_MIN}}));
}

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
  store.DeleteKey("x");
  store.DeleteAll();
  store.DeleteAll();
  store.SetWriteObserver(nullptr);
  store.SetInt("after", 1);
  return heard;
}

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
      EXPECT_THAT(heard, ::testing::ElementsAre("chapter=2", "level=3", "virtualLevel=9"));
      EXPECT_TRUE(capture.Lines().empty());
    } else {
      EXPECT_TRUE(heard.empty());
      ASSERT_EQ(capture.Lines().size(), 1u);
      EXPECT_THAT(capture.Lines()[0].message,
                  HasSubstr("could not save '" + std::string(c.values[0].first) + "', '" +
                            std::string(c.values[1].first) + "': refused"));
      EXPECT_EQ(store->Entries(), before);
      EXPECT_EQ(SaveStore::Open(path)->Entries(), before);
    }
  }
  EXPECT_EQ(SaveStore::Open(path)->Entries(), (Entries{{"chapter", 2}, {"level", 3}, {"virtualLevel", 9}}));
}

TEST(SaveStoreCurrentTest, ScopesNestAndRestore) {
  EXPECT_FALSE(SaveStore::HasCurrent());
  auto outer = SaveStore::OpenInMemory();
  auto inner = SaveStore::OpenInMemory();
  {
    SaveStore::CurrentScope useOuter(*outer);
    EXPECT_EQ(&SaveStore::Current(), outer.get());
    {
      SaveStore::CurrentScope useInner(*inner);
      EXPECT_EQ(&SaveStore::Current(), inner.get());
    }
    EXPECT_EQ(&SaveStore::Current(), outer.get());
  }
  EXPECT_FALSE(SaveStore::HasCurrent());
}

// Files that are a usable save as they are: opened quietly, nothing moved.
struct AcceptedCase {
  const char* name;
  void (*make)(const std::string& path);
  Entries entries;
};
void PrintTo(const AcceptedCase& c, std::ostream* os) { *os << c.name; }

class SaveStoreAcceptedFileTest : public SaveStoreFileTest,
                                  public ::testing::WithParamInterface<AcceptedCase> {};

TEST_P(SaveStoreAcceptedFileTest, OpensWithoutMovingAnything) {
  GetParam().make(path);
  LogCapture capture;
  auto store = SaveStore::Open(path);
  EXPECT_TRUE(store->IsPersistent());
  EXPECT_EQ(store->Entries(), GetParam().entries);
  EXPECT_TRUE(store->SetInt("added", 1));
  EXPECT_TRUE(capture.Lines().empty()) << FormatLogLine(capture.Lines().front());
  for (const auto& file : fs::directory_iterator(dir.Path())) {
    EXPECT_THAT(file.path().filename().string(), ::testing::Not(HasSubstr("corrupt")));
  }
}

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
                       RawDb(p).Exec("CREATE TABLE KV(Key text PRIMARY KEY, Value integer NOT NULL);"
                                     "INSERT INTO KV VALUES ('gold', 6)");
                     },
                     {{"gold", 6}}}),
    [](const auto& c) { return std::string(c.param.name); });

// Writes the database refuses must report failure and leave the saved data as it was.
struct RefusedWrite {
  const char* name;
  bool (*write)(SaveStore& store);
};
void PrintTo(const RefusedWrite& c, std::ostream* os) { *os << c.name; }

class SaveStoreRefusedWriteTest : public SaveStoreFileTest,
                                  public ::testing::WithParamInterface<RefusedWrite> {};

TEST_P(SaveStoreRefusedWriteTest, ReportsFailureAndKeepsData) {
  auto store = SaveStore::Open(path);
  store->SetInt("gold", 10);
  store->SetInt("gems", 2);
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
  std::string (*make)(const TempDir& dir);  // returns the path to open
  const char* reason;                       // what the error says is wrong
};
void PrintTo(const UnusableCase& c, std::ostream* os) { *os << c.name; }

class SaveStoreUnusableLocationTest : public ::testing::TestWithParam<UnusableCase> {};

TEST_P(SaveStoreUnusableLocationTest, FallsBackToMemory) {
  TempDir dir;
  const std::string path = GetParam().make(dir);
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
  EXPECT_EQ(store->Path(), path);
  ASSERT_EQ(capture.Lines().size(), 1u);
  EXPECT_EQ(capture.Lines()[0].level, LogLevel::Error);
  EXPECT_THAT(capture.Lines()[0].message, HasSubstr(path));
  EXPECT_THAT(capture.Lines()[0].message, HasSubstr(GetParam().reason));
  EXPECT_THAT(capture.Lines()[0].message,
              ::testing::EndsWith("; the game goes on but progress is not saved this session"));

  EXPECT_TRUE(store->SetInt("gold", 3));
  EXPECT_EQ(store->GetInt("gold"), 3);

  EXPECT_EQ(listing(), before);
  if (fs::is_regular_file(dir.File("blocker"))) {
    EXPECT_EQ(ReadBytes(dir.File("blocker")), "keep me");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Locations, SaveStoreUnusableLocationTest,
    ::testing::Values(UnusableCase{"FolderIsAFile",
                                   [](const TempDir& dir) {
                                     WriteBytes(dir.File("blocker"), "keep me");
                                     return dir.File("blocker/save.db");
                                   },
                                   "Not a directory"},
                      UnusableCase{"PathIsAFolder",
                                   [](const TempDir& dir) {
                                     fs::create_directory(dir.File("save.db"));
                                     return dir.File("save.db");
                                   },
                                   "is a folder, not a file"},
                      UnusableCase{"NoLocation", [](const TempDir&) { return std::string(); },
                                   "no save location"}),
    [](const auto& c) { return std::string(c.param.name); });

// A store opened for reading never writes: not to the file, and not to a stand-in for a missing one.
TEST(SaveStoreReadAccessTest, RefusesEveryWrite) {
  TempDir dir;
  const std::string saved = dir.File("save.db");
  SaveStore::Open(saved)->SetInt("gold", 3);
  for (const std::string& path : {saved, dir.File("missing/save.db")}) {
    SCOPED_TRACE(path);
    const auto before = StoreTest::Snapshot(dir.Path());
    std::string error;
    auto store = SaveStore::TryOpen(path, SaveStore::Access::Read, error);
    ASSERT_NE(store, nullptr) << error;
    EXPECT_TRUE(store->IsReadOnly());
    EXPECT_FALSE(store->IsPersistent());
    const Entries entries = store->Entries();
    LogCapture capture;
    EXPECT_FALSE(store->SetInt("gold", 4));
    EXPECT_FALSE(store->DeleteKey("gold"));
    EXPECT_TRUE(store->DeleteAll().empty());
    EXPECT_TRUE(store->LastCallFailed());
    EXPECT_EQ(capture.Lines().size(), 3u);
    EXPECT_EQ(store->Entries(), entries);
    store.reset();
    EXPECT_EQ(StoreTest::Snapshot(dir.Path()), before);
  }
}

}  // namespace
}  // namespace Engine
