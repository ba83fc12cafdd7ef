/*
 * Keeps whole numbers by string key in an SQLite table, with a map in memory beside it that
 * answers the reads. Open tries the file for writing, then a copy of its values in memory, then an
 * empty store in memory, and every store starts with its queries already prepared. A write first
 * lets KeepForeign copy the file aside if needed, then steps a prepared statement, and only after
 * the commit updates the map and tells the observer. A failed write therefore leaves the map and
 * the observer untouched.
 */
#include "platform/store/save_store.h"

#include <sqlite3.h>

#include <algorithm>
#include <cassert>
#include <filesystem>
#include <system_error>
#include <new>

#include "platform/core/log.h"
#include "platform/store/save_file.h"
#include "platform/store/sqlite_memory.h"
#include "platform/store/stored_value.h"

namespace Engine {
namespace {

using SaveFile::ColumnText;
using SaveFile::Execute;
using SaveFile::Describe;
using SaveFile::ReadInt;

// Resets a statement and drops its bindings when a call ends, however it ends.
class StatementUse {
public:
  explicit StatementUse(sqlite3_stmt* statement) : _statement(statement) {}
  // The reset makes the statement ready to bind again, since SQLite refuses to bind to one still
  // in the middle of a run. It also ends the read or write that an unfinished step holds open.
  // Clearing the bindings matters because BindKey binds the caller's characters without a copy,
  // and they may be gone after the call.
  ~StatementUse() {
    sqlite3_reset(_statement);
    sqlite3_clear_bindings(_statement);
  }
  StatementUse(const StatementUse&) = delete;
  StatementUse& operator=(const StatementUse&) = delete;

private:
  sqlite3_stmt* _statement;
};

// SQLITE_STATIC means SQLite keeps only the pointer, so `key` must stay alive until the statement
// has been stepped and its bindings cleared. The length is passed along, so the view needs no
// terminating zero.
int BindKey(sqlite3_stmt* statement, std::string_view key) {
  // A null pointer would bind SQL NULL, so an empty view still binds "".
  const char* text = key.data() ? key.data() : "";
  return sqlite3_bind_text64(statement, 1, text, key.size(), SQLITE_STATIC, SQLITE_UTF8);
}

// Not owned: CurrentScope sets it and puts the earlier value back, and the store must outlive its
// scope.
SaveStore* g_current = nullptr;

std::string Quoted(std::string_view key) {
  std::string text = "'";
  text += key;
  text += "'";
  return text;
}

}  // namespace

SaveStore::SaveStore(std::string path, sqlite3* db, Statements statements, bool persistent,
                     bool openFailed)
    : _path(std::move(path)),
      _db(db),
      _statements(statements),
      _persistent(persistent),
      _openFailed(openFailed) {
  constexpr std::size_t kSpareValues = 16;
  constexpr std::size_t kKeyRoom = 47;
  _spareValues.reserve(kSpareValues);
  // Each round builds one map node in a temporary map and takes it out again, because a node
  // handle can only come from a map. The key is moved in with its reserved room, so Remember can
  // later assign a name of up to 47 characters without allocating.
  for (std::size_t i = 0; i < kSpareValues; ++i) {
    Values made;
    std::string key;
    key.reserve(kKeyRoom);
    _spareValues.push_back(made.extract(made.emplace(std::move(key), 0).first));
  }
}

SaveStore::~SaveStore() {
  // Statements go before the connection, because sqlite3_close refuses to close while one is still
  // alive. Finalizing a null statement does nothing.
  for (sqlite3_stmt* statement : {_statements.list, _statements.set, _statements.remove, _statements.removeAll,
                                  _statements.begin, _statements.commit, _statements.rollback}) {
    sqlite3_finalize(statement);
  }
  sqlite3_close(_db);
}

std::unique_ptr<SaveStore> SaveStore::Open(const std::string& path) {
  std::string error;
  std::string refusal;
  // `refusal` is filled only when the file can be read but not written, so it decides whether the
  // read-only copy below is worth trying.
  if (auto store = OpenForWrite(path, error, &refusal)) return store;
  if (!refusal.empty()) {
    if (auto store = ReadOnlyCopy(path, refusal)) return store;
  }
  Diagnostics::Error(error + "; the game goes on but progress is not saved this session");
  // The store keeps the path that was asked for, although its database is in memory and starts
  // empty.
  auto store = InMemory(path, true);
  store->_writeProblem = "Progress is not saved this session: " + error + ".";
  return store;
}

std::unique_ptr<SaveStore> SaveStore::ReadOnlyCopy(const std::string& path, const std::string& refusal) {
  std::string error;
  // This reading store lives only for this function; its connection closes on return, once the
  // values have been copied.
  const std::unique_ptr<SaveStore> file = OpenForRead(path, error);
  if (!file) return nullptr;
  auto store = InMemory(path, false);
  // SetInt puts each value into both the new database and its map. KeepForeign lets these writes
  // through because a store in memory is not persistent.
  for (const auto& [key, value] : file->_values) store->SetInt(key, value);
  store->_foreign = file->_foreign;  // read as absent here too; the file keeps them
  store->_writeProblem = "Progress cannot be saved: " + refusal + ".";
  Diagnostics::Warning(store->_writeProblem + " Playing on from the progress saved in " + path +
                       "; what changes now is lost when the game closes.");
  return store;
}

std::unique_ptr<SaveStore> SaveStore::TryOpen(const std::string& path, Access access, std::string& error) {
  return access == Access::Write ? OpenForWrite(path, error) : OpenForRead(path, error);
}

std::unique_ptr<SaveStore> SaveStore::Adopt(const std::string& path, sqlite3* db, bool readOnly,
                                            std::string& reason) {
  Statements statements;
  // Adopt owns `db` from the start: it closes the connection itself when Prepare fails, and after
  // that the store's destructor does so, also when LoadValues fails.
  if (!Prepare(db, statements, reason)) {
    sqlite3_close(db);
    return nullptr;
  }
  auto store = std::unique_ptr<SaveStore>(new SaveStore(path, db, statements, !readOnly, false));
  // Must be set before LoadValues, which looks at it to leave out the warnings about foreign
  // values.
  store->_readOnly = readOnly;
  if (!store->LoadValues(reason)) return nullptr;
  return store;
}

std::unique_ptr<SaveStore> SaveStore::OpenForWrite(const std::string& path, std::string& error,
                                                   std::string* refusal) {
  SaveFile::Writable opened;
  if (!SaveFile::OpenForWrite(path, opened, error, refusal)) return nullptr;
  std::string reason;
  // The warning about a file moved aside waits until the new store really works; otherwise the
  // caller gets only the error.
  if (auto store = Adopt(path, opened.db, false, reason)) {
    if (!opened.warning.empty()) Diagnostics::Warning(opened.warning);
    return store;
  }
  error = opened.failure + ": " + reason;
  return nullptr;
}

std::unique_ptr<SaveStore> SaveStore::OpenForRead(const std::string& path, std::string& error) {
  sqlite3* db = nullptr;
  switch (SaveFile::OpenForRead(path, db, error)) {
    case SaveFile::Readable::Failed:
      return nullptr;
    case SaveFile::Readable::Empty: {
      // Nothing to read, so an empty database in memory stands in for the file. query_only comes
      // after InMemory has created the table and makes SQLite refuse later writes, so this store
      // behaves like one opened on a real file for reading.
      auto store = InMemory(path, false);
      std::string unused;
      Execute(store->_db, "PRAGMA query_only=1", unused);
      store->_readOnly = true;
      return store;
    }
    case SaveFile::Readable::File:
      break;
  }
  std::string reason;
  if (auto store = Adopt(path, db, true, reason)) return store;
  error = "could not read save file " + path + ": " + reason;
  return nullptr;
}

std::unique_ptr<SaveStore> SaveStore::OpenInMemory() { return InMemory(":memory:", false); }

std::unique_ptr<SaveStore> SaveStore::InMemory(const std::string& path, bool openFailed) {
  sqlite3* db = nullptr;
  std::string reason;
  Statements statements;
  // Has to come before the first connection is opened, because SQLite takes a new allocator only
  // while it is not yet initialized.
  SqliteMemory::Install();
  // Only allocation can make an in-memory database fail.
  if (sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK ||
      !Execute(db, SaveFile::kCreateTable, reason) || !Prepare(db, statements, reason)) {
    sqlite3_close(db);
    throw std::bad_alloc();
  }
  return std::unique_ptr<SaveStore>(new SaveStore(path, db, statements, false, openFailed));
}

bool SaveStore::Prepare(sqlite3* db, Statements& statements, std::string& reason) {
  const std::pair<sqlite3_stmt**, const char*> queries[] = {
      {&statements.list, "SELECT key, value FROM kv ORDER BY key"},
      {&statements.set,
       "INSERT INTO kv(key, value) VALUES(?1, ?2) ON CONFLICT(key) DO UPDATE SET value = excluded.value"},
      {&statements.remove, "DELETE FROM kv WHERE key = ?1"},
      {&statements.removeAll, "DELETE FROM kv RETURNING key, value"},
      // IMMEDIATE takes the write lock at once, so a busy file fails before anything is written.
      {&statements.begin, "BEGIN IMMEDIATE"},
      {&statements.commit, "COMMIT"},
      {&statements.rollback, "ROLLBACK"},
  };
  // Preparing also checks the table: a kv without a `key` or `value` column fails here, before any
  // value is read.
  for (const auto& [slot, sql] : queries) {
    if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, slot, nullptr) != SQLITE_OK) {
      reason = sqlite3_errmsg(db);
      // Goes over all the slots, not just those before the failure; the ones not reached are still
      // null, which finalize accepts. The error text was taken above because later calls may
      // replace it.
      for (const auto& [prepared, unused] : queries) {
        sqlite3_finalize(*prepared);
        *prepared = nullptr;
      }
      return false;
    }
  }
  return true;
}

