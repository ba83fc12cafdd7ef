#pragma once
// A scenario test's run of the committed game through `cardduel headless` in-process, and the
// trace lines it wrote, picked out by kind and order.
#include <cstddef>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/command_line.h"
#include "app/headless_command.h"
#include "support/temp_folder.h"

namespace TestSupport {

struct TraceLine {
  std::size_t index = 0;
  long frame = 0;
  double time = 0.0;  // game seconds
  std::string text;
};

class AuthoredRunTest : public ::testing::Test {
protected:
  // Plays `script` on the committed assets for `seconds` of game time with `seed`, and keeps its
  // trace lines (after those of earlier runs, unless the test clears them).
  void RunWithSeed(const std::string& script, const std::string& seconds, const std::string& seed,
                   const std::vector<std::string>& more = {}, const std::optional<std::string>& save = std::nullopt) {
    TempFolder::WriteFile(scratch.File("script.json"), script);
    App::CommandLine line;
    line.command = "headless";
    line.assetRoot = (std::filesystem::path(CARDDUEL_SOURCE_DIR) / "assets").string();
    line.words = {"--script", scratch.File("script.json"), "--seconds", seconds, "--seed", seed};
    line.words.insert(line.words.end(), more.begin(), more.end());
    line.savePath = save;
    std::ostringstream out, err;
    ASSERT_EQ(App::RunHeadlessCommand(line, out, err), 0) << err.str();
    std::istringstream in(out.str());
    for (std::string text; std::getline(in, text);) {
      const std::size_t at = text.find("\"frame\":");
      const std::size_t time = text.find("\"time\":");
      lines.push_back({lines.size(), at == std::string::npos ? -1 : std::stol(text.substr(at + 8)),
                       time == std::string::npos ? 0.0 : std::stod(text.substr(time + 7)), text});
    }
  }

  // The lines of a kind (with `with` in them too), in trace order.
  std::vector<TraceLine> Kind(const std::string& kind, const std::string& with = "") const {
    std::vector<TraceLine> found;
    for (const TraceLine& line : lines) {
      if (line.text.find("\"kind\":\"" + kind + "\"") != std::string::npos && line.text.find(with) != std::string::npos) {
        found.push_back(line);
      }
    }
    return found;
  }

  // Those of `found` written after the line at `index`.
  static std::vector<TraceLine> After(const std::vector<TraceLine>& found, std::size_t index) {
    std::vector<TraceLine> later;
    for (const TraceLine& line : found) {
      if (line.index > index) later.push_back(line);
    }
    return later;
  }

  static std::string Raise(const std::string& channel) { return "\"channel\":\"" + channel + "\""; }

  TempFolder scratch;
  std::vector<TraceLine> lines;
};

}  // namespace TestSupport
