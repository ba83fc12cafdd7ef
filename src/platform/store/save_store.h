#pragma once

#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace Engine {

// The player's save data: whole numbers by string key, kept in one SQLite file.
//
// A stored value that is not a whole number in int range (text, a real number, bytes or a 64-bit
// number, as a newer version or a hand edit may leave) is not misread: it is reported once when the
// file is opened for writing, counts as absent for reads, and shows in Foreign(). Before the first write that replaces or
// removes one, the whole file is copied aside as "<name>.copy-<UTC time>" (one warning names it);
// when that copy cannot be made, the write fails and the file keeps the value.
//
// Every SetInt, SetInts, DeleteKey and DeleteAll is its own committed transaction (WAL journal,
// synchronous FULL), so a crash or a kill never loses a write that already returned true.
// Reads come from a copy of the values taken at open and kept in step with every write: a read
// of the file costs a file lock per call, too much for lookups in a frame. So changes another
// process (the save tool) makes while a store is open are not seen by that store.
// Used from the main thread only.
class SaveStore {
public:
  using Entry = std::pair<std::string, int>;
  using KeyValue = std::pair<std::string_view, int>;

  // A stored value this version does not read.
  struct ForeignValue {
    std::string type;   // "text", "real number", "bytes", "64-bit number" or "null"
    std::string shown;  // as SQL would write it: 'lots', 3.75, x'00ff', 1099511627776, NULL
  };
  using ForeignValues = std::map<std::string, ForeignValue, std::less<>>;

  // A committed change, as told to the write observer.
  struct Change {
    enum class Kind { Set, Delete, DeleteAll };
    Kind kind = Kind::Set;
    std::string_view key;          // Set and Delete
    int value = 0;                 // Set: the new value
    bool removed = false;          // Delete: whether the key was there
    std::size_t removedCount = 0;  // DeleteAll: how many keys went
  };
  // Hears every change after it committed, never a failed one; must not change the store itself.
  // The trace listens here.
  using WriteObserver = std::function<void(const Change&)>;

  // Opens or creates the save file, creating its folder when needed. Never returns null.
  //
  // A file that is not a readable save (not a database, truncated, or without a proper kv table)
  // is renamed aside to "<name>.corrupt-<UTC time>" with its side files, one warning names both
  // paths, and a fresh save starts at `path`. When the file cannot be used at all (folder cannot
  // be created, file unreadable, locked too long) an error is written and the store lives in
  // memory for this run: play continues, nothing is saved, and OpenFailed() says so.
  //
  // A save that can be read but not written (its folder or the file itself is write-protected
  // for this user, or on a read-only file system) is read and its values used: the store lives in
  // memory from them, one warning in plain words says progress cannot be saved and why, and
  // WriteProblem() keeps that text.
  //
  // A write-ahead log left by a crash is checked against what recovery took from it. Only when
  // committed frames were lost (the log is damaged) is it copied, before anything is written, as
  // "<name>-wal.damaged-<UTC time>", and a warning names the save and the copy.
  static std::unique_ptr<SaveStore> Open(const std::string& path);

  enum class Access { Read, Write };
  // Opens the save file without an in-memory stand-in, for the save tool. On failure returns null
  // and puts a plain reason (naming the path) in `error`; no diagnostic is written for it.
  //
  // Write: as Open, folder creation, moving a corrupt file aside and the log check included.
  // Read: creates, moves and converts nothing and takes no lock a writer would wait on. A missing
  // file reads as an empty save; a file that is not a readable save is an error and stays as it
  // is. Every write on a read store fails.
  static std::unique_ptr<SaveStore> TryOpen(const std::string& path, Access access, std::string& error);

  // A store that lives in memory only; Path() is ":memory:".
  static std::unique_ptr<SaveStore> OpenInMemory();

  ~SaveStore();
  SaveStore(const SaveStore&) = delete;
  SaveStore& operator=(const SaveStore&) = delete;

  // A foreign value (see above) reads as absent.
  int GetInt(std::string_view key, int defaultValue = 0) const;
  bool HasKey(std::string_view key) const;
  // The values read as whole numbers, sorted by key (byte order).
  std::vector<Entry> Entries() const;
  // The values that are not, by key; a key leaves once a write replaced or removed it.
  const ForeignValues& Foreign() const { return _foreign; }

  // False, with a diagnostic, when the write did not commit.
  bool SetInt(std::string_view key, int value);
  // Writes every pair in one transaction, in order: all of them commit or none does (false, with a
  // diagnostic). For values that only make sense together, such as a position kept under several
  // keys. The observer hears one Set per pair, in order, after the commit.
  bool SetInts(std::span<const KeyValue> values);
  bool SetInts(std::initializer_list<KeyValue> values) { return SetInts(std::span(values.begin(), values.size())); }
  // True when a key was removed; false when it was absent or the delete failed (diagnostic).
  bool DeleteKey(std::string_view key);
  // Removes every key in one transaction and returns the whole numbers removed, sorted by key
  // (foreign values go too, and are not listed). Empty when the delete failed (diagnostic); then
  // nothing was removed.
  std::vector<Entry> DeleteAll();

