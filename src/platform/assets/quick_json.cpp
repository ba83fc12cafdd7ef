#include "platform/assets/quick_json.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/core/number_text.h"

namespace Engine::internal {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A recursive descent over the text. Every function returns false as soon as the text leaves the
// subset it handles; nothing is reported, the general parser takes over.
class QuickReader {
public:
  // The scratch lists exist for every depth up front: a deeper level must not move a shallower
  // level's list while it is being filled.
  explicit QuickReader(std::string_view text)
      : _at(text.data()),
        _end(text.data() + text.size()),
        _members(kQuickJsonDepth),
        _keys(kQuickJsonDepth),
        _items(kQuickJsonDepth) {}

  bool Document(Json& out) {
    SkipSpace();
    if (!Value(out, 0)) return false;
    SkipSpace();
    return _at == _end;
  }

private:
  void SkipSpace() {
    while (_at < _end && (*_at == ' ' || *_at == '\n' || *_at == '\r' || *_at == '\t')) ++_at;
  }

  bool Value(Json& out, int depth) {
    if (_at == _end) return false;
    switch (*_at) {
      case '{': return Object(out, depth + 1);
      case '[': return Array(out, depth + 1);
      case '"': {
        std::string_view text;
        if (!String(text)) return false;
        out = std::string(text);
        return true;
      }
      case 't': return Literal("true", out, Json(true));
      case 'f': return Literal("false", out, Json(false));
      case 'n': return Literal("null", out, Json(nullptr));
      default: return Number(out);
    }
  }

  bool Literal(std::string_view word, Json& out, Json value) {
    if (static_cast<std::size_t>(_end - _at) < word.size() || std::string_view(_at, word.size()) != word) return false;
    _at += word.size();
    out = std::move(value);
    return true;
  }

  // Members and items are gathered in a scratch list per depth, reused for the whole document,
  // and then moved into a container of the exact size: one allocation per container instead of
  // one per growth step.
  bool Object(Json& out, int depth) {
    if (depth > kQuickJsonDepth) return false;
    ++_at;
    std::vector<Member>& members = _members[static_cast<std::size_t>(depth) - 1];
    std::unordered_map<std::string, std::size_t>& keys = _keys[static_cast<std::size_t>(depth) - 1];
    bool indexed = false;
    members.clear();
    SkipSpace();
    if (_at < _end && *_at == '}') {
      ++_at;
      out = Json::object();
      return true;
    }
    while (true) {
      SkipSpace();
      std::string_view key;
      if (_at == _end || *_at != '"' || !String(key)) return false;
      SkipSpace();
      if (_at == _end || *_at != ':') return false;
      ++_at;
      SkipSpace();
      // As the general parser does: a repeated key keeps its first place and takes the last value.
      // A few keys are compared in turn; past that they are looked up, so an object of a million
      // keys is not a million squared comparisons.
      Member* member = nullptr;
      if (!indexed && members.size() < kComparedKeys) {
        for (Member& earlier : members) {
          if (earlier.first == key) member = &earlier;
        }
      } else {
        if (!indexed) {
          keys.clear();
          for (std::size_t i = 0; i < members.size(); ++i) keys.emplace(members[i].first, i);
          indexed = true;
        }
        const auto [found, added] = keys.try_emplace(std::string(key), members.size());
        if (!added) member = &members[found->second];
      }
      if (!member) member = &members.emplace_back(std::string(key), Json());
      if (!Value(member->second, depth)) return false;
      SkipSpace();
      if (_at == _end) return false;
      if (*_at == ',') {
        ++_at;
        continue;
      }
      if (*_at != '}') return false;
      ++_at;
      break;
    }
    out = Json::object();
    auto& object = static_cast<Json::object_t::Container&>(out.get_ref<Json::object_t&>());
    object.reserve(members.size());
    for (Member& member : members) object.emplace_back(std::move(member.first), std::move(member.second));
    members.clear();
    return true;
  }

  bool Array(Json& out, int depth) {
    if (depth > kQuickJsonDepth) return false;
    ++_at;
    std::vector<Json>& items = _items[static_cast<std::size_t>(depth) - 1];
    items.clear();
    SkipSpace();
    if (_at < _end && *_at == ']') {
      ++_at;
      out = Json::array();
      return true;
    }
    while (true) {
      SkipSpace();
      if (!Value(items.emplace_back(), depth)) return false;
      SkipSpace();
      if (_at == _end) return false;
      if (*_at == ',') {
        ++_at;
        continue;
      }
      if (*_at != ']') return false;
      ++_at;
      break;
    }
    out = Json::array_t(std::make_move_iterator(items.begin()), std::make_move_iterator(items.end()));
    items.clear();
    return true;
  }