void SaveStore::ReportFailure(std::string_view action) const {
  std::string message = "save file ";
  message += _path;
  message += ": could not ";
  message += action;
  message += ": ";
  message += sqlite3_errmsg(_db);
  Diagnostics::Error(message);
  _lastCallFailed = true;
  // The low byte is SQLite's primary result code, so an extended code compares equal too. A reason
  // already present stays, so the first one is what the player sees.
  if (_writeProblem.empty() && (sqlite3_errcode(_db) & 0xff) == SQLITE_FULL) {
    _writeProblem = "Progress cannot be saved: the disk that holds " + _path + " is full.";
  }
}

bool SaveStore::LoadValues(std::string& reason) {
  sqlite3_stmt* statement = _statements.list;
  StatementUse use(statement);
  int rc;
  // Each row goes into exactly one of the two maps: `_values` when ReadInt accepts it, `_foreign`
  // when it does not. GetInt and HasKey look only at the first, which is what makes a foreign
  // value read as absent.
  while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
    int value = 0;
    if (ReadInt(statement, 1, value)) {
      _values[ColumnText(statement, 0)] = value;
    } else {
      _foreign[ColumnText(statement, 0)] = Describe(statement, 1);
    }
  }
  if (rc != SQLITE_DONE) {
    reason = sqlite3_errmsg(_db);
    return false;
  }
  // A reader (the save tool's list and get) shows these values instead.
  for (const auto& [key, foreign] : _foreign) {
    if (_readOnly) break;
    Diagnostics::Warning("save file " + _path + ": key " + Quoted(key) + " holds " + foreign.type + " " +
                         foreign.shown + ", not a whole number this version reads; it counts as absent, and the "
                         "save is copied aside before it is replaced");
  }
  return true;
  reason = sqlite3_errmsg(_db);
  return false;
}

