#include "platform/store/save_store.h"

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <cassert>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <new>
#include <system_error>

#include <sys/stat.h>
#include <unistd.h>

#include "platform/core/log.h"

namespace Engine {
namespace {

namespace fs = std::filesystem;

// Long enough to wait out the save tool's single write, short enough not to freeze a frame for good.
constexpr int kBusyTimeoutMs = 2000;

constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS kv(key TEXT PRIMARY KEY, value INTEGER NOT NULL)";

// SQLite's side files, moved together with a corrupt save so the copy stays openable and a stale
// journal can never be replayed into the fresh file.
constexpr std::array<const char*, 3> kSideFiles = {"-wal", "-shm", "-journal"};

enum class OpenStatus { Ok, Corrupt, Failed };

OpenStatus Classify(int rc) {
  const int primary = rc & 0xff;
  return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB ? OpenStatus::Corrupt
                                                               : OpenStatus::Failed;
}

// Runs a fixed query, calling `row` for each result row. Returns SQLITE_DONE or the error.
int ForEachRow(sqlite3* db, const char* sql, const std::function<void(sqlite3_stmt*)>& row) {
  sqlite3_stmt* statement = nullptr;
  int rc = sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
  if (rc != SQLITE_OK) return rc;
  while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
    if (row) row(statement);
  }
  sqlite3_finalize(statement);
  return rc;
}

std::string ColumnText(sqlite3_stmt* statement, int column) {
  const unsigned char* text = sqlite3_column_text(statement, column);
  if (!text) return {};
  return std::string(reinterpret_cast<const char*>(text),
                     static_cast<size_t>(sqlite3_column_bytes(statement, column)));
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && sqlite3_strnicmp(a.data(), b.data(), static_cast<int>(a.size())) == 0;
}

std::string ErrorText(sqlite3* db, int rc) {
  return db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
}

// Decides whether an open connection holds a save we can use. Reads only. `hasTable` tells
// whether the kv table is there yet (a new or empty file has none).
OpenStatus Validate(sqlite3* db, std::string& reason, bool& hasTable) {
  hasTable = false;
  // quick_check walks every page, so damage anywhere in the file is found now, not on a later read.
  std::string verdict;
  int rc = ForEachRow(db, "PRAGMA quick_check", [&](sqlite3_stmt* s) {
    if (verdict.empty()) verdict = ColumnText(s, 0);
  });
  if (rc != SQLITE_DONE) {
    reason = ErrorText(db, rc);
    return Classify(rc);
  }
  if (verdict != "ok") {
    reason = "integrity check failed: " + verdict;
    return OpenStatus::Corrupt;
  }

  std::string kvType;
  int objects = 0;
  rc = ForEachRow(db, "SELECT type, name FROM sqlite_master", [&](sqlite3_stmt* s) {
    ++objects;
    if (EqualsNoCase(ColumnText(s, 1), "kv")) kvType = ColumnText(s, 0);
  });
  if (rc != SQLITE_DONE) {
    reason = ErrorText(db, rc);
    return Classify(rc);
  }
  if (kvType.empty()) {
    if (objects == 0) return OpenStatus::Ok;  // a new or empty file
    reason = "it holds other tables but no kv table";
    return OpenStatus::Corrupt;
  }

  const char* wrongShape = "its kv table is not (key TEXT PRIMARY KEY, value INTEGER NOT NULL)";
  if (kvType != "table") {
    reason = wrongShape;
    return OpenStatus::Corrupt;
  }
  // Columns: cid, name, type, notnull, dflt_value, pk.
  int columns = 0;
  bool keyOk = false;
  bool valueOk = false;
  rc = ForEachRow(db, "PRAGMA table_info(kv)", [&](sqlite3_stmt* s) {
    ++columns;
    const std::string name = ColumnText(s, 1);
    const std::string type = ColumnText(s, 2);
    const bool notNull = sqlite3_column_int(s, 3) != 0;
    const int pk = sqlite3_column_int(s, 5);
    if (EqualsNoCase(name, "key")) keyOk = EqualsNoCase(type, "TEXT") && pk == 1;
    if (EqualsNoCase(name, "value")) valueOk = EqualsNoCase(type, "INTEGER") && notNull && pk == 0;
  });
  if (rc != SQLITE_DONE) {
    reason = ErrorText(db, rc);
    return Classify(rc);
  }
  if (columns != 2 || !keyOk || !valueOk) {
    reason = wrongShape;
    return OpenStatus::Corrupt;
  }
  hasTable = true;
  return OpenStatus::Ok;
}

bool Execute(sqlite3* db, const char* sql, std::string& reason) {
  const int rc = ForEachRow(db, sql, nullptr);
  if (rc == SQLITE_DONE) return true;
  reason = ErrorText(db, rc);
  return false;
}

// Opens, checks and configures the save file for writing. On Ok `db` is ready for use; otherwise
// it is closed. `logFrames`, when given, gets the number of frames the write-ahead log holds once
// the file is open and checked, before anything is written: what recovery took from a log a crash
// left (or what another connection has written so far).
OpenStatus OpenWritable(const std::string& path, sqlite3*& db, std::string& reason,
                        int* logFrames = nullptr) {
  db = nullptr;
  int rc = sqlite3_open_v2(path.c_str(), &db,
                           SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  auto fail = [&](OpenStatus status) {
    sqlite3_close(db);
    db = nullptr;
    return status;
  };
  if (rc != SQLITE_OK) {
    reason = ErrorText(db, rc);
    return fail(OpenStatus::Failed);
  }
  // Until the file has passed the checks, closing must not fold its WAL into it.
  sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  sqlite3_busy_timeout(db, kBusyTimeoutMs);

  // SQLite quietly opens a write-protected file read-only; saving would then fail on every write.
  if (sqlite3_db_readonly(db, "main") == 1) {
    reason = "the file is read-only";
    return fail(OpenStatus::Failed);
  }
  bool hasTable = false;
  const OpenStatus status = Validate(db, reason, hasTable);
  if (status != OpenStatus::Ok) return fail(status);
  if (logFrames) {
    int checkpointed = -1;
    *logFrames = -1;
    sqlite3_wal_checkpoint_v2(db, "main", SQLITE_CHECKPOINT_PASSIVE, logFrames, &checkpointed);
  }

  std::string mode;
  rc = ForEachRow(db, "PRAGMA journal_mode=WAL", [&](sqlite3_stmt* s) { mode = ColumnText(s, 0); });
  if (rc != SQLITE_DONE) {
    reason = ErrorText(db, rc);
    return fail(Classify(rc));
  }
  if (mode != "wal") {
    // Still durable with synchronous FULL, just slower and not readable while a write runs.
    Diagnostics::Warning("save file " + path + ": the file system does not support WAL; using " +
                         mode + " journal");
  }
  // A log reused after a checkpoint is cut back at its first commit, so frames of an older
  // generation do not linger behind the live ones.
  if (!Execute(db, "PRAGMA synchronous=FULL", reason) ||
      !Execute(db, "PRAGMA journal_size_limit=0", reason) || !Execute(db, kCreateTable, reason)) {
    return fail(OpenStatus::Failed);
  }
  sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
  return OpenStatus::Ok;
}

bool Exists(const std::string& path) {
  std::error_code ec;
  return fs::exists(fs::symlink_status(path, ec));
}

std::string UtcStamp() {
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &utc);
  return text;
}

// "<prefix><UTC time>", or with "-2", "-3" ... added when that name (or, with `sideFiles`, one of
// its side files) is taken.
std::string ChooseFreeName(const std::string& prefix, bool sideFiles) {
  const std::string base = prefix + UtcStamp();
  for (int n = 1;; ++n) {
    std::string candidate = n == 1 ? base : base + "-" + std::to_string(n);
    bool taken = Exists(candidate);
    for (const char* side : kSideFiles) taken = taken || (sideFiles && Exists(candidate + side));
    if (!taken) return candidate;
  }
}

std::string ChooseAsidePath(const std::string& path) { return ChooseFreeName(path + ".corrupt-", true); }

constexpr const char* kNoLocation = "no save location (set HOME or CARDDUEL_SAVE, or pass --save)";

// Finds what the system would refuse about the save path before SQLite does, which would only say
// "unable to open database file". `missing` is set when nothing is there yet. False with the
// reason in `error` when the path cannot hold a save.
bool CheckPath(const std::string& path, bool write, bool& missing, std::string& error) {
  missing = false;
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) {
    if (errno == ENOENT) {
      missing = true;
      return true;
    }
    error = "could not open save file " + path + ": " + std::strerror(errno);
    return false;
  }
  if (S_ISDIR(info.st_mode)) {
    error = "the save path " + path + " is a folder, not a file";
    return false;
  }
  if (access(path.c_str(), write ? R_OK | W_OK : R_OK) != 0) {
    error = "could not open save file " + path + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

// An SQLite file name as a URI, so query parameters can be added to it.
std::string FileUri(const std::string& path, const char* query) {
  std::string uri = path.starts_with('/') ? "file://" : "file:";
  for (const char c : path) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       c == '/' || c == '-' || c == '.' || c == '_' || c == '~';
    if (plain) {
      uri += c;
    } else {
      char escaped[4];
      std::snprintf(escaped, sizeof escaped, "%%%02X", static_cast<unsigned char>(c));
      uri += escaped;
    }
  }
  return uri + "?" + query;
}

// ---- write-ahead log left by a crash ----

std::uint32_t BigEndian32(const unsigned char* p) {
  return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

std::uint32_t LittleEndian32(const unsigned char* p) {
  return std::uint32_t{p[3]} << 24 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[1]} << 8 | p[0];
}

constexpr std::size_t kWalHeaderSize = 32;
constexpr std::size_t kFrameHeaderSize = 24;

// SQLite's log header: magic, format, page size, checkpoint count, two salts, and a checksum of
// the first 24 bytes whose word order the magic's lowest bit gives.
bool WalHeaderIsSound(const unsigned char* header) {
  const std::uint32_t magic = BigEndian32(header);
  if ((magic & ~1u) != 0x377f0682u || BigEndian32(header + 4) != 3007000u) return false;
  const std::uint32_t pageSize = BigEndian32(header + 8) == 1 ? 65536u : BigEndian32(header + 8);
  if (pageSize < 512 || pageSize > 65536 || (pageSize & (pageSize - 1)) != 0) return false;
  const bool bigEndian = (magic & 1u) != 0;
  std::uint32_t s1 = 0;
  std::uint32_t s2 = 0;
  for (std::size_t i = 0; i < 24; i += 8) {
    s1 += (bigEndian ? BigEndian32(header + i) : LittleEndian32(header + i)) + s2;
    s2 += (bigEndian ? BigEndian32(header + i + 4) : LittleEndian32(header + i + 4)) + s1;
  }
  return s1 == BigEndian32(header + 24) && s2 == BigEndian32(header + 28);
}

// What a log file says it holds, from its headers alone.
struct WalClaim {
  bool headerDamaged = false;   // the file holds more than a header, but the header is unusable
  std::uint64_t committed = 0;  // frames up to the last one that ends a transaction
};

// Counts the frames of the log's current generation (frame salts equal to the header's) up to the
// last one marked as ending a transaction. Frames after that are a write a crash cut short, or an
// older generation left behind by a checkpoint; recovery rightly drops both.
WalClaim ReadWalClaim(const std::string& path) {
  WalClaim claim;
  std::error_code ec;
  const std::uintmax_t size = fs::file_size(path, ec);
  std::ifstream in(path, std::ios::binary);
  unsigned char header[kWalHeaderSize];
  if (ec || size < kWalHeaderSize || !in.read(reinterpret_cast<char*>(header), kWalHeaderSize)) {
    return claim;
  }
  if (!WalHeaderIsSound(header)) {
    claim.headerDamaged = size > kWalHeaderSize;
    return claim;
  }
  const std::uint32_t pageSize = BigEndian32(header + 8) == 1 ? 65536u : BigEndian32(header + 8);
  const std::uint64_t frameSize = kFrameHeaderSize + pageSize;
  const std::uint64_t frames = (size - kWalHeaderSize) / frameSize;
  for (std::uint64_t i = 0; i < frames; ++i) {
    unsigned char frame[kFrameHeaderSize];
    in.seekg(static_cast<std::streamoff>(kWalHeaderSize + i * frameSize));
    if (!in.read(reinterpret_cast<char*>(frame), kFrameHeaderSize)) break;
    if (std::memcmp(frame + 8, header + 16, 8) != 0) break;
    if (BigEndian32(frame + 4) != 0) claim.committed = i + 1;
  }
  return claim;
}

// A copy of the log found next to a save before opening it for writing, kept only when SQLite's
// recovery could not take everything the log says was committed: the first write afterwards
// overwrites the frames recovery left out, and closing deletes the log.
class LeftoverLog {
public:
  explicit LeftoverLog(const std::string& savePath) : _log(savePath + "-wal") {
    std::error_code ec;
    if (!fs::is_regular_file(_log, ec) || fs::file_size(_log, ec) <= kWalHeaderSize || ec) return;
    _present = true;
    _copy = ChooseFreeName(_log + ".damaged-", false);
    fs::copy_file(_log, _copy, ec);
    if (ec) {
      _copyError = ec.message();
      _copy.clear();
    }
    // With no copy, the log itself is still as found: nothing has opened the save yet.
    _claim = ReadWalClaim(_copy.empty() ? _log : _copy);
  }
  ~LeftoverLog() { Drop(); }
  LeftoverLog(const LeftoverLog&) = delete;
  LeftoverLog& operator=(const LeftoverLog&) = delete;

