#include "platform/trace/trace.h"

#include <algorithm>
#include <cassert>
#include <charconv>
#include <cmath>
#include <memory>
#include <ostream>
#include <stdexcept>

#include "platform/core/number_text.h"
#include "platform/core/runtime.h"

namespace Engine {
namespace {

// Hands a JSON writer's output to the line being built.
class LineOutput final : public nlohmann::detail::output_adapter_protocol<char> {
public:
  void write_character(char c) override { line->push_back(c); }
  void write_characters(const char* text, std::size_t length) override { line->append(text, length); }
  std::string* line = nullptr;
};

struct TraceState {
  std::ostream* out = nullptr;
  std::string buffer;
  // One JSON writer for the run's documents: each made afresh sets up a buffer of its own.
  std::shared_ptr<LineOutput> documentOutput = std::make_shared<LineOutput>();
  nlohmann::detail::serializer<Json> documents{documentOutput, ' ', Json::error_handler_t::replace};
};

TraceState& State() {
  static TraceState state;
  return state;
}

// A long frame must not hold the whole trace in memory.
constexpr std::size_t kFlushAbove = 1 << 20;

void AppendString(std::string& line, std::string_view text) {
  // Keys, kinds and most values are plain ASCII and go in as they are; the rest goes through the
  // library's writer, which escapes and replaces broken UTF-8, so every line stays valid JSON.
  const bool plain =
      std::all_of(text.begin(), text.end(), [](char c) { return c >= 0x20 && c < 0x7f && c != '"' && c != '\\'; });
  if (plain) {
    line += '"';
    line += text;
    line += '"';
    return;
  }
  line += Json(std::string(text)).dump(-1, ' ', false, Json::error_handler_t::replace);
}

// Shortest form that reads back as the same value; NaN and infinities have no JSON form.
template <class F>
void AppendFloat(std::string& line, F value) {
  if (!std::isfinite(value)) {
    line += "null";
    return;
  }
  char text[64];
  const auto result = ToShortestChars(std::begin(text), std::end(text), value);
  line.append(text, result.ptr);
}

template <class I>
void AppendInteger(std::string& line, I value) {
  char text[32];
  const auto result = std::to_chars(std::begin(text), std::end(text), value);
  line.append(text, result.ptr);
}

void AppendFloats(std::string& line, const float* values, std::size_t count) {
  line += '[';
  for (std::size_t i = 0; i < count; ++i) {
    if (i > 0) line += ',';
    AppendFloat(line, values[i]);
  }
  line += ']';
}

}  // namespace

void TraceValue::AppendTo(std::string& line) const {
  switch (_kind) {
    case Kind::Bool:
      line += _scalar.boolean ? "true" : "false";
      return;
    case Kind::Signed:
      AppendInteger(line, _scalar.signedNumber);
      return;
    case Kind::Unsigned:
      AppendInteger(line, _scalar.unsignedNumber);
      return;
    case Kind::Float:
      AppendFloat(line, _scalar.single);
      return;
    case Kind::Double:
      AppendFloat(line, _scalar.number);
      return;
    case Kind::Text:
      AppendString(line, _text);
      return;
    case Kind::Pair:
      AppendFloats(line, &(*static_cast<const Vector2*>(_pointer))[0], 2);
      return;
    case Kind::Triple:
      AppendFloats(line, &(*static_cast<const Vector3*>(_pointer))[0], 3);
      return;
    case Kind::Document: {
      // Compact, as Json::dump(-1, ' ', false, replace) writes it.
      TraceState& state = State();
      state.documentOutput->line = &line;
      state.documents.dump(*static_cast<const Json*>(_pointer), false, false, 0);
      state.documentOutput->line = nullptr;
      return;
    }
    case Kind::NamedTexts: {
      const auto& texts = *static_cast<const NamedTexts*>(_pointer);
      line += '{';
      bool first = true;
      for (auto at = texts.begin(); at != texts.end(); ++at) {
        const auto named = [&at](const auto& text) { return text.first == at->first; };
        if (std::any_of(texts.begin(), at, named)) continue;  // written in its first place
        const auto last = std::find_if(texts.rbegin(), texts.rend(), named);
        if (!first) line += ',';
        first = false;
        AppendString(line, at->first);
        line += ':';
        AppendString(line, last->second);
      }
      line += '}';
      return;
    }
  }
}

void Trace::WriteLine(std::string_view kind, std::initializer_list<TraceField> fields) {
  std::int64_t frame = 0;
  double time = 0.0;
  if (Runtime::Exists()) {
    const Clock& clock = Runtime::Current().GetClock();
    frame = clock.frameCount;
    time = clock.gameTime;
  }
  std::string& line = State().buffer;
  line += "{\"frame\":";
  AppendInteger(line, frame);
  line += ",\"time\":";
  char text[64];
  const auto result = ToFixedChars(std::begin(text), std::end(text), time, 6);
  line.append(text, result.ptr);
  line += ",\"kind\":";
  AppendString(line, kind);
  for (const TraceField& field : fields) {
    assert(field.key != "frame" && field.key != "time" && field.key != "kind" && "every line has these already");
    line += ',';
    AppendString(line, field.key);
    line += ':';
    field.value.AppendTo(line);
  }
  line += "}\n";
  if (line.size() > kFlushAbove) Flush();
}

void Trace::Flush() {
  TraceState& state = State();
  if (!state.out || state.buffer.empty()) return;
  state.out->write(state.buffer.data(), static_cast<std::streamsize>(state.buffer.size()));
  state.out->flush();
  state.buffer.clear();
}

TraceSession::TraceSession(std::ostream& out) {
  TraceState& state = State();
  if (state.out) throw std::logic_error("only one trace session may be open at a time");
  state.out = &out;
  state.buffer.clear();
  // Room for a busy frame's lines, so writing them does not grow the buffer in play.
  constexpr std::size_t kBufferRoom = 1 << 16;
  state.buffer.reserve(kBufferRoom);
  Trace::s_on = true;
}

TraceSession::~TraceSession() {
  Trace::Flush();
  Trace::s_on = false;
  State().out = nullptr;
}

bool TraceSession::Good() const { return State().out && State().out->good(); }

}  // namespace Engine
