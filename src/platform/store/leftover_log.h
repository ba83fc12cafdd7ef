#pragma once

#include <cstdint>
#include <string>

namespace Engine::SaveFile {

// What a write-ahead log file holds, from its own bytes.
struct WalClaim {
  bool headerDamaged = false;    // the file holds more than a header, but the header is unusable
  std::uint64_t committed = 0;   // frames up to the last one of its generation that ends a transaction
  std::uint64_t recoverable = 0;  // the same, counting only frames before the first bad checksum
};

// Reads the frames of the log's current generation (frame salts equal to the header's). Frames
// after the last transaction's end are a write a crash cut short, or an older generation left by a
// checkpoint; recovery rightly drops both. Recovery also stops at the first frame whose checksum
// fails, and the transactions the log marks as ended beyond it are lost.
WalClaim ReadWalClaim(const std::string& path);

// The write-ahead log found next to a save before opening it for writing. A log that lost
// committed frames is copied aside as "<log>.damaged-<UTC time>" and reported; the copy is taken
// before the first write, which would reuse the log and overwrite the frames recovery left out.
// An intact log leaves nothing behind, however the open ends (a kill, a full disk).
class LeftoverLog {
public:
  // Reads the log's frames; nothing is written.
  explicit LeftoverLog(const std::string& savePath);

  // Call once the save is open and checked, before anything is written. `sqliteFrames` is the
  // number of frames SQLite holds from the log, or -1 when it could not say (a failed checkpoint
  // on a full disk): a log another connection is still writing can look torn to ReadWalClaim, and
  // SQLite holding every committed frame settles it.
  void Check(int sqliteFrames, const std::string& savePath);

private:
  std::string _log;
  WalClaim _claim;
  bool _present = false;
};

}  // namespace Engine::SaveFile
