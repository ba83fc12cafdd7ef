/*
 * Reads TrueType files by name into one cache for the whole program and turns their metrics from
 * font units into the caller's units with stb_truetype. Find fills the cache, failures included,
 * and FindBold uses the same cache under the bold name before falling back to the plain face. The
 * constructor leaves _info null for data it cannot use, and Find drops such a font, so the metric
 * methods rely on _info being there. The cache owns the fonts: SetDirectory destroys them, and
 * pointers given out earlier must not be used afterwards.
 */
#include "platform/ui/font.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>

#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#include <stb/stb_truetype.h>

#include "platform/core/log.h"

namespace Engine {

struct Font::Info {
  stbtt_fontinfo font{};
};

namespace {

constexpr const char* kSystemFonts = "/usr/share/fonts/truetype/dejavu";

struct FontCache {
  std::filesystem::path directory;
  bool directorySet = false;
  // Null for a name that could not be read, so it is reported once.
  std::map<std::string, std::unique_ptr<Font>, std::less<>> fonts;
};

FontCache& Cache() {
  static FontCache cache;
  return cache;
}

}  // namespace

std::filesystem::path Font::Directory() {
  FontCache& cache = Cache();
  if (cache.directorySet) return cache.directory;
  const char* fromEnvironment = std::getenv("CARDDUEL_FONTS");
  // A variable that is set but empty counts as not set.
  return fromEnvironment && *fromEnvironment ? std::filesystem::path(fromEnvironment)
                                             : std::filesystem::path(kSystemFonts);
}

void Font::SetDirectory(std::filesystem::path directory) {
  FontCache& cache = Cache();
  cache.directory = std::move(directory);
  cache.directorySet = true;
  cache.fonts.clear();
}

const Font* Font::Find(const std::string& name) {
  FontCache& cache = Cache();
  // A hit can be null: that name failed before, and the file is not tried again.
  if (auto found = cache.fonts.find(name); found != cache.fonts.end()) return found->second.get();
  std::unique_ptr<Font> font;
  const std::filesystem::path path = Directory() / (name + ".ttf");
  std::ifstream file(path, std::ios::binary);
  std::vector<unsigned char> data((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  if (!file.is_open() || data.empty()) {
    Diagnostics::Warning("font \"" + name + "\" cannot be read from " + path.string() + "; texts in it are left out");
  } else {
    font.reset(new Font(name, std::move(data)));
    if (!font->_info) {
      Diagnostics::Warning("font \"" + name + "\" in " + path.string() +
                           " is not a TrueType font; texts in it are left out");
      font.reset();
    }
  }
  // Taken before the move into the map. The font itself stays at its address when more names are
  // added.
  const Font* result = font.get();
  cache.fonts.emplace(name, std::move(font));
  return result;
}

const Font* Font::FindBold(const std::string& name) {
  // Spelt in a kept string, so a label laid out in play allocates nothing for it (a short
  // string's own room is 10 characters on a 32-bit target).
  thread_local std::string bold;
  bold.assign(name).append("-Bold");
  FontCache& cache = Cache();
  if (auto found = cache.fonts.find(bold); found != cache.fonts.end()) {
    return found->second ? found->second.get() : Find(name);
  }
  // Only look for the bold face when it is there, so a font without one is not reported.
  std::error_code ec;
  // The error code keeps a failed lookup from throwing; it then counts as no bold face.
  if (!std::filesystem::exists(Directory() / (bold + ".ttf"), ec)) {
    // The null entry spares later calls the look at the disk; they go straight to the plain face.
    cache.fonts.emplace(bold, nullptr);
    return Find(name);
  }
  const Font* font = Find(bold);
  return font ? font : Find(name);
}

Font::Font(std::string name, std::vector<unsigned char> data) : _name(std::move(name)), _data(std::move(data)) {
  auto info = std::make_unique<Info>();
  // The stb font info keeps pointing into _data, so these bytes must stay unchanged and in place
  // as long as the font lives.
  const int offset = stbtt_GetFontOffsetForIndex(_data.data(), 0);
  if (offset < 0 || !stbtt_InitFont(&info->font, _data.data(), offset)) return;
  _info = std::move(info);
  stbtt_GetFontVMetrics(&_info->font, &_ascent, &_descent, &_lineGap);
  // Kept in font units, so one table serves every size and plain ASCII text needs no search
  // through the font's character map.
  for (int c = 0; c < 128; ++c) {
    _asciiGlyph[static_cast<std::size_t>(c)] = stbtt_FindGlyphIndex(&_info->font, c);
    int advance = 0;
    int bearing = 0;
    stbtt_GetGlyphHMetrics(&_info->font, _asciiGlyph[static_cast<std::size_t>(c)], &advance, &bearing);
    _asciiAdvance[static_cast<std::size_t>(c)] = advance;
  }
}

Font::~Font() = default;

// In a font of 2048 units per em, size 36 makes an advance of 1024 units come out as 18.
float Font::Scale(float size) const { return stbtt_ScaleForMappingEmToPixels(&_info->font, size); }

int Font::GlyphIndex(char32_t character) const {
  if (character < 128) return _asciiGlyph[character];
  return stbtt_FindGlyphIndex(&_info->font, static_cast<int>(character));
}

// Glyph 0 is the TrueType glyph for a missing character.
bool Font::HasGlyph(char32_t character) const { return GlyphIndex(character) != 0; }

float Font::Advance(char32_t character, float size) const {
  int advance = 0;
  if (character < 128) {
    advance = _asciiAdvance[character];
  } else {
    int bearing = 0;
    stbtt_GetGlyphHMetrics(&_info->font, GlyphIndex(character), &advance, &bearing);
  }
  return static_cast<float>(advance) * Scale(size);
}

float Font::Kerning(char32_t left, char32_t right, float size) const {
  return static_cast<float>(stbtt_GetGlyphKernAdvance(&_info->font, GlyphIndex(left), GlyphIndex(right))) * Scale(size);
}

}  // namespace Engine
