/*
 * Turns UTF-8 text, with or without tags, into characters that each carry an index into a list of
 * styles. ParseStyledText decodes the whole text first, then walks it once with a stack of open
 * tags, whose top gives the style of the next character. A tag that is understood leaves no
 * character behind; whatever is not understood stays as text. The output buffers and the stack are
 * emptied rather than freed, so later parses reuse their room.
 */
#include "platform/ui/rich_text.h"

#include <charconv>
#include <cmath>
#include <optional>

#include "platform/assets/hex_colour.h"
#include "platform/core/number_text.h"

namespace Engine {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

std::optional<Color> ParseColor(std::string_view value) {
  struct Named {
    const char* name;
    Color color;
  };
  static const Named kNames[] = {
      {"black", {0, 0, 0, 1}},       {"white", {1, 1, 1, 1}},   {"red", {1, 0, 0, 1}},
      {"green", {0, 1, 0, 1}},       {"blue", {0, 0, 1, 1}},    {"yellow", {1, 0.92f, 0.016f, 1}},
      {"cyan", {0, 1, 1, 1}},        {"magenta", {1, 0, 1, 1}}, {"grey", {0.5f, 0.5f, 0.5f, 1}},
      {"orange", {1, 0.647f, 0, 1}},
  };
  for (const Named& named : kNames) {
    if (value == named.name) return named.color;
  }
  if (const std::optional<Color32> hex = ParseHexColour(value)) return ToColor(*hex);
  return std::nullopt;
}

std::optional<float> ParseSize(std::string_view value) {
  float size = 0.0f;
  const auto [ptr, ec] = Engine::FromChars(value.data(), value.data() + value.size(), size);
  // The number must fill the whole value, so "12px" is refused, as are zero, negative and infinite
  // sizes.
  if (ec != std::errc() || ptr != value.data() + value.size() || !std::isfinite(size) || size <= 0.0f) {
    return std::nullopt;
  }
  return size;
}

enum class TagKind { Bold, Color, Size };

}  // namespace

std::u32string DecodeUtf8(std::string_view text) {
  std::u32string out;
  DecodeUtf8(text, out);
  return out;
}

void DecodeUtf8(std::string_view text, std::u32string& out) {
  out.clear();
  // Each byte yields at most one character, so this is room enough.
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    // The high bits of the first byte give the length: 0xE2 is 1110 0010, so 3. A continuation
    // byte such as 0x82 gives 0 and is replaced.
    int length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
    if (length == 0 || i + static_cast<std::size_t>(length) > text.size()) {
      out.push_back(kReplacement);
      ++i;
      continue;
    }
    // The bytes E2 82 AC start as 0x2, become 0x82 and end as 0x20AC, six bits joining at each
    // step.
    char32_t value = length == 1 ? lead : lead & (0x7F >> length);
    bool valid = true;
    for (int k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
      if ((next & 0xC0) != 0x80) {
        valid = false;
        break;
      }
      value = (value << 6) | (next & 0x3F);
    }
    if (!valid || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
      out.push_back(kReplacement);
      // Only one byte is skipped, so a valid character right after a broken sequence is still
      // read.
      ++i;
      continue;
    }
    out.push_back(value);
    i += static_cast<std::size_t>(length);
  }
}

void ParseStyledText(std::string_view text, const TextStyle& base, bool rich, StyledText& out) {
  out.styles.clear();
  out.characters.clear();
  out.styles.push_back(base);
  DecodeUtf8(text, out.decoded);
  const std::u32string& characters = out.decoded;
  // The open tags, innermost last, each with the style in force after it.
  struct Open {
    TagKind kind;
    std::uint16_t style;
  };
  // Tags nest a few deep at most; the room is kept between parses.
  thread_local std::vector<Open> open;
  open.clear();
  auto current = [&]() -> std::uint16_t { return open.empty() ? 0 : open.back().style; };
  auto push = [&](TagKind kind, const TextStyle& style) {
    // Equal styles share one index: in "<b>a</b><b>b</b>" both letters get index 1. TextLabel
    // compares indices to decide whether two neighbours are kerned.
    std::uint16_t index = 0;
    while (index < out.styles.size() && !(out.styles[index] == style)) ++index;
    if (index == out.styles.size()) out.styles.push_back(style);
    open.push_back({kind, index});
  };

  for (std::size_t i = 0; i < characters.size(); ++i) {
    const char32_t c = characters[i];
    if (rich && c == U'<') {
      const std::size_t close = characters.find(U'>', i + 1);
      if (close != std::u32string::npos) {
        std::string tag;
        bool ascii = true;
        for (std::size_t k = i + 1; k < close; ++k) {
          // The cast below keeps only the low byte, so U+0162 would turn into "b" and pass for a
          // tag; ascii rules that out.
          if (characters[k] >= 0x80) ascii = false;
          tag.push_back(static_cast<char>(characters[k]));
        }
        bool taken = false;
        if (ascii) {
          // This refers into the list that push may grow, so each branch copies the style before
          // it calls push.
          const TextStyle& style = out.styles[current()];
          if (tag == "b") {
            TextStyle bold = style;
            bold.bold = true;
            push(TagKind::Bold, bold);
            taken = true;
          } else if (tag.starts_with("color=")) {
            if (auto color = ParseColor(std::string_view(tag).substr(6))) {
              TextStyle coloured = style;
              coloured.color = *color;
              push(TagKind::Color, coloured);
              taken = true;
            }
          } else if (tag.starts_with("size=")) {
            if (auto size = ParseSize(std::string_view(tag).substr(5))) {
              TextStyle sized = style;
              sized.size = *size;
              push(TagKind::Size, sized);
              taken = true;
            }
          } else if (tag == "/b" || tag == "/color" || tag == "/size") {
            const TagKind kind = tag == "/b" ? TagKind::Bold : tag == "/color" ? TagKind::Color : TagKind::Size;
            // Only the innermost tag can be closed: in "<b><size=20>x</b>" the closing tag stays
            // as text and both styles remain in force.
            if (!open.empty() && open.back().kind == kind) {
              open.pop_back();
              taken = true;
            }
          }
        }
        if (taken) {
          // The loop's own step then moves past the closing bracket.
          i = close;
          continue;
        }
      }
    }
    // A bracket that opens no tag is kept alone and reading goes on right behind it, so in "<x
    // <b>" the <b> still works.
    out.characters.push_back({c, current()});
  }
}

}  // namespace Engine