  // Compares what the log says was committed with the frames the save took from it once opened;
  // warns and keeps the copy when frames are missing, drops the copy otherwise.
  void Check(int logFrames, const std::string& savePath) {
    if (!_present) return;
    const std::uint64_t recovered = logFrames > 0 ? static_cast<std::uint64_t>(logFrames) : 0;
    if (!_claim.headerDamaged && recovered >= _claim.committed) {
      Drop();
      return;
    }

    std::string message = "save file " + savePath + ": its write-ahead log " + _log + " is damaged: ";
    if (_claim.headerDamaged) {
      message += "its header is unreadable, so none of its frames could be recovered";
    } else {
      message += "only " + std::to_string(recovered) + " of its " + std::to_string(_claim.committed) +
                 " committed frames could be recovered";
    }
    message += " and the last saved changes are missing; ";
    if (_copy.empty()) {
      message += "could not keep a copy of the log: " + _copyError;
    } else {
      message += "kept a copy of the log as " + _copy;
    }
    Diagnostics::Warning(message);
    _copy.clear();  // kept
  }

  void Drop() {
    if (_copy.empty()) return;
    std::error_code ec;
    fs::remove(_copy, ec);
    _copy.clear();
  }

private:
  std::string _log;
  std::string _copy;
  std::string _copyError;
  WalClaim _claim;
  bool _present = false;
};

bool MoveAside(const std::string& path, const std::string& aside, std::string& reason) {
  std::error_code ec;
  fs::rename(path, aside, ec);
  if (ec) {
    reason = "could not rename it to " + aside + ": " + ec.message();
    return false;
  }
  for (const char* side : kSideFiles) {
    if (!Exists(path + side)) continue;
    fs::rename(path + side, aside + side, ec);
    if (ec) {
      reason = "moved it to " + aside + " but could not move " + path + side + ": " + ec.message();
      return false;
    }
  }
  return true;
}

// Resets a statement and drops its bindings when a call ends, however it ends.
class StatementUse {
public:
  explicit StatementUse(sqlite3_stmt* statement) : _statement(statement) {}
  ~StatementUse() {
    sqlite3_reset(_statement);
    sqlite3_clear_bindings(_statement);
  }
  StatementUse(const StatementUse&) = delete;
  StatementUse& operator=(const StatementUse&) = delete;

private:
  sqlite3_stmt* _statement;
};

int BindKey(sqlite3_stmt* statement, std::string_view key) {
  // A null pointer would bind SQL NULL, so an empty view still binds "".
  const char* text = key.data() ? key.data() : "";
  return sqlite3_bind_text64(statement, 1, text, key.size(), SQLITE_STATIC, SQLITE_UTF8);
}

int Saturate(sqlite3_int64 value) {
  return static_cast<int>(std::clamp<sqlite3_int64>(value, INT_MIN, INT_MAX));
}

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
  for (std::size_t i = 0; i < kSpareValues; ++i) {
    Values made;
    std::string key;
    key.reserve(kKeyRoom);
    _spareValues.push_back(made.extract(made.emplace(std::move(key), 0).first));
  }
}

