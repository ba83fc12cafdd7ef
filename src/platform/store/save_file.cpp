#include "platform/store/save_file.h"

#include <sqlite3.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>
#include <system_error>

#include <sys/stat.h>
#include <unistd.h>

#include "platform/core/log.h"
#include "platform/store/leftover_log.h"
#include "platform/store/sqlite_memory.h"

namespace Engine::SaveFile {
namespace {

namespace fs = std::filesystem;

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
  // Columns a newer version added are left alone: writes name only key and value.
  if (columns < 2 || !keyOk || !valueOk) {
    reason = wrongShape;
    return OpenStatus::Corrupt;
  }
  hasTable = true;
  return OpenStatus::Ok;
}


// Opens, checks and configures the save file for writing. On Ok `db` is ready for use; otherwise
// it is closed. `leftover`, when given, is checked against the frames the write-ahead log holds once
// the file is open and checked, before anything is written: what recovery took from a log a crash
// left (or what another connection has written so far).
OpenStatus OpenWritable(const std::string& path, sqlite3*& db, std::string& reason,
                        LeftoverLog* leftover = nullptr) {
  db = nullptr;
  SqliteMemory::Install();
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
  if (leftover) {
    int logFrames = -1;
    int checkpointed = -1;
    if (sqlite3_wal_checkpoint_v2(db, "main", SQLITE_CHECKPOINT_PASSIVE, &logFrames, &checkpointed) != SQLITE_OK) {
      logFrames = -1;
    }
    leftover->Check(logFrames, path);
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


std::string UtcStamp() {
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &utc);
  return text;
}


// Why a save that can be read cannot be written, in plain words: `what` is the thing not allowed.
std::string WriteRefusal(int code, const std::string& what) {
  if (code == EROFS) return "the save is on a file system that is mounted read-only";
  return "this user may not " + what + " (" + std::strerror(code) + ")";
}

// Finds what the system would refuse about the save path before SQLite does, which would only say
// "unable to open database file". `missing` is set when nothing is there yet. False with the
// reason in `error` when the path cannot hold a save.
bool CheckPath(const std::string& path, bool write, bool& missing, std::string& error,
               std::string* refusal = nullptr) {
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
    const int code = errno;
    error = "could not open save file " + path + ": " + std::strerror(code);
    if (refusal && write && access(path.c_str(), R_OK) == 0) *refusal = WriteRefusal(code, "change " + path);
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

}  // namespace

std::string ColumnText(sqlite3_stmt* statement, int column) {
  const unsigned char* text = sqlite3_column_text(statement, column);
  if (!text) return {};
  return std::string(reinterpret_cast<const char*>(text),
                     static_cast<size_t>(sqlite3_column_bytes(statement, column)));
}

bool Execute(sqlite3* db, const char* sql, std::string& reason) {
  const int rc = ForEachRow(db, sql, nullptr);
  if (rc == SQLITE_DONE) return true;
  reason = ErrorText(db, rc);
  return false;
}

bool Exists(const std::string& path) {
  std::error_code ec;
  return fs::exists(fs::symlink_status(path, ec));
}

std::string ChooseFreeName(const std::string& prefix, bool sideFiles) {
  const std::string base = prefix + UtcStamp();
  for (int n = 1;; ++n) {
    std::string candidate = n == 1 ? base : base + "-" + std::to_string(n);
    bool taken = Exists(candidate);
    for (const char* side : kSideFiles) taken = taken || (sideFiles && Exists(candidate + side));
    if (!taken) return candidate;
  }
}

bool OpenForWrite(const std::string& path, Writable& opened, std::string& error, std::string* refusal) {
  if (path.empty()) {
    error = kNoLocation;
    return false;
  }
  bool missing = false;
  if (!CheckPath(path, true, missing, error, refusal)) return false;

  const fs::path folder = fs::path(path).parent_path();
  if (!folder.empty()) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) {
      error = "could not create the folder " + folder.string() + " for save file " + path + ": " +
              ec.message();
      return false;
    }
  }
  // The write-ahead log and its index are made next to the save, so its folder must take new files.
  const std::string shownFolder = folder.empty() ? std::string(".") : folder.string();
  if (access(shownFolder.c_str(), W_OK | X_OK) != 0) {
    const int code = errno;
    error = "could not open save file " + path + ": cannot create files in its folder: " + std::strerror(code);
    if (refusal && !missing) *refusal = WriteRefusal(code, "create files in the save folder " + shownFolder);
    return false;
  }

  std::string reason;
  LeftoverLog leftover(path);
  sqlite3* db = nullptr;
  const OpenStatus status = OpenWritable(path, db, reason, &leftover);
  if (status == OpenStatus::Failed) {
    error = "could not open save file " + path + ": " + reason;
    return false;
  }
  if (status == OpenStatus::Ok) {
    opened.db = db;
    opened.failure = "could not open save file " + path;
    return true;
  }

  const std::string why = reason;
  const std::string aside = ChooseFreeName(path + ".corrupt-", true);
  if (!MoveAside(path, aside, reason)) {
    error = "save file " + path + " is unreadable (" + why + ") and " + reason;
    return false;
  }
  if (OpenWritable(path, db, reason) == OpenStatus::Ok) {
    opened.db = db;
    opened.warning = "save file " + path + " is unreadable (" + why + "); moved it to " + aside +
                     " and started a fresh save";
    opened.failure = "save file " + path + " was unreadable (" + why + ") and moved to " + aside +
                     ", but a fresh save could not be started";
    return true;
  }
  error = "save file " + path + " was unreadable (" + why + ") and moved to " + aside +
          ", but a fresh save could not be started: " + reason;
  return false;
}

Readable OpenForRead(const std::string& path, sqlite3*& db, std::string& error) {
  db = nullptr;
  if (path.empty()) {
    error = kNoLocation;
    return Readable::Failed;
  }
  bool missing = false;
  if (!CheckPath(path, false, missing, error)) return Readable::Failed;
  if (missing) return Readable::Empty;

  // Without side files the file alone is the whole save: reading it as immutable needs no lock
  // and no -wal or -shm file, so nothing appears next to it (and a read-only folder is fine).
  // With a log or journal, SQLite must see it, and a reader only ever adds the -shm index.
  bool sideFiles = false;
  for (const char* side : {"-wal", "-journal"}) sideFiles = sideFiles || Exists(path + side);
  std::string reason;
  SqliteMemory::Install();
  int rc = sqlite3_open_v2(FileUri(path, sideFiles ? "mode=ro" : "immutable=1").c_str(), &db,
                           SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX, nullptr);
  if (rc != SQLITE_OK) {
    error = "could not read save file " + path + ": " + ErrorText(db, rc);
    sqlite3_close(db);
    return Readable::Failed;
  }
  sqlite3_busy_timeout(db, kBusyTimeoutMs);
  bool hasTable = false;
  const OpenStatus status = Validate(db, reason, hasTable);
  if (status != OpenStatus::Ok || !hasTable) {
    sqlite3_close(db);
    db = nullptr;
  }
  if (status == OpenStatus::Corrupt) {
    error = "save file " + path + " is unreadable (" + reason + "); left it as it is";
    return Readable::Failed;
  }
  if (status == OpenStatus::Failed) {
    error = "could not read save file " + path + ": " + reason;
    return Readable::Failed;
  }
  if (!hasTable) return Readable::Empty;
  return Readable::File;
}

}  // namespace Engine::SaveFile
