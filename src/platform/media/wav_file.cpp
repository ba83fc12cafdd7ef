/*
 * Checks a WAV file and works out its length from the header alone, without reading the samples.
 * The path must first prove to be a regular file within the size limit; only then is it opened as
 * a stream and its chunks walked in file order. The walk ends at "data", which needs the block
 * size taken from an earlier "fmt " chunk. On failure `info` may already hold some of the format's
 * values, so callers should use it only after a true result.
 */
#include "platform/media/wav_file.h"

#include <array>
#include <fstream>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/assets/asset_limits.h"

namespace Engine {
namespace {

// Built byte by byte, so the host's byte order does not matter: 44 AC 00 00 (hex) gives 44100.
// Each byte is widened before its shift, as a promoted signed int could overflow at 24 bits.
std::uint32_t Little32(const unsigned char* bytes) {
  return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
         static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}
std::uint16_t Little16(const unsigned char* bytes) { return static_cast<std::uint16_t>(bytes[0] | bytes[1] << 8); }

// A short read counts as a failure, so callers never decode a header that arrived in part.
bool Read(std::ifstream& in, unsigned char* into, std::size_t count) {
  in.read(reinterpret_cast<char*>(into), static_cast<std::streamsize>(count));
  return static_cast<std::size_t>(in.gcount()) == count;
}

constexpr std::uint16_t kPcm = 1;
constexpr std::uint16_t kFloat = 3;
constexpr std::uint16_t kExtensible = 0xFFFE;

// Whether the file is a regular one of a sound's size, looked at without waiting: opening a pipe
// for reading blocks until something writes to it.
bool IsReadableSoundFile(const std::filesystem::path& file, std::string& problem) {
  // O_NONBLOCK is what lets a pipe be opened without a writer, so that fstat can then refuse it by
  // type.
  const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    problem = "cannot be opened";
    return false;
  }
  struct stat opened {};
  const bool looked = ::fstat(fd, &opened) == 0;
  ::close(fd);
  if (!looked || !S_ISREG(opened.st_mode)) {
    problem = "is not a regular file (a folder, device, pipe or socket)";
    return false;
  }
  if (static_cast<std::uintmax_t>(opened.st_size) > kMaxSoundFileBytes) {
    problem = "has " + std::to_string(opened.st_size) + " bytes, more than the " + std::to_string(kMaxSoundFileBytes) +
              " a sound may have";
    return false;
  }
  return true;
}

}  // namespace

bool ReadWavHeader(const std::filesystem::path& file, WavInfo& info, std::string& problem) {
  if (!IsReadableSoundFile(file, problem)) return false;
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    problem = "cannot be opened";
    return false;
  }
  // If the size cannot be had, `ec` stays set and the cut-short checks below are skipped.
  std::error_code ec;
  const auto fileSize = std::filesystem::file_size(file, ec);
  std::array<unsigned char, 12> riff{};
  if (!Read(in, riff.data(), riff.size()) || std::string(riff.begin(), riff.begin() + 4) != "RIFF" ||
      std::string(riff.begin() + 8, riff.end()) != "WAVE") {
    problem = "is not a WAV file (no RIFF/WAVE header)";
    return false;
  }
  bool haveFormat = false;
  std::uint16_t blockAlign = 0;
  for (;;) {
    std::array<unsigned char, 8> chunk{};
    if (!Read(in, chunk.data(), chunk.size())) {
      problem = haveFormat ? "has no \"data\" chunk" : "has no \"fmt \" chunk";
      return false;
    }
    const std::string id(chunk.begin(), chunk.begin() + 4);
    const std::uint32_t size = Little32(chunk.data() + 4);
    const auto at = static_cast<std::uintmax_t>(in.tellg());
    // The sum is made in the wide type, so a size near 4 GiB does not wrap at 32 bits. "data" is
    // left to its own branch, which also checks the order of the chunks.
    if (!ec && at + size > fileSize && id != "data") {
      problem = "has its \"" + id + "\" chunk cut short";
      return false;
    }
    if (id == "fmt ") {
      std::array<unsigned char, 40> body{};
      // Reads at most 40 bytes of the body; what a shorter chunk lacks stays zero.
      if (size < 16 || !Read(in, body.data(), std::min<std::size_t>(size, body.size()))) {
        problem = "has a \"fmt \" chunk that is too short";
        return false;
      }
      info.format = Little16(body.data());
      info.channels = Little16(body.data() + 2);
      info.sampleRate = Little32(body.data() + 4);
      blockAlign = Little16(body.data() + 12);
      info.bitsPerSample = Little16(body.data() + 14);
      // The extensible form keeps the real encoding in the first two bytes of its subformat, at
      // offset 24, hence the 26 bytes needed. A shorter chunk keeps 0xFFFE and is refused below.
      if (info.format == kExtensible && size >= 26) info.format = Little16(body.data() + 24);
      const bool pcm = info.format == kPcm && (info.bitsPerSample == 8 || info.bitsPerSample == 16 ||
                                               info.bitsPerSample == 24 || info.bitsPerSample == 32);
      const bool floats = info.format == kFloat && (info.bitsPerSample == 32 || info.bitsPerSample == 64);
      if (!pcm && !floats) {
        problem = "holds encoding " + std::to_string(info.format) + " at " + std::to_string(info.bitsPerSample) +
                  " bits; expected PCM (8, 16, 24 or 32 bits) or floats (32 or 64 bits)";
        return false;
      }
      // 16-bit stereo needs a block of 2 * (16 / 8) = 4 bytes. Passing this also means the block
      // is not zero, which the division in the "data" branch relies on.
      if (info.channels == 0 || info.sampleRate == 0 || blockAlign != info.channels * (info.bitsPerSample / 8)) {
        problem = "has a \"fmt \" chunk that does not add up (channels " + std::to_string(info.channels) + ", rate " +
                  std::to_string(info.sampleRate) + ", block " + std::to_string(blockAlign) + ")";
        return false;
      }
      haveFormat = true;
      // Seeks from the start of the body, since less than all of it may have been read. Chunks are
      // padded to an even length: a size of 17 moves on by 18.
      in.seekg(static_cast<std::streamoff>(at + size + (size & 1u)));
    } else if (id == "data") {
      if (!haveFormat) {
        problem = "has its \"data\" chunk before the \"fmt \" chunk";
        return false;
      }
      if (!ec && at + size > fileSize) {
        problem = "has its \"data\" chunk cut short (" + std::to_string(size) + " bytes announced, " +
                  std::to_string(fileSize - at) + " there)";
        return false;
      }
      // A trailing partial frame is dropped: 10 bytes in blocks of 4 give 2 frames.
      info.frames = size / blockAlign;
      info.duration = static_cast<double>(info.frames) / info.sampleRate;
      return true;
    } else {
      in.seekg(static_cast<std::streamoff>(at + size + (size & 1u)));
    }
  }
}

}  // namespace Engine
