/*
 * Keeps the JSON pointer of a reader's current position and words the messages shared by its
 * callers. A step appends one escaped token to the context's pointer and its destructor cuts the
 * pointer back, so steps have to end in the reverse order of their start, as nested scopes do.
 */
#include "platform/assets/read_context.h"

#include <charconv>

namespace Engine {
namespace {

// JSON pointer escaping: "~" becomes "~0" and "/" becomes "~1". Runs for every field read, so
// plain tokens are copied in one piece.
void AppendToken(std::string& pointer, std::string_view token) {
  pointer.push_back('/');
  std::size_t plain = 0;
  while (plain < token.size() && token[plain] != '~' && token[plain] != '/') ++plain;
  pointer.append(token.substr(0, plain));
  // Only the part from the first special character on goes one character at a time: "a/b" is
  // appended as "/a", then "~1" and "b", giving "/a~1b".
  for (char c : token.substr(plain)) {
    if (c == '~') {
      pointer += "~0";
    } else if (c == '/') {
      pointer += "~1";
    } else {
      pointer.push_back(c);
    }
  }
}

}  // namespace

// The length is taken before the token is appended, since it is what the destructor cuts the
// pointer back to.
ReadContext::Step::Step(ReadContext& context, std::string_view token)
    : _context(context), _length(context._pointer.size()) {
  AppendToken(context._pointer, token);
}

ReadContext::Step::Step(ReadContext& context, std::size_t index) : _context(context), _length(context._pointer.size()) {
  // A 64-bit index has at most 20 digits, so the conversion cannot run out of room.
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, index).ptr;
  AppendToken(context._pointer, std::string_view(digits, static_cast<std::size_t>(end - digits)));
}

std::string ReferenceResolver::MissingTemplateProblem(std::string_view name) const { return NoTemplateMessage(name); }

std::string NoTemplateMessage(std::string_view name) {
  return "no loaded template named \"" + std::string(name) + "\": its file is missing or has errors of its own";
}

std::string DescribeJson(const Json& value) {
  switch (value.type()) {
    case Json::value_t::null: return "null";
    case Json::value_t::boolean: return value.get<bool>() ? "true" : "false";
    case Json::value_t::string: return "the string " + QuoteAuthoredText(value.get_ref<const std::string&>());
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float: return "the number " + value.dump();
    case Json::value_t::array: return "an array";
    case Json::value_t::object: return "an object";
    default: return "a value";
  }
}

}  // namespace Engine
