#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Engine {

class SaveStore;

// Extra name-value pairs a finished-level report may carry.
using AnalyticsProperties = std::vector<std::pair<std::string, std::string>>;

// The game's level reports. Each report goes to the trace (analytics.start {level},
// analytics.finish {completed, score, level, properties}) and, while one is installed, appended to
// the analytics file. Main thread only.
class Analytics {
public:
  // A level has started.
  static void GameStarted(std::string_view levelName);
  // A level has ended, won (completed) or lost, with the score at that moment.
  static void GameFinished(bool completed, float score, std::string_view levelName,
                           const AnalyticsProperties& properties = {});
};

// The player's report history on disk: one JSON object per report, appended to a file, each
// with the UTC time it was written:
//   {"time":"2026-12-24T07:38:37.123Z","event":"level.started","level":"Level0"}
//   {"time":"...","event":"level.finished","completed":true,"score":340.0,"level":"Level0","properties":{}}
// The file is opened for each report and closed again, so nothing is lost when the game is killed
// and another program may read it at any time. A report that cannot be written is lost: one
// warning diagnostic says so and play goes on; further failures stay quiet until a report gets
// through again.
class AnalyticsFile {
public:
  using Clock = std::function<std::chrono::system_clock::time_point()>;
  static constexpr std::string_view FileName = "analytics.jsonl";

  explicit AnalyticsFile(std::filesystem::path path, Clock clock = {});

  // The file beside the save of `store` (same folder, FileName); none for a save that does not
  // reach a file (in memory, or one that fell back to memory), which keeps no history either.
  static std::unique_ptr<AnalyticsFile> BesideSave(const SaveStore& store);

  // Appends one line; false when it could not be written (reported as above).
  bool Append(std::string_view line);

  const std::filesystem::path& Path() const { return _path; }
  // The time text of a line: ISO 8601 in UTC with milliseconds.
  static std::string UtcText(std::chrono::system_clock::time_point time);
  // The same into a buffer, without allocating; returns its length.
  static constexpr std::size_t UtcTextSize = 96;
  static std::size_t WriteUtcText(std::chrono::system_clock::time_point time, char (&out)[UtcTextSize]);
  std::string Now() const;
  const Clock& TimeSource() const { return _clock; }

  // Makes a file the one reports are appended to while alive (null: none); puts the one before
  // back when destroyed.
  class CurrentScope {
  public:
    explicit CurrentScope(AnalyticsFile* file);
    ~CurrentScope();
    CurrentScope(const CurrentScope&) = delete;
    CurrentScope& operator=(const CurrentScope&) = delete;

  private:
    AnalyticsFile* _previous;
  };
  static AnalyticsFile* Current();

private:
  friend class Analytics;

  std::filesystem::path _path;
  Clock _clock;
  bool _failing = false;
  // The line being reported, kept so reports made in play reuse its room.
  std::string _line;
};

}  // namespace Engine
