/*
 * Encodes RGBA pixels to PNG in memory, then writes the bytes to a file. Encoding comes first
 * because opening truncates the file, so a failed encode leaves an existing one untouched.
 * Failures return false with the reason in error.
 */
#include <cerrno>
#include <cstring>

#include "platform/render/renderer.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb_image_write.h>

#include <fstream>

namespace Engine {
namespace {

void AppendBytes(void* context, void* data, int size) {
  auto* bytes = static_cast<std::vector<std::uint8_t>*>(context);
  const auto* begin = static_cast<const std::uint8_t*>(data);
  bytes->insert(bytes->end(), begin, begin + size);
}

}  // namespace

bool WritePng(const std::filesystem::path& file, int width, int height, const std::vector<std::uint8_t>& rgba,
              std::string& error) {
  // Widened before multiplying so large sizes cannot overflow int; a 2 by 3 picture needs exactly
  // 24 bytes.
  if (width <= 0 || height <= 0 || rgba.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4) {
    error = "no picture to write";
    return false;
  }
  std::vector<std::uint8_t> bytes;
  if (stbi_write_png_to_func(AppendBytes, &bytes, width, height, 4, rgba.data(), width * 4) == 0) {
    error = "the PNG could not be encoded";
    return false;
  }
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  if (!out) {
    error = std::string("cannot write ") + file.string() + ": " + std::strerror(errno);
    return false;
  }
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // Closing flushes buffered bytes, so a late write failure shows in the check below.
  out.close();
  if (out.fail()) {
    error = "could not write all of " + file.string();
    return false;
  }
  return true;
}

}  // namespace Engine
