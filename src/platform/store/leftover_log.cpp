/*
 * Works out how many committed frames of a write-ahead log recovery can keep, by walking the
 * frames and recomputing their checksum chain. The LeftoverLog constructor takes this reading, and
 * Check later weighs it against the frame count SQLite reports. When committed frames were lost,
 * Check copies the log aside and logs a warning.
 */
#include "platform/store/leftover_log.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <vector>

#include "platform/core/log.h"
#include "platform/store/save_file.h"

namespace Engine::SaveFile {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kWalHeaderSize = 32;
constexpr std::size_t kFrameHeaderSize = 24;

std::uint32_t BigEndian32(const unsigned char* p) {
  return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

std::uint32_t LittleEndian32(const unsigned char* p) {
  return std::uint32_t{p[3]} << 24 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[1]} << 8 | p[0];
}

// SQLite's running log checksum: two sums over 32-bit words taken in pairs, in the word order the
// header's magic gives. `size` is a multiple of 8.
struct Checksum {
  bool bigEndian = true;
  std::uint32_t s1 = 0;
  std::uint32_t s2 = 0;

  void Add(const unsigned char* data, std::size_t size) {
    // Sums wrap modulo 2^32, and s2 takes in the s1 just updated, so the order matters. From zero,
    // words 1, 2 give s1 = 1, s2 = 3; words 3, 4 then give 7 and 14.
    for (std::size_t i = 0; i < size; i += 8) {
      s1 += (bigEndian ? BigEndian32(data + i) : LittleEndian32(data + i)) + s2;
      s2 += (bigEndian ? BigEndian32(data + i + 4) : LittleEndian32(data + i + 4)) + s1;
    }
  }
  bool Matches(const unsigned char* stored) const {
    return s1 == BigEndian32(stored) && s2 == BigEndian32(stored + 4);
  }
};

// The log header: magic, format, page size, checkpoint count, two salts, and a checksum of the
// first 24 bytes. Gives the page size, 0 when the header is unusable.
std::uint32_t SoundHeaderPageSize(const unsigned char* header, Checksum& sum) {
  const std::uint32_t magic = BigEndian32(header);
  if ((magic & ~1u) != 0x377f0682u || BigEndian32(header + 4) != 3007000u) return 0;
  const std::uint32_t pageSize = BigEndian32(header + 8) == 1 ? 65536u : BigEndian32(header + 8);
  // The mask test keeps powers of two: 1000 is in range, but 1000 & 999 is 992, so it is refused.
  if (pageSize < 512 || pageSize > 65536 || (pageSize & (pageSize - 1)) != 0) return 0;
  sum.bigEndian = (magic & 1u) != 0;
  // The caller's sum is left holding the header's result, because the first frame's checksum
  // continues from it.
  sum.Add(header, 24);
  return sum.Matches(header + 24) ? pageSize : 0;
}

}  // namespace

WalClaim ReadWalClaim(const std::string& path) {
  WalClaim claim;
  std::error_code ec;
  const std::uintmax_t size = fs::file_size(path, ec);
  std::ifstream in(path, std::ios::binary);
  unsigned char header[kWalHeaderSize];
  if (ec || size < kWalHeaderSize || !in.read(reinterpret_cast<char*>(header), kWalHeaderSize)) {
    return claim;
  }
  Checksum sum;
  const std::uint32_t pageSize = SoundHeaderPageSize(header, sum);
  if (pageSize == 0) {
    claim.headerDamaged = size > kWalHeaderSize;
    return claim;
  }
  const std::uint64_t frameSize = kFrameHeaderSize + pageSize;
  // Division drops a partly written last frame: with 4096-byte pages a frame takes 4120 bytes, so
  // a file of 8372 bytes holds 2.
  const std::uint64_t frames = (size - kWalHeaderSize) / frameSize;
  std::vector<unsigned char> frame(frameSize);
  bool chainIntact = true;
  for (std::uint64_t i = 0; i < frames; ++i) {
    if (!in.read(reinterpret_cast<char*>(frame.data()), static_cast<std::streamsize>(frameSize))) break;
    if (!std::equal(frame.begin() + 8, frame.begin() + 16, header + 16)) break;
    const bool endsTransaction = BigEndian32(frame.data() + 4) != 0;
    if (chainIntact) {
      sum.Add(frame.data(), 8);
      sum.Add(frame.data() + kFrameHeaderSize, pageSize);
      // Each checksum builds on the one before, so after one failure the chain stays broken; the
      // walk goes on only to count committed frames.
      chainIntact = BigEndian32(frame.data()) != 0 && sum.Matches(frame.data() + 16);
    }
    if (!endsTransaction) continue;
    // If frames 3 and 5 end transactions and frame 4 has a bad checksum, committed ends at 5 and
    // recoverable at 3.
    claim.committed = i + 1;
    if (chainIntact) claim.recoverable = i + 1;
  }
  return claim;
}

LeftoverLog::LeftoverLog(const std::string& savePath) : _log(savePath + "-wal") {
  std::error_code ec;
  // On error file_size returns the largest value, which passes the size test, so ec is tested
  // last.
  if (!fs::is_regular_file(_log, ec) || fs::file_size(_log, ec) <= kWalHeaderSize || ec) return;
  _present = true;
  _claim = ReadWalClaim(_log);
}

void LeftoverLog::Check(int sqliteFrames, const std::string& savePath) {
  if (!_present) return;
  const bool lost = _claim.headerDamaged || _claim.recoverable < _claim.committed;
  // The sign test comes first because -1 cast to unsigned would exceed any claim. With a damaged
  // header committed is 0, so one frame held by SQLite is enough.
  const bool sqliteHasAll = sqliteFrames > 0 && static_cast<std::uint64_t>(sqliteFrames) >= _claim.committed;
  if (!lost || sqliteHasAll) return;

  // Nothing has written to the log since it was found, so it is still as the crash left it.
  const std::string copy = ChooseFreeName(_log + ".damaged-", false);
  std::error_code ec;
  fs::copy_file(_log, copy, ec);
  std::string copyError;
  if (ec) {
    copyError = ec.message();
    std::error_code ignored;
    fs::remove(copy, ignored);  // a short copy of a log would mislead whoever looks at it
  }

  std::string message = "save file " + savePath + ": its write-ahead log " + _log + " is damaged: ";
  if (_claim.headerDamaged) {
    message += "its header is unreadable, so none of its frames could be recovered";
  } else {
    // Without a count from SQLite, the number from the log's own checksums is reported.
    const std::uint64_t recovered = sqliteFrames >= 0 ? static_cast<std::uint64_t>(sqliteFrames) : _claim.recoverable;
    message += "only " + std::to_string(recovered) + " of its " + std::to_string(_claim.committed) +
               " committed frames could be recovered";
  }
  message += " and the last saved changes are missing; ";
  message += copyError.empty() ? "kept a copy of the log as " + copy : "could not keep a copy of the log: " + copyError;
  Diagnostics::Warning(message);
}

}  // namespace Engine::SaveFile
