#pragma once

#include <concepts>
#include <cstdint>
#include <initializer_list>
#include <iosfwd>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/assets/json.h"
#include "platform/core/math.h"

namespace Engine {

// One field value of a trace line. It only points at the caller's value, which must live for the
// call, so building a line's fields costs next to nothing while the trace is off.
class TraceValue {
public:
  TraceValue(bool value) : _kind(Kind::Bool) { _scalar.boolean = value; }
  template <std::integral I>
  requires(!std::same_as<I, bool>) TraceValue(I value) {
    if constexpr (std::signed_integral<I>) {
      _kind = Kind::Signed;
      _scalar.signedNumber = value;
    } else {
      _kind = Kind::Unsigned;
      _scalar.unsignedNumber = value;
    }
  }
  TraceValue(float value) : _kind(Kind::Float) { _scalar.single = value; }
  TraceValue(double value) : _kind(Kind::Double) { _scalar.number = value; }
  TraceValue(const char* text) : _kind(Kind::Text), _text(text) {}
  TraceValue(std::string_view text) : _kind(Kind::Text), _text(text) {}
  TraceValue(const std::string& text) : _kind(Kind::Text), _text(text) {}
  // Written as [x, y] and [x, y, z].
  TraceValue(const Vector2& value) : _kind(Kind::Pair), _pointer(&value) {}
  TraceValue(const Vector3& value) : _kind(Kind::Triple), _pointer(&value) {}
  // Any JSON value, such as a call's arguments; written compactly.
  TraceValue(const Json& value) : _kind(Kind::Document), _pointer(&value) {}
  // Named texts written as a JSON object of strings, as a document built from them would be (a
  // name given again keeps its first place and takes the last text), without building one.
  using NamedTexts = std::vector<std::pair<std::string, std::string>>;
  TraceValue(const NamedTexts& value) : _kind(Kind::NamedTexts), _pointer(&value) {}

  void AppendTo(std::string& line) const;

private:
  enum class Kind { Bool, Signed, Unsigned, Float, Double, Text, Pair, Triple, Document, NamedTexts };
  Kind _kind;
  union {
    bool boolean;
    std::int64_t signedNumber;
    std::uint64_t unsignedNumber;
    float single;
    double number;
  } _scalar{};
  std::string_view _text;
  const void* _pointer = nullptr;
};

struct TraceField {
  std::string_view key;
  TraceValue value;
};

// The process's JSON-lines trace of what a run did, for headless runs and scenario tests. Each
// line is one object with its keys in a fixed order:
//   {"frame":12,"time":0.200000,"kind":"store.set","key":"coins","value":5}
// frame and time (game seconds, six decimals) come from the current runtime, 0 without one;
// then the kind, then the fields in the order given. Floats are written in their shortest exact
// form, so the same run writes the same bytes.
//
// A module adds a kind of its own with one call:
//   Trace::Write("channel.raise", {{"channel", name}, {"payload", text}});
// While no session is open that call is a single test. Work out costly fields only when On().
// Main thread only.
class Trace {
public:
  static bool On() { return s_on; }
  static void Write(std::string_view kind, std::initializer_list<TraceField> fields = {}) {
    if (s_on) [[unlikely]]
      WriteLine(kind, fields);
  }
  // Hands the lines written so far to the session's stream; the frame loop's trace step does it
  // every frame, and the session at its end.
  static void Flush();

private:
  friend class TraceSession;
  static void WriteLine(std::string_view kind, std::initializer_list<TraceField> fields);

  static inline bool s_on = false;
};

// Sends trace lines to a stream while alive; one session at a time. It flushes when it ends, so a
// normal exit loses no line.
class TraceSession {
public:
  explicit TraceSession(std::ostream& out);
  ~TraceSession();
  TraceSession(const TraceSession&) = delete;
  TraceSession& operator=(const TraceSession&) = delete;

  // False once writing to the stream failed (a full disk); lines after that are lost.
  bool Good() const;
};

}  // namespace Engine
