#include "platform/assets/read_context.h"

namespace Engine {
namespace {

// JSON pointer escaping: "~" becomes "~0" and "/" becomes "~1".
void AppendToken(std::string& pointer, std::string_view token) {
  pointer.push_back('/');
  for (char c : token) {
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

ReadContext::Step::Step(ReadContext& context, std::string_view token)
    : _context(context), _length(context._pointer.size()) {
  AppendToken(context._pointer, token);
}

ReadContext::Step::Step(ReadContext& context, std::size_t index)
    : _context(context), _length(context._pointer.size()) {
  AppendToken(context._pointer, std::to_string(index));
}

std::string NoTemplateMessage(std::string_view name) {
  return "no loaded template named \"" + std::string(name) + "\": its file is missing or has errors of its own";
}

std::string DescribeJson(const Json& value) {
  switch (value.type()) {
    case Json::value_t::null: return "null";
    case Json::value_t::boolean: return value.get<bool>() ? "true" : "false";
    case Json::value_t::string: return "the string \"" + value.get<std::string>() + "\"";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float: return "the number " + value.dump();
    case Json::value_t::array: return "an array";
    case Json::value_t::object: return "an object";
    default: return "a value";
  }
}

}  // namespace Engine