  // The grammar -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)?. Integers without a sign are
  // unsigned, with one signed; an integer beyond 64 bits, a fraction or an exponent makes a double.
  bool Number(Json& out) {
    const char* start = _at;
    const bool negative = *_at == '-';
    if (negative) ++_at;
    if (_at == _end || !IsDigit(*_at)) return false;
    if (*_at == '0') {
      ++_at;
    } else {
      while (_at < _end && IsDigit(*_at)) ++_at;
    }
    bool isFloat = false;
    if (_at < _end && *_at == '.') {
      isFloat = true;
      ++_at;
      if (_at == _end || !IsDigit(*_at)) return false;
      while (_at < _end && IsDigit(*_at)) ++_at;
    }
    if (_at < _end && (*_at == 'e' || *_at == 'E')) {
      isFloat = true;
      ++_at;
      if (_at < _end && (*_at == '+' || *_at == '-')) ++_at;
      if (_at == _end || !IsDigit(*_at)) return false;
      while (_at < _end && IsDigit(*_at)) ++_at;
    }
    if (!isFloat) {
      if (negative) {
        std::int64_t value = 0;
        if (std::from_chars(start, _at, value).ec == std::errc()) {
          out = value;
          return true;
        }
      } else {
        std::uint64_t value = 0;
        if (std::from_chars(start, _at, value).ec == std::errc()) {
          out = value;
          return true;
        }
      }
    }
    // Out of range (either way, also below the smallest double) is left to the general parser.
    double value = 0.0;
    if (FromChars(start, _at, value).ec != std::errc() || !std::isfinite(value)) return false;
    out = value;
    return true;
  }

  // The text of a string: a view of the file where it has no escapes, else of the buffer.
  bool String(std::string_view& text) {
    ++_at;
    const char* start = _at;
    bool escaped = false;
    while (true) {
      if (_at == _end) return false;
      const auto c = static_cast<unsigned char>(*_at);
      if (c == '"') break;
      if (c < 0x20) return false;
      if (c == '\\') {
        if (!escaped) _buffer.assign(start, _at);
        escaped = true;
        if (!Escape()) return false;
        continue;
      }
      const char* from = _at;
      if (c >= 0x80 && !Utf8Sequence()) return false;
      if (c < 0x80) ++_at;
      if (escaped) _buffer.append(from, _at);
    }
    text = escaped ? std::string_view(_buffer) : std::string_view(start, static_cast<std::size_t>(_at - start));
    ++_at;
    return true;
  }

  bool Escape() {
    ++_at;
    if (_at == _end) return false;
    char plain = 0;
    switch (*_at) {
      case '"': plain = '"'; break;
      case '\\': plain = '\\'; break;
      case '/': plain = '/'; break;
      case 'b': plain = '\b'; break;
      case 'f': plain = '\f'; break;
      case 'n': plain = '\n'; break;
      case 'r': plain = '\r'; break;
      case 't': plain = '\t'; break;
      default: return false;  // "\u" and anything unknown
    }
    _buffer.push_back(plain);
    ++_at;
    return true;
  }

  // One well-formed UTF-8 sequence of two to four bytes: no overlong forms, no surrogates, nothing
  // above U+10FFFF.
  bool Utf8Sequence() {
    const auto lead = static_cast<unsigned char>(*_at);
    int continuation = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
      continuation = 1;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      continuation = 2;
      if (lead == 0xE0) low = 0xA0;
      if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      continuation = 3;
      if (lead == 0xF0) low = 0x90;
      if (lead == 0xF4) high = 0x8F;
    } else {
      return false;
    }
    if (_end - _at <= continuation) return false;
    for (int i = 1; i <= continuation; ++i) {
      const auto byte = static_cast<unsigned char>(_at[i]);
      if (byte < (i == 1 ? low : 0x80) || byte > (i == 1 ? high : 0xBF)) return false;
    }
    _at += continuation + 1;
    return true;
  }

  using Member = std::pair<std::string, Json>;

  const char* _at;
  const char* _end;
  std::string _buffer;
  static constexpr std::size_t kComparedKeys = 16;
  std::vector<std::vector<Member>> _members;
  std::vector<std::unordered_map<std::string, std::size_t>> _keys;  // of the members, once there are many  // by depth
  std::vector<std::vector<Json>> _items;      // by depth
};

}  // namespace

std::optional<Json> ParseJsonQuickly(std::string_view text) {
  Json document;
  QuickReader reader(text);
  if (!reader.Document(document)) return std::nullopt;
  return document;
}

}  // namespace Engine::internal