SaveStore::~SaveStore() {
  for (sqlite3_stmt* statement : {_statements.list, _statements.set,
                                  _statements.remove, _statements.removeAll}) {
    sqlite3_finalize(statement);
  }
  sqlite3_close(_db);
}

std::unique_ptr<SaveStore> SaveStore::Open(const std::string& path) {
  std::string error;
  if (auto store = OpenForWrite(path, error)) return store;
  Diagnostics::Error(error + "; the game goes on but progress is not saved this session");
  return InMemory(path, true);
}

std::unique_ptr<SaveStore> SaveStore::TryOpen(const std::string& path, Access access, std::string& error) {
  return access == Access::Write ? OpenForWrite(path, error) : OpenForRead(path, error);
}

std::unique_ptr<SaveStore> SaveStore::Adopt(const std::string& path, sqlite3* db, bool readOnly,
                                            std::string& reason) {
  Statements statements;
  if (!Prepare(db, statements, reason)) {
    sqlite3_close(db);
    return nullptr;
  }
  auto store = std::unique_ptr<SaveStore>(new SaveStore(path, db, statements, !readOnly, false));
  store->_readOnly = readOnly;
  if (!store->LoadValues(reason)) return nullptr;
  return store;
}

std::unique_ptr<SaveStore> SaveStore::OpenForWrite(const std::string& path, std::string& error) {
  if (path.empty()) {
    error = kNoLocation;
    return nullptr;
  }
  bool missing = false;
  if (!CheckPath(path, true, missing, error)) return nullptr;

  const fs::path folder = fs::path(path).parent_path();
  if (!folder.empty()) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) {
      error = "could not create the folder " + folder.string() + " for save file " + path + ": " +
              ec.message();
      return nullptr;
    }
  }

  std::string reason;
  LeftoverLog leftover(path);
  sqlite3* db = nullptr;
  int logFrames = -1;
  const OpenStatus status = OpenWritable(path, db, reason, &logFrames);
  if (status == OpenStatus::Failed) {
    error = "could not open save file " + path + ": " + reason;
    return nullptr;
  }
  if (status == OpenStatus::Ok) {
    leftover.Check(logFrames, path);
    if (auto store = Adopt(path, db, false, reason)) return store;
    error = "could not open save file " + path + ": " + reason;
    return nullptr;
  }

  // The log moves aside with the file, as found, so its copy is not needed.
  leftover.Drop();
  const std::string why = reason;
  const std::string aside = ChooseAsidePath(path);
  if (!MoveAside(path, aside, reason)) {
    error = "save file " + path + " is unreadable (" + why + ") and " + reason;
    return nullptr;
  }
  if (OpenWritable(path, db, reason) == OpenStatus::Ok) {
    if (auto store = Adopt(path, db, false, reason)) {
      Diagnostics::Warning("save file " + path + " is unreadable (" + why + "); moved it to " + aside +
                           " and started a fresh save");
      return store;
    }
  }
  error = "save file " + path + " was unreadable (" + why + ") and moved to " + aside +
          ", but a fresh save could not be started: " + reason;
  return nullptr;
}

