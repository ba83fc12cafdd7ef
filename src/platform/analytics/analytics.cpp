#include "platform/analytics/analytics.h"

#include <cerrno>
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

}  // namespace

void Analytics::GameStarted(std::string_view levelName) {
  Trace::Write("analytics.start", {{"level", levelName}});
  AnalyticsFile* file = s_current;
  if (!file) return;
  Json line = Json::object();
  line["time"] = file->Now();
  line["event"] = "level.started";
  line["level"] = std::string(levelName);
  file->Append(line.dump(-1, ' ', false, Json::error_handler_t::replace));
}

void Analytics::GameFinished(bool completed, float score, std::string_view levelName,
                             const AnalyticsProperties& properties) {
  Trace::Write("analytics.finish",
               {{"completed", completed}, {"score", score}, {"level", levelName}, {"properties", properties}});
  AnalyticsFile* file = s_current;
  if (!file) return;
  Json line = Json::object();
  line["time"] = file->Now();
  line["event"] = "level.finished";
  line["completed"] = completed;
  line["score"] = score;
  line["level"] = std::string(levelName);
  line["properties"] = PropertiesJson(properties);
  file->Append(line.dump(-1, ' ', false, Json::error_handler_t::replace));
}

AnalyticsFile::AnalyticsFile(std::filesystem::path path, Clock clock)
    : _path(std::move(path)),
      _clock(clock ? std::move(clock) : Clock([] { return std::chrono::system_clock::now(); })) {}

std::unique_ptr<AnalyticsFile> AnalyticsFile::BesideSave(const SaveStore& store) {
  if (!store.IsPersistent()) return nullptr;
  return std::make_unique<AnalyticsFile>(std::filesystem::path(store.Path()).parent_path() / FileName);
}

bool AnalyticsFile::Append(const std::string& line) {
  std::string reason;
  std::FILE* file = std::fopen(_path.c_str(), "ab");
  if (!file) {
    reason = std::strerror(errno);
  } else {
    const std::string text = line + '\n';
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size() && std::fflush(file) == 0;
    if (!written) reason = std::strerror(errno);
    if (std::fclose(file) != 0 && reason.empty()) reason = std::strerror(errno);
  }
  if (reason.empty()) {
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

std::string AnalyticsFile::UtcText(std::chrono::system_clock::time_point time) {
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
  char text[96];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03ldZ", parts.tm_year + 1900, parts.tm_mon + 1,
                parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec, fraction);
  return text;
}

std::string AnalyticsFile::Now() const { return UtcText(_clock()); }

AnalyticsFile::CurrentScope::CurrentScope(AnalyticsFile* file) : _previous(s_current) { s_current = file; }
AnalyticsFile::CurrentScope::~CurrentScope() { s_current = _previous; }
AnalyticsFile* AnalyticsFile::Current() { return s_current; }

}  // namespace Engine
