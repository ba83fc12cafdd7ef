#pragma once

#include <cstdlib>
#include <string>
#include <string_view>

namespace BenchSupport {

// Whether the command line asks for a smoke run (a minimum time below a millisecond, as the test
// suite runs every benchmark): it measures nothing, so a program may use smaller inputs and fewer
// repetitions, just to show that the benchmark works.
inline bool IsSmokeRun(int argc, char** argv) {
  constexpr std::string_view flag = "--benchmark_min_time=";
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg(argv[i]);
    if (arg.starts_with(flag)) return std::strtod(std::string(arg.substr(flag.size())).c_str(), nullptr) < 0.001;
  }
  return false;
}

}  // namespace BenchSupport