int SaveStore::GetInt(std::string_view key, int defaultValue) const {
  // The map's transparent comparison takes the view as it is, so a lookup builds no string.
  auto it = _values.find(key);
  return it == _values.end() ? defaultValue : it->second;
}

bool SaveStore::HasKey(std::string_view key) const { return _values.find(key) != _values.end(); }

std::vector<SaveStore::Entry> SaveStore::Entries() const { return {_values.begin(), _values.end()}; }

// Leaves the map alone, so that SetInts can step many pairs and still drop them all if the commit
// fails.
int SaveStore::StepSet(std::string_view key, int value) {
  sqlite3_stmt* statement = _statements.set;
  StatementUse use(statement);
  int rc = BindKey(statement, key);
  if (rc == SQLITE_OK) rc = sqlite3_bind_int(statement, 2, value);
  if (rc == SQLITE_OK) rc = sqlite3_step(statement);
  return rc;
}

void SaveStore::Remember(std::string_view key, int value) {
  auto it = _values.find(key);
  if (it == _values.end() && !_spareValues.empty()) {
    // The key may be changed here because the node is outside any map; inserting it afterwards
    // puts it in its sorted place.
    Values::node_type entry = std::move(_spareValues.back());
    _spareValues.pop_back();
    entry.key().assign(key);
    entry.mapped() = value;
    _values.insert(std::move(entry));
  } else if (it == _values.end()) {
    _values.emplace(std::string(key), value);
  } else {
    it->second = value;
  }
}

