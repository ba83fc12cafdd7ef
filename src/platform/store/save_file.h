#pragma once

#include <string>

struct sqlite3;
struct sqlite3_stmt;

// Opening a save file safely, for the store that keeps its values: what the system would refuse
// about the path, whether the file holds a usable save, the write-ahead log a crash left, and
// moving an unreadable file aside so nothing is lost.
namespace Engine::SaveFile {

// Long enough to wait out the save tool's single write, short enough not to freeze a frame for good.
inline constexpr int kBusyTimeoutMs = 2000;

inline constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS kv(key TEXT PRIMARY KEY, value INTEGER NOT NULL)";

inline constexpr const char* kNoLocation = "no save location (set HOME or CARDDUEL_SAVE, or pass --save)";

// A save file open for writing, not yet read.
struct Writable {
  sqlite3* db = nullptr;
  std::string warning;  // to give once the store is set up on `db` (an unreadable file moved aside)
  std::string failure;  // what went wrong, when the store cannot be set up on `db`
};

// Opens the file for writing, creating it and its folder when needed, after the checks of
// SaveStore::Open: an unreadable file is moved aside with its side files and a fresh one started,
// a crash's log is compared with what recovery took from it. False with the reason in `error`;
// when the file is there and readable but the user may not write it or its folder, `refusal` (when
// given) also gets that reason in plain words.
bool OpenForWrite(const std::string& path, Writable& opened, std::string& error, std::string* refusal = nullptr);

enum class Readable { File, Empty, Failed };
// Opens the file for reading without creating, moving or locking anything. Empty: a missing file
// or one without the kv table (`db` is null). Failed: the reason is in `error`.
Readable OpenForRead(const std::string& path, sqlite3*& db, std::string& error);

// Column `column` of the current row as text; empty for NULL.
std::string ColumnText(sqlite3_stmt* statement, int column);
// Runs a statement that returns no rows. False with SQLite's reason.
bool Execute(sqlite3* db, const char* sql, std::string& reason);
bool Exists(const std::string& path);
// "<prefix><UTC time>", or with "-2", "-3" ... added when that name (or, with `sideFiles`, one of
// its side files) is taken.
std::string ChooseFreeName(const std::string& prefix, bool sideFiles);

}  // namespace Engine::SaveFile