std::unique_ptr<SaveStore> SaveStore::OpenForRead(const std::string& path, std::string& error) {
  if (path.empty()) {
    error = kNoLocation;
    return nullptr;
  }
  auto empty = [&] {
    auto store = InMemory(path, false);
    std::string unused;
    Execute(store->_db, "PRAGMA query_only=1", unused);
    store->_readOnly = true;
    return store;
  };
  bool missing = false;
  if (!CheckPath(path, false, missing, error)) return nullptr;
  if (missing) return empty();

  // Without side files the file alone is the whole save: reading it as immutable needs no lock
  // and no -wal or -shm file, so nothing appears next to it (and a read-only folder is fine).
  // With a log or journal, SQLite must see it, and a reader only ever adds the -shm index.
  bool sideFiles = false;
  for (const char* side : {"-wal", "-journal"}) sideFiles = sideFiles || Exists(path + side);
  sqlite3* db = nullptr;
  std::string reason;
  int rc = sqlite3_open_v2(FileUri(path, sideFiles ? "mode=ro" : "immutable=1").c_str(), &db,
                           SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX, nullptr);
  if (rc != SQLITE_OK) {
    error = "could not read save file " + path + ": " + ErrorText(db, rc);
    sqlite3_close(db);
    return nullptr;
  }
  sqlite3_busy_timeout(db, kBusyTimeoutMs);
  bool hasTable = false;
  const OpenStatus status = Validate(db, reason, hasTable);
  if (status != OpenStatus::Ok || !hasTable) sqlite3_close(db);
  if (status == OpenStatus::Corrupt) {
    error = "save file " + path + " is unreadable (" + reason + "); left it as it is";
    return nullptr;
  }
  if (status == OpenStatus::Failed) {
    error = "could not read save file " + path + ": " + reason;
    return nullptr;
  }
  if (!hasTable) return empty();
  if (auto store = Adopt(path, db, true, reason)) return store;
  error = "could not read save file " + path + ": " + reason;
  return nullptr;
}