  // Replaces the observer; an empty one stops the reports. Returns the previous observer.
  WriteObserver SetWriteObserver(WriteObserver observer);

  // The store the running game reads and writes, installed for the length of a run by whoever
  // runs the game (the window, the headless runner, a test) through a CurrentScope. Game code
  // must not keep the reference beyond the run.
  static SaveStore& Current();
  static bool HasCurrent();
  // Makes a store the current one while alive; restores the one before when destroyed.
  class CurrentScope {
  public:
    explicit CurrentScope(SaveStore& store);
    ~CurrentScope();
    CurrentScope(const CurrentScope&) = delete;
    CurrentScope& operator=(const CurrentScope&) = delete;

  private:
    SaveStore* _previous;
  };

  // The file asked for (also when Open fell back to memory), or ":memory:".
  const std::string& Path() const { return _path; }
  // Whether writes reach a file.
  bool IsPersistent() const { return _persistent; }
  // Whether the store was opened for reading only (every write fails).
  bool IsReadOnly() const { return _readOnly; }
  // Whether Open could not use its file and fell back to memory.
  bool OpenFailed() const { return _openFailed; }
  // Why changes are not saved, in one plain sentence for the player (a notice in the window);
  // empty while they are. Set when Open could not use its file, or could only read it, and when a
  // write fails for a full disk.
  const std::string& WriteProblem() const { return _writeProblem; }
  // Whether the latest write hit an SQLite error (already reported as a diagnostic). Tells an
  // empty result of DeleteAll from a failed one.
  bool LastCallFailed() const { return _lastCallFailed; }

private:
  struct Statements {
    sqlite3_stmt* list = nullptr;
    sqlite3_stmt* set = nullptr;
    sqlite3_stmt* remove = nullptr;
    sqlite3_stmt* removeAll = nullptr;
    sqlite3_stmt* begin = nullptr;
    sqlite3_stmt* commit = nullptr;
    sqlite3_stmt* rollback = nullptr;
  };

  SaveStore(std::string path, sqlite3* db, Statements statements, bool persistent, bool openFailed);
  static std::unique_ptr<SaveStore> InMemory(const std::string& path, bool openFailed);
  static std::unique_ptr<SaveStore> OpenForWrite(const std::string& path, std::string& error,
                                                 std::string* refusal = nullptr);
  // A store in memory holding a read copy of the file's values, for a save that cannot be written.
  static std::unique_ptr<SaveStore> ReadOnlyCopy(const std::string& path, const std::string& refusal);
  static std::unique_ptr<SaveStore> OpenForRead(const std::string& path, std::string& error);
  // Wraps an open connection; null with the reason when its queries or values cannot be read.
  static std::unique_ptr<SaveStore> Adopt(const std::string& path, sqlite3* db, bool readOnly,
                                          std::string& reason);
  // Prepares every query once; on failure finalizes what was prepared and gives the reason.
  static bool Prepare(sqlite3* db, Statements& statements, std::string& reason);

  void ReportFailure(std::string_view action) const;
  void Tell(const Change& change) const {
    if (_observer) _observer(change);
  }
  // Fills the copy of the values; false when the file could not be read.
  bool LoadValues(std::string& reason);
  // Runs the set statement for one pair, inside or outside a transaction. SQLITE_DONE when done.
  int StepSet(std::string_view key, int value);
  // Keeps a committed value in the copy, without allocating for a key new to it while spares last.
  void Remember(std::string_view key, int value);
  // Before a write that replaces or removes foreign values (the given keys, or all with `every`):
  // copies the file aside once. False, with a diagnostic, when that copy could not be made.
  bool KeepForeign(std::span<const KeyValue> keys, bool every = false);
  // Drops a key from the foreign values once a write replaced or removed it.
  void Forget(std::string_view key);

  std::string _path;
  sqlite3* _db = nullptr;
  Statements _statements;
  using Values = std::map<std::string, int, std::less<>>;
  Values _values;
  // Blank entries with room for a key, taken by keys written for the first time in play (the
  // first coins of a fresh save) so that costs no allocation; a deleted key's entry comes back.
  std::vector<Values::node_type> _spareValues;
  ForeignValues _foreign;
  mutable std::string _writeProblem;  // a failed write may find the disk full
  std::string _foreignCopy;  // where the file was copied before a foreign value was first replaced
  WriteObserver _observer;
  bool _persistent = false;
  bool _openFailed = false;
  bool _readOnly = false;
  mutable bool _lastCallFailed = false;
};

}  // namespace Engine
