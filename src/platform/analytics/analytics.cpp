#include "platform/analytics/analytics.h"

#include <fcntl.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "platform/assets/json.h"
#include "platform/core/log.h"
#include "platform/store/save_store.h"
#include "platform/trace/trace.h"

namespace Engine {

namespace {

AnalyticsFile* s_current = nullptr;

Json PropertiesJson(const AnalyticsProperties& properties) {
  Json object = Json::object();
  for (const auto& [name, value] : properties) object[name] = value;
  return object;
}

std::string Dump(const Json& line) { return line.dump(-1, ' ', false, Json::error_handler_t::replace); }

// Text the JSON library writes as it is, between quotes: printable ASCII without a quote or a
// backslash. Anything else (escapes, other UTF-8, bytes it must replace) goes through the library.
bool IsPlain(std::string_view text) {
  for (const unsigned char c : text) {
    if (c < 0x20 || c >= 0x7F || c == '"' || c == '\\') return false;
  }
  return true;
}

// Writes the report lines the JSON library would write for these values, into a kept buffer, so a
// report made in play allocates nothing. False when a text needs the library (the caller falls
// back to it) or the properties repeat a name (an object keeps the first place and the last value).
class LineWriter {
public:
  explicit LineWriter(std::string& out) : _out(out) { _out.clear(); }

  bool Begin(const AnalyticsFile& file, std::string_view event) {
    char time[AnalyticsFile::UtcTextSize];
    _out += R"({"time":")";
    _out.append(time, AnalyticsFile::WriteUtcText(file.TimeSource()(), time));
    _out += R"(","event":)";
    return Text(event);
  }
  void Key(std::string_view key) {
    _out += ',';
    _out += '"';
    _out += key;
    _out += R"(":)";
  }
  bool Text(std::string_view text) {
    if (!IsPlain(text)) return false;
    _out += '"';
    _out += text;
    _out += '"';
    return true;
  }
  void Bool(bool value) { _out += value ? "true" : "false"; }
  // The library's form of a number: the shortest text that reads back as the same double, with
  // ".0" on whole numbers; null when it is not finite.
  void Number(double value) {
    if (!std::isfinite(value)) {
      _out += "null";
      return;
    }
    char text[64];
    const char* end = nlohmann::detail::to_chars(text, text + sizeof text, value);
    _out.append(text, static_cast<std::size_t>(end - text));
  }
  bool Properties(const AnalyticsProperties& properties) {
    _out += '{';
    for (std::size_t i = 0; i < properties.size(); ++i) {
      for (std::size_t j = 0; j < i; ++j) {
        if (properties[j].first == properties[i].first) return false;
      }
      if (i > 0) _out += ',';
      if (!Text(properties[i].first)) return false;
      _out += ':';
      if (!Text(properties[i].second)) return false;
    }
    _out += '}';
    return true;
  }
  void End() { _out += '}'; }

private:
  std::string& _out;
};

}  // namespace

void Analytics::GameStarted(std::string_view levelName) {
  Trace::Write("analytics.start", {{"level", levelName}});
  AnalyticsFile* file = s_current;
  if (!file) return;
  LineWriter writer(file->_line);
  bool plain = writer.Begin(*file, "level.started");
  writer.Key("level");
  plain = plain && writer.Text(levelName);
  writer.End();
  if (!plain) {
    Json line = Json::object();
    line["time"] = file->Now();
    line["event"] = "level.started";
    line["level"] = std::string(levelName);
    file->_line = Dump(line);
  }
  file->Append(file->_line);
}

void Analytics::GameFinished(bool completed, float score, std::string_view levelName,
                             const AnalyticsProperties& properties) {
  Trace::Write("analytics.finish",
               {{"completed", completed}, {"score", score}, {"level", levelName}, {"properties", properties}});
  AnalyticsFile* file = s_current;
  if (!file) return;
  LineWriter writer(file->_line);
  bool plain = writer.Begin(*file, "level.finished");
  writer.Key("completed");
  writer.Bool(completed);
  writer.Key("score");
  writer.Number(score);
  writer.Key("level");
  plain = plain && writer.Text(levelName);
  writer.Key("properties");
  plain = plain && writer.Properties(properties);
  writer.End();
  if (!plain) {
    Json line = Json::object();
    line["time"] = file->Now();
    line["event"] = "level.finished";
    line["completed"] = completed;
    line["score"] = score;
    line["level"] = std::string(levelName);
    line["properties"] = PropertiesJson(properties);
    file->_line = Dump(line);
  }
  file->Append(file->_line);
}