std::unique_ptr<SaveStore> SaveStore::OpenInMemory() { return InMemory(":memory:", false); }

std::unique_ptr<SaveStore> SaveStore::InMemory(const std::string& path, bool openFailed) {
  sqlite3* db = nullptr;
  std::string reason;
  Statements statements;
  // Only allocation can make an in-memory database fail.
  if (sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK ||
      !Execute(db, kCreateTable, reason) || !Prepare(db, statements, reason)) {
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
  };
  for (const auto& [slot, sql] : queries) {
    if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, slot, nullptr) != SQLITE_OK) {
      reason = sqlite3_errmsg(db);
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
}

bool SaveStore::LoadValues(std::string& reason) {
  sqlite3_stmt* statement = _statements.list;
  StatementUse use(statement);
  int rc;
  while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
    _values[ColumnText(statement, 0)] = Saturate(sqlite3_column_int64(statement, 1));
  }
  if (rc == SQLITE_DONE) return true;
  reason = sqlite3_errmsg(_db);
  return false;
}

int SaveStore::GetInt(std::string_view key, int defaultValue) const {
  auto it = _values.find(key);
  return it == _values.end() ? defaultValue : it->second;
}

bool SaveStore::HasKey(std::string_view key) const { return _values.find(key) != _values.end(); }

