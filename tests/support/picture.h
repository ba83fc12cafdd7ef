#pragma once

#include <cstddef>
#include <string>
#include <vector>

// Each test program that reads pictures keeps its own copy of the reader.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>

namespace TestSupport {

// A PNG the program wrote (a screenshot), as 8-bit RGBA rows from the top.
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<unsigned char> rgba;

  // x from the left, y from the bottom, as the screen counts.
  const unsigned char* At(int x, int y) const {
    const std::size_t row = static_cast<std::size_t>(height - 1 - y);
    return &rgba[(row * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4];
  }
};

// Empty when the file is missing or is no picture.
inline Picture LoadPicture(const std::string& file) {
  Picture picture;
  int channels = 0;
  unsigned char* data = stbi_load(file.c_str(), &picture.width, &picture.height, &channels, 4);
  if (data == nullptr) return {};
  picture.rgba.assign(data, data + static_cast<std::size_t>(picture.width) * picture.height * 4);
  stbi_image_free(data);
  return picture;
}

}  // namespace TestSupport
