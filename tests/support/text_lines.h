#pragma once

#include <sstream>
#include <string>
#include <vector>

namespace TestSupport {

// The lines of a text (a trace, a JSON-lines file), without their line ends.
inline std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

}  // namespace TestSupport
