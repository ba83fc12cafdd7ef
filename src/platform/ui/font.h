#pragma once

#include <array>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace Engine {

// A TrueType font read from a file, for measuring and placing text exactly as the window will
// draw it. Sizes are em sizes in the caller's units (canvas units for labels); every metric
// comes back in the same units.
//
// Fonts are found by name in the font folder: "DejaVuSans" is DejaVuSans.ttf there. The folder
// is $CARDDUEL_FONTS when set, else the system's DejaVu folder. A font that cannot be read is
// reported once as a warning in the engine diagnostics and Find gives none; the texts that use
// it are left out, and the run goes on.
class Font {
public:
  static constexpr const char* DefaultName = "DejaVuSans";

  // The font of this name, read on first use; none when it cannot be read.
  static const Font* Find(const std::string& name);
  // The bold face of a font: NAME-Bold, or the font itself when there is none.
  static const Font* FindBold(const std::string& name);

  static std::filesystem::path Directory();
  // Changes the folder fonts are read from and forgets the fonts read so far.
  static void SetDirectory(std::filesystem::path directory);

  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  const std::string& Name() const { return _name; }

  // Font units to the caller's units at an em size.
  float Scale(float size) const;
  float Ascent(float size) const { return static_cast<float>(_ascent) * Scale(size); }
  // Below the baseline: negative.
  float Descent(float size) const { return static_cast<float>(_descent) * Scale(size); }
  // From one baseline to the next.
  float LineHeight(float size) const { return static_cast<float>(_ascent - _descent + _lineGap) * Scale(size); }
  // How far the pen moves after this character.
  float Advance(char32_t character, float size) const;
  // The adjustment between two characters set next to each other (usually 0 or negative).
  float Kerning(char32_t left, char32_t right, float size) const;
  bool HasGlyph(char32_t character) const;
  // The font file's bytes, for a renderer that rasterises the same glyphs.
  const std::vector<unsigned char>& Data() const { return _data; }

private:
  struct Info;
  Font(std::string name, std::vector<unsigned char> data);
  int GlyphIndex(char32_t character) const;

  std::string _name;
  std::vector<unsigned char> _data;
  std::unique_ptr<Info> _info;
  int _ascent = 0;
  int _descent = 0;
  int _lineGap = 0;
  std::array<int, 128> _asciiGlyph{};
  std::array<int, 128> _asciiAdvance{};
};

}  // namespace Engine