std::vector<SaveStore::Entry> SaveStore::Entries() const { return {_values.begin(), _values.end()}; }

bool SaveStore::SetInt(std::string_view key, int value) {
  _lastCallFailed = false;
  sqlite3_stmt* statement = _statements.set;
  StatementUse use(statement);
  int rc = BindKey(statement, key);
  if (rc == SQLITE_OK) rc = sqlite3_bind_int(statement, 2, value);
  if (rc == SQLITE_OK) rc = sqlite3_step(statement);
  if (rc == SQLITE_DONE) {
    auto it = _values.find(key);
    if (it == _values.end() && !_spareValues.empty()) {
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
    Change change;
    change.key = key;
    change.value = value;
    Tell(change);
    return true;
  }
  ReportFailure("save " + Quoted(key));
  return false;
}

bool SaveStore::DeleteKey(std::string_view key) {
  _lastCallFailed = false;
  sqlite3_stmt* statement = _statements.remove;
  StatementUse use(statement);
  int rc = BindKey(statement, key);
  if (rc == SQLITE_OK) rc = sqlite3_step(statement);
  if (rc == SQLITE_DONE) {
    auto it = _values.find(key);
    if (it != _values.end()) {
      Values::node_type entry = _values.extract(it);
      if (_spareValues.size() < _spareValues.capacity()) _spareValues.push_back(std::move(entry));
    }
    Change change;
    change.kind = Change::Kind::Delete;
    change.key = key;
    change.removed = sqlite3_changes(_db) > 0;
    Tell(change);
    return change.removed;
  }
  ReportFailure("delete " + Quoted(key));
  return false;
}

std::vector<SaveStore::Entry> SaveStore::DeleteAll() {
  _lastCallFailed = false;
  sqlite3_stmt* statement = _statements.removeAll;
  StatementUse use(statement);
  std::vector<Entry> removed;
  int rc;
  // The rows come back before the statement commits; only DONE means they are gone.
  while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
    removed.emplace_back(ColumnText(statement, 0), Saturate(sqlite3_column_int64(statement, 1)));
  }
  if (rc != SQLITE_DONE) {
    ReportFailure("delete every key");
    return {};
  }
  std::sort(removed.begin(), removed.end());
  _values.clear();
  Change change;
  change.kind = Change::Kind::DeleteAll;
  change.removedCount = removed.size();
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

SaveStore::CurrentScope::CurrentScope(SaveStore& store) : _previous(g_current) { g_current = &store; }

SaveStore::CurrentScope::~CurrentScope() { g_current = _previous; }

}  // namespace Engine
