#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/math.h"

namespace Engine {

// An image in memory: RGBA, 8 bits a channel, rows from the top. Shared between materials and
// never changed once made.
class Texture {
public:
  Texture(int width, int height, std::vector<Color32> pixels, std::string name);

  int Width() const { return _width; }
  int Height() const { return _height; }
  const std::vector<Color32>& Pixels() const { return _pixels; }
  const Color32& Pixel(int x, int y) const { return _pixels[static_cast<std::size_t>(y * _width + x)]; }
  // Where it came from: the file's path below the asset root, or what made it.
  const std::string& Name() const { return _name; }

  // Reads a PNG file. None, with `error` saying why, when it is missing, not a regular file, not a
  // PNG image, or past the limits of asset_limits.h (checked before it is unpacked).
  static std::shared_ptr<const Texture> LoadPng(const std::filesystem::path& file, std::string& error);
  // Generated in code: one colour, or a checkerboard of `cells` × `cells` squares of 8 pixels.
  static std::shared_ptr<const Texture> Solid(const Color32& color);
  static std::shared_ptr<const Texture> Checker(const Color32& a, const Color32& b, int cells);

private:
  int _width;
  int _height;
  std::vector<Color32> _pixels;
  std::string _name;
};

}  // namespace Engine