void SaveStore::Forget(std::string_view key) {
  if (_foreign.empty()) return;
  if (auto it = _foreign.find(key); it != _foreign.end()) _foreign.erase(it);
}

bool SaveStore::KeepForeign(std::span<const KeyValue> keys, bool every) {
  // A store in memory never writes to the file it was read from.
  if (_foreign.empty() || !_foreignCopy.empty() || !_persistent) return true;
  // With `every`, the first foreign value is enough to need a copy. Otherwise `found` starts at
  // the end and the loop stops at the first given key that has a foreign value.
  auto found = every ? _foreign.begin() : _foreign.end();
  for (std::size_t i = 0; !every && i < keys.size() && found == _foreign.end(); ++i) found = _foreign.find(keys[i].first);
  if (found == _foreign.end()) return true;

  const std::string what = "save file " + _path + ": key " + Quoted(found->first) + " holds " + found->second.type +
                           " " + found->second.shown + ", which this version does not read";
  // VACUUM INTO fails on a file that already has content, so the name must be free. It also cannot
  // run inside a transaction, which is why SetInts calls KeepForeign before its BEGIN.
  const std::string copy = SaveFile::ChooseFreeName(_path + ".copy-", true);
  sqlite3_stmt* statement = nullptr;
  int rc = sqlite3_prepare_v2(_db, "VACUUM INTO ?1", -1, &statement, nullptr);
  if (rc == SQLITE_OK) rc = sqlite3_bind_text(statement, 1, copy.c_str(), -1, SQLITE_STATIC);
  if (rc == SQLITE_OK) rc = sqlite3_step(statement);
  sqlite3_finalize(statement);
  if (rc != SQLITE_DONE) {
    Diagnostics::Error(what + ", and the save could not be copied to " + copy + " before replacing it: " +
                       sqlite3_errmsg(_db) + "; left the save as it is");
    // A failed copy may leave part of a file behind; it is removed so nobody takes it for a full
    // save.
    std::error_code ignored;
    std::filesystem::remove(copy, ignored);
    _lastCallFailed = true;
    return false;
  }
  // A name here stops further copies for the life of this store. After a failure it stays empty,
  // so the next write that touches a foreign value tries again.
  _foreignCopy = copy;
  Diagnostics::Warning(what + "; copied the save to " + copy + " before replacing it");
  return true;
}

bool SaveStore::SetInt(std::string_view key, int value) {
  _lastCallFailed = false;
  const KeyValue written[] = {{key, value}};
  if (!KeepForeign(written)) return false;
  if (StepSet(key, value) == SQLITE_DONE) {
    // The map changes before the observer is told, so an observer that reads the key sees the new
    // value.
    Remember(key, value);
    Forget(key);
    Change change;
    change.key = key;
    change.value = value;
    Tell(change);
    return true;
  }
  ReportFailure("save " + Quoted(key));
  return false;
}

