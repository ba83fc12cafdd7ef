#pragma once

#include <any>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Corvane {

// One recorded raise or response, for debugging in the authoring tool. Recording is off, so the
// game never makes one; the type is kept so that debug tooling has somewhere to put them.
class StackTraceEntry {
public:
  StackTraceEntry();
  // `valueText` is the value's text form ("null" for an absent one).
  StackTraceEntry(std::any value, std::string valueText);

  int Id() const { return _id; }
  int FrameCount() const { return _frameCount; }
  const std::string& StackTrace() const { return _stackTrace; }
  const std::any& Value() const { return _value; }

  // "frame   [value] trace" for an entry made with a value, else "frame trace".
  std::string ToString() const;

  friend bool operator==(const StackTraceEntry& a, const StackTraceEntry& b) { return a._id == b._id; }

private:
  int _id = 0;
  int _frameCount = 0;
  // No call stack is captured: nothing records entries, and a phone build has no portable way.
  std::string _stackTrace;
  std::any _value;
  std::string _valueText;
  bool _constructedWithValue = false;
};

// Something that can keep a debug record of what went through it. The record stays empty.
class IStackTraceObject {
public:
  virtual ~IStackTraceObject() = default;
  virtual const std::vector<StackTraceEntry>& StackTraces() const = 0;
  virtual void AddStackTrace() = 0;
  virtual void AddStackTrace(const std::any& value) = 0;
};

// The debug record every channel and listener has, with recording off: it stays empty and the Add
// operations do nothing. Debug tooling would record here.
class UnrecordedStackTraces : public IStackTraceObject {
public:
  const std::vector<StackTraceEntry>& StackTraces() const override { return _stackTraces; }
  void AddStackTrace() override {}
  void AddStackTrace(const std::any&) override {}

private:
  std::vector<StackTraceEntry> _stackTraces;
};

}  // namespace Corvane

template <>
struct std::hash<Corvane::StackTraceEntry> {
  std::size_t operator()(const Corvane::StackTraceEntry& entry) const { return static_cast<std::size_t>(entry.Id()); }
};