AnalyticsFile::AnalyticsFile(std::filesystem::path path, Clock clock)
    : _path(std::move(path)),
      _clock(clock ? std::move(clock) : Clock([] { return std::chrono::system_clock::now(); })) {
  // A report line, made in play, fits without growing the buffer.
  constexpr std::size_t kLineRoom = 1024;
  _line.reserve(kLineRoom);
}

std::unique_ptr<AnalyticsFile> AnalyticsFile::BesideSave(const SaveStore& store) {
  if (!store.IsPersistent()) return nullptr;
  return std::make_unique<AnalyticsFile>(std::filesystem::path(store.Path()).parent_path() / FileName);
}

bool AnalyticsFile::Append(std::string_view line) {
  // Plain system calls: a report in play neither allocates a stream buffer nor keeps the file open.
  const char* reason = nullptr;
  const int fd = ::open(_path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) {
    reason = std::strerror(errno);
  } else {
    char newline = '\n';
    iovec parts[2] = {{const_cast<char*>(line.data()), line.size()}, {&newline, 1}};
    std::size_t left = line.size() + 1;
    int first = 0;
    while (left > 0 && reason == nullptr) {
      const ssize_t written = ::writev(fd, parts + first, 2 - first);
      if (written < 0) {
        if (errno != EINTR) reason = std::strerror(errno);
        continue;
      }
      left -= static_cast<std::size_t>(written);
      // Skip what went out; a short write leaves the rest of a part.
      std::size_t done = static_cast<std::size_t>(written);
      while (first < 2 && done >= parts[first].iov_len) done -= parts[first++].iov_len;
      if (first < 2) {
        parts[first].iov_base = static_cast<char*>(parts[first].iov_base) + done;
        parts[first].iov_len -= done;
      }
    }
    if (::close(fd) != 0 && reason == nullptr) reason = std::strerror(errno);
  }
  if (reason == nullptr) {
    _failing = false;
    return true;
  }
  if (!_failing) {
    Diagnostics::Warning("could not append a level report to " + _path.string() + " (" + reason +
                         "); the report is lost and play goes on");
  }
  _failing = true;
  return false;
}

std::size_t AnalyticsFile::WriteUtcText(std::chrono::system_clock::time_point time, char (&out)[UtcTextSize]) {
  using namespace std::chrono;
  const auto millis = duration_cast<milliseconds>(time.time_since_epoch()).count();
  std::time_t seconds = static_cast<std::time_t>(millis / 1000);
  long fraction = static_cast<long>(millis % 1000);
  if (fraction < 0) {
    fraction += 1000;
    --seconds;
  }
  std::tm parts{};
  gmtime_r(&seconds, &parts);
  const int length = std::snprintf(out, UtcTextSize, "%04d-%02d-%02dT%02d:%02d:%02d.%03ldZ", parts.tm_year + 1900,
                                   parts.tm_mon + 1, parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec, fraction);
  return length < 0 ? 0 : std::min(static_cast<std::size_t>(length), UtcTextSize - 1);
}

std::string AnalyticsFile::UtcText(std::chrono::system_clock::time_point time) {
  char text[UtcTextSize];
  return std::string(text, WriteUtcText(time, text));
}

std::string AnalyticsFile::Now() const { return UtcText(_clock()); }

AnalyticsFile::CurrentScope::CurrentScope(AnalyticsFile* file) : _previous(s_current) { s_current = file; }
AnalyticsFile::CurrentScope::~CurrentScope() { s_current = _previous; }
AnalyticsFile* AnalyticsFile::Current() { return s_current; }

}  // namespace Engine
