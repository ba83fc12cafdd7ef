#pragma once

#include <map>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

namespace BenchSupport {

// Prints the table as usual and keeps each benchmark's median of its repetitions (or its one run,
// when it ran once) in the benchmark's own time unit, so a program can print ratios to its peer.
class MedianReporter final : public benchmark::ConsoleReporter {
public:
  MedianReporter();
  void ReportRuns(const std::vector<Run>& runs) override;

  // The median (or single run) of a benchmark by function name, or a negative number if it has none.
  double Median(const std::string& name) const;
  // Whether the figures are medians of repetitions rather than single runs.
  bool Repeated() const { return _repeated; }

private:
  std::map<std::string, double> _medians;
  bool _repeated = false;
};

// Runs the benchmarks the command line asks for through `reporter`, then shuts the library down;
// false when the command line holds words the library does not know.
bool RunWithMedians(int argc, char** argv, MedianReporter& reporter);

}  // namespace BenchSupport