bool SaveStore::SetInts(std::span<const KeyValue> values) {
  _lastCallFailed = false;
  if (!KeepForeign(values)) return false;
  auto step = [](sqlite3_stmt* statement) {
    StatementUse use(statement);
    return sqlite3_step(statement);
  };
  // The loop and the commit run only while every step gives SQLITE_DONE. An empty span begins and
  // commits an empty transaction and returns true.
  int rc = step(_statements.begin);
  for (std::size_t i = 0; rc == SQLITE_DONE && i < values.size(); ++i) {
    rc = StepSet(values[i].first, values[i].second);
  }
  if (rc == SQLITE_DONE) rc = step(_statements.commit);
  if (rc != SQLITE_DONE) {
    std::string keys;
    for (const auto& [key, value] : values) keys += (keys.empty() ? "" : ", ") + Quoted(key);
    ReportFailure("save " + keys);  // before the rollback, which would replace SQLite's message
    // A failed BEGIN opened no transaction, and SQLite ends one itself on some errors, such as a
    // full disk. Autocommit is off only while a transaction is still open, as after a busy COMMIT,
    // and only then is there something to roll back.
    if (!sqlite3_get_autocommit(_db)) step(_statements.rollback);
    return false;
  }
  // All pairs enter the map before the first report, so the observer never sees half a batch. If a
  // key comes twice, say a=1 then a=2, both the table and the map end with 2, and the observer
  // hears both.
  for (const auto& [key, value] : values) {
    Remember(key, value);
    Forget(key);
  }
  for (const auto& [key, value] : values) {
    Change change;
    change.key = key;
    change.value = value;
    Tell(change);
  }
  return true;
}

bool SaveStore::DeleteKey(std::string_view key) {
  _lastCallFailed = false;
  const KeyValue removedKey[] = {{key, 0}};
  if (!KeepForeign(removedKey)) return false;
  sqlite3_stmt* statement = _statements.remove;
  StatementUse use(statement);
  int rc = BindKey(statement, key);
  if (rc == SQLITE_OK) rc = sqlite3_step(statement);
  if (rc == SQLITE_DONE) {
    auto it = _values.find(key);
    if (it != _values.end()) {
      // The node goes back to the spares with its key's room intact. The capacity check keeps
      // push_back from growing the vector; a node beyond it is simply freed.
      Values::node_type entry = _values.extract(it);
      if (_spareValues.size() < _spareValues.capacity()) _spareValues.push_back(std::move(entry));
    }
    Forget(key);
    Change change;
    change.kind = Change::Kind::Delete;
    change.key = key;
    // Counts rows deleted from the table, not entries in the map, so deleting a foreign row also
    // gives true. It must be read before another write on this connection changes the count.
    change.removed = sqlite3_changes(_db) > 0;
    Tell(change);
    return change.removed;
  }
  ReportFailure("delete " + Quoted(key));
  return false;
}

std::vector<SaveStore::Entry> SaveStore::DeleteAll() {
  _lastCallFailed = false;
  if (!KeepForeign({}, true)) return {};
  sqlite3_stmt* statement = _statements.removeAll;
  StatementUse use(statement);
  std::vector<Entry> removed;
  std::size_t rows = 0;
  int rc;
  // The rows come back before the statement commits; only DONE means they are gone.
  while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
    ++rows;
    int value = 0;
    if (ReadInt(statement, 1, value)) removed.emplace_back(ColumnText(statement, 0), value);
  }
  if (rc != SQLITE_DONE) {
    ReportFailure("delete every key");
    return {};
  }
  // RETURNING promises no order of rows, so the sorted result is made here.
  std::sort(removed.begin(), removed.end());
  _values.clear();
  _foreign.clear();
  Change change;
  change.kind = Change::Kind::DeleteAll;
  // Counts foreign rows too: with three whole numbers and one text value, this is 4 while
  // `removed` holds 3.
  change.removedCount = rows;
  Tell(change);
  return removed;
}

SaveStore::WriteObserver SaveStore::SetWriteObserver(WriteObserver observer) {
  WriteObserver previous = std::move(_observer);
  _observer = std::move(observer);
  return previous;
}

SaveStore& SaveStore::Current() {
  assert(g_current && "no save store is installed for this run");
  return *g_current;
}

bool SaveStore::HasCurrent() { return g_current != nullptr; }

// `_previous` is read before the body replaces g_current. Nested scopes must end in reverse order,
// or an older store would be put back too early.
SaveStore::CurrentScope::CurrentScope(SaveStore& store) : _previous(g_current) { g_current = &store; }

SaveStore::CurrentScope::~CurrentScope() { g_current = _previous; }

}  // namespace Engine
