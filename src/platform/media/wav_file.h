#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace Engine {

// What the header of a WAV file says about its sound.
struct WavInfo {
  std::uint16_t format = 0;  // 1 integer PCM, 3 floating point
  std::uint16_t channels = 0;
  std::uint32_t sampleRate = 0;  // frames per second
  std::uint16_t bitsPerSample = 0;
  std::uint32_t frames = 0;
  double duration = 0.0;  // seconds
};

// Reads the RIFF/WAVE header of a file: its "fmt " and "data" chunks, other chunks skipped.
// Integer PCM of 8, 16, 24 or 32 bits and 32- or 64-bit floats, also in the extensible form.
// False with `problem` saying what does not fit, to follow "the file": "is not a WAV file (...)",
// "holds encoding 2 ...", "has its \"data\" chunk cut short (...)".
bool ReadWavHeader(const std::filesystem::path& file, WavInfo& info, std::string& problem);

}  // namespace Engine
