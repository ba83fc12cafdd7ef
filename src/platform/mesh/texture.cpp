/*
 * Builds shared, read-only textures from a PNG file or from plain colours. Loading reads the file
 * under a byte limit, compares the header's dimensions with the side limit, and only then decodes;
 * each of these steps can fill the error text and return null. The generated textures skip all
 * that and go straight to the constructor.
 */
#include "platform/mesh/texture.h"

#include <algorithm>

#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#include <stb_image.h>
#pragma GCC diagnostic pop

#include "platform/assets/asset_limits.h"
#include "platform/assets/json_file.h"

namespace Engine {

Texture::Texture(int width, int height, std::vector<Color32> pixels, std::string name)
    : _width(width), _height(height), _pixels(std::move(pixels)), _name(std::move(name)) {}

std::shared_ptr<const Texture> Texture::LoadPng(const std::filesystem::path& file, std::string& error) {
  std::string problem;
  const std::optional<std::string> text = ReadFileText(file, problem, kMaxImageFileBytes);
  if (!text) {
    error = "the image file " + file.string() + ": " + problem;
    return nullptr;
  }
  const auto* bytes = reinterpret_cast<const stbi_uc*>(text->data());
  const int length = static_cast<int>(text->size());
  int width = 0, height = 0, channels = 0;
  // The header says how big the picture is: a small file may unpack to gigabytes.
  if (stbi_info_from_memory(bytes, length, &width, &height, &channels) &&
      (width > kMaxImageSide || height > kMaxImageSide)) {
    error = "an image of " + std::to_string(width) + " x " + std::to_string(height) + " pixels, more than the " +
            std::to_string(kMaxImageSide) + " x " + std::to_string(kMaxImageSide) + " a texture may be: " +
            file.string();
    return nullptr;
  }
  // The final 4 forces RGBA output whatever the file holds, which the stride of 4 in the copy loop
  // relies on; `channels` receives the file's own count.
  stbi_uc* data = stbi_load_from_memory(bytes, length, &width, &height, &channels, 4);
  // An unreadable header passes the size check above, so its failure is reported here.
  if (!data) {
    error = "not a PNG image (" + std::string(stbi_failure_reason()) + "): " + file.string();
    return nullptr;
  }
  std::vector<Color32> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  for (std::size_t i = 0; i < pixels.size(); ++i) {
    pixels[i] = {data[4 * i], data[4 * i + 1], data[4 * i + 2], data[4 * i + 3]};
  }
  stbi_image_free(data);
  return std::make_shared<const Texture>(width, height, std::move(pixels), file.filename().string());
}

std::shared_ptr<const Texture> Texture::Solid(const Color32& color) {
  return std::make_shared<const Texture>(1, 1, std::vector<Color32>{color}, "solid");
}

std::shared_ptr<const Texture> Texture::Checker(const Color32& a, const Color32& b, int cells) {
  // At most 256 cells gives a side of 2048, so `size * size` is 4194304 and fits an int; zero or
  // negative becomes one cell.
  const int count = std::clamp(cells, 1, 256);
  const int size = count * 8;
  std::vector<Color32> pixels(static_cast<std::size_t>(size * size));
  for (int y = 0; y < size; ++y) {
    // Pixel (8, 0) gives 1 + 0, odd, so `b`; (8, 8) gives 2, so `a`, as in the top left corner.
    for (int x = 0; x < size; ++x) pixels[static_cast<std::size_t>(y * size + x)] = ((x / 8 + y / 8) % 2) ? b : a;
  }
  return std::make_shared<const Texture>(size, size, std::move(pixels), "checker");
}

}  // namespace Engine
