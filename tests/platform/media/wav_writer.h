/*
 * Builds small WAV files in memory for tests: calls append chunks in the order they are made,
 * wrong orders included, and Bytes puts the RIFF header in front.
 */
#pragma once

#include <cstdint>
#include <string>

namespace MediaTests {

// The bytes of a WAV file, built chunk by chunk so a test can also break it.
class WavWriter {
public:
  WavWriter& Format(std::uint16_t format, std::uint16_t channels, std::uint32_t rate, std::uint16_t bits,
                    std::uint16_t blockAlign = 0) {
    std::string body;
    Put16(body, format);
    Put16(body, channels);
    Put32(body, rate);
    // Two channels of 16 bits give a block of 4 bytes. One channel of 4 bits would give 0, so such
    // formats pass their own.
    const std::uint16_t block = blockAlign ? blockAlign : static_cast<std::uint16_t>(channels * bits / 8);
    Put32(body, rate * block);
    Put16(body, block);
    Put16(body, bits);
    return Chunk("fmt ", body);
  }
  WavWriter& Data(std::uint32_t bytes, std::uint32_t announced = 0) {
    _chunks += "data";
    Put32(_chunks, announced ? announced : bytes);
    _chunks += std::string(bytes, '\0');
    return *this;
  }
  WavWriter& Chunk(const std::string& id, const std::string& body) {
    _chunks += id;
    Put32(_chunks, static_cast<std::uint32_t>(body.size()));
    _chunks += body;
    // RIFF chunks start at even offsets: the padding byte is written but not counted in the size.
    if (body.size() % 2) _chunks += '\0';
    return *this;
  }
  std::string Bytes() const {
    std::string file = "RIFF";
    // The 4 counts the "WAVE" tag, which belongs to the RIFF size.
    Put32(file, static_cast<std::uint32_t>(_chunks.size() + 4));
    return file + "WAVE" + _chunks;
  }

private:
  static void Put16(std::string& out, std::uint16_t value) {
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>(value >> 8);
  }
  static void Put32(std::string& out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
  }
  std::string _chunks;
};

}  // namespace MediaTests
